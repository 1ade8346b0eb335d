/*
 * Moves a single line editor from label to label and turns what is typed there into changes on the
 * notes' edit copies, which the note host then commits. SetEditItem is the hub: it commits the old
 * label, frees the editor from it and hosts it in the next. Lyrics pass through SplitLyricText and
 * ApplyLyrics and may reach many notes, while a pronunciation changes its own note alone. Endings
 * caused by a lost focus, Escape or a dying label are queued and check the state again when they
 * run. After Release the editor is null and SetEditItem does nothing.
 */
#include "view/piano/edit_word_manager.h"

#include <algorithm>

#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTransform>

#include "models/log/log_line.h"
#include "util/pinyin/pinyin.h"
#include "view/common/command_keys.h"
#include "view/piano/note_edit_host.h"
#include "view/piano/note_edit_target.h"
#include "view/piano/text_edit_item.h"
#include "view/piano/tone_edit_item.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {
namespace {

constexpr int kLyricMaxLength = 1000;
// Six letters hold the longest toneless syllables, such as "zhuang".
constexpr int kPinyinMaxLength = 6;
const QString kHold = QStringLiteral("-");
// In a rap pattern ApplyLyrics writes this syllable where "-" was typed, so no note there becomes
// a hold.
const QString kRapHoldLyric = QStringLiteral("啦");

// Tests one UTF-16 unit, so Han characters outside this block, surrogate pairs among them, fail it
// and act as separators in SplitLyricText.
bool IsHanInRange(QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5; }
bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The digit indexes the table, '7' giving entry 7, "qi"; anything but an ASCII digit would read
// outside it.
QString DigitName(QChar digit) {
    static const char* const kNames[] = {"ling", "yi", "er", "san", "si", "wu", "liu", "qi", "ba", "jiu"};
    return QString::fromLatin1(kNames[digit.unicode() - '0']);
}

// The pronunciation of one token: a digit's Mandarin name, else the dictionary
// syllable of its first character, else the token itself.
QString PronunciationOf(const QString& token) {
    if (token.size() == 1 && IsAsciiDigit(token.at(0))) {
        return DigitName(token.at(0));
    }
    const QString syllable = QString::fromStdString(HanziToPinyin(token));
    return syllable.isEmpty() ? token : syllable;
}

}  // namespace

EditWordManager::EditWordManager() {
    // Made without a parent, since a graphics proxy takes in only a top-level widget.
    editor_ = new QLineEdit();
    editor_->setContextMenuPolicy(Qt::NoContextMenu);
    editor_->setFocusPolicy(Qt::StrongFocus);
    editor_->installEventFilter(this);
    editor_->resize(static_cast<int>(kEditorWidth), static_cast<int>(kEditorHeight));
    connect(editor_, &QLineEdit::textChanged, this, &EditWordManager::FitEditorToText);
    // Owned by the editor and deleted with it, which is why Release clears both pointers together.
    pinyin_validator_ =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z]+$")), editor_);
    // As a shortcut, Tab is taken before focus navigation sees it; otherwise it could move the
    // focus away and end the entry through eventFilter.
    auto* next = new QShortcut(QKeySequence(Qt::Key_Tab), editor_);
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, &EditWordManager::EditNextNote);
    auto* finish = new QShortcut(QKeySequence::InsertParagraphSeparator, editor_);
    finish->setContext(Qt::WindowShortcut);
    connect(finish, &QShortcut::activated, this, [this] { SetEditMode(false); });
}

// The editor lives as long as the process; at exit it may already be gone with
// the application, so it is left to the system.
EditWordManager::~EditWordManager() = default;

void EditWordManager::SetEditMode(bool on) {
    if (!on) {
        // Runs while edit_mode_ is still true; the focus lost in detaching queues no second
        // ending, because SetEditItem holds moving_editor_ meanwhile.
        SetEditItem(nullptr);
    }
    edit_mode_ = on;
    emit EditModeChanged();
}

// Must run before the label's text is set, as setText obeys the limit in force: a lyric of ten
// letters would be cut to six under the pronunciation limit.
void EditWordManager::ConfigureEditorFor(const TextEditItem* item) {
    if (item->IsLyric()) {
        editor_->setMaxLength(kLyricMaxLength);
        editor_->setValidator(nullptr);
    } else {
        editor_->setMaxLength(kPinyinMaxLength);
        editor_->setValidator(pinyin_validator_);
    }
}

void EditWordManager::SetEditItem(TextEditItem* item) {
    if (editor_ == nullptr) {
        return;
    }
    moving_editor_ = true;
    // What was typed is committed before the new label's limit could cut it.
    CommitEditText(item != nullptr);
    if (item != nullptr) {
        ConfigureEditorFor(item);
    }
    // The old label is finished before the new one starts. When both belong to one note its tone
    // picker closes and opens again, and in the reverse order it would end up closed.
    if (current_item_ != nullptr) {
        if (NoteEditTarget* owner = NoteEditTarget::OwnerOf(current_item_)) {
            owner->UpdateTexts();
            if (ToneEditItem* picker = owner->tone_picker()) {
                picker->SetExpanded(false);
            }
        }
        current_item_->SetWidget(nullptr);
    }
    if (item != nullptr) {
        if (NoteEditTarget* owner = NoteEditTarget::OwnerOf(item)) {
            if (ToneEditItem* picker = owner->tone_picker()) {
                picker->SetExpanded(true);
            }
        }
        item->SetWidget(editor_);
        editor_->setText(item->text());
        if (!editor_->hasFocus()) {
            editor_->setFocus(Qt::OtherFocusReason);
        }
        // With everything selected, the first key typed replaces the old text.
        editor_->selectAll();
    }
    current_item_ = item;
    // setText already triggered a fit through textChanged, but current_item_ was still the old
    // label then, so the width is worked out again for the new place.
    FitEditorToText();
    moving_editor_ = false;
}

void EditWordManager::FitEditorToText() {
    const int least = static_cast<int>(kEditorWidth);
    int width = std::max(least, editor_->fontMetrics().horizontalAdvance(editor_->text()) + kEditorTextRoom);
    QGraphicsScene* scene = current_item_ != nullptr ? current_item_->scene() : nullptr;
    if (scene != nullptr && !scene->views().isEmpty()) {
        const QGraphicsView* view = scene->views().constFirst();
        const int left = view->mapFromScene(current_item_->scenePos()).x();
        // A text needing 112 pixels at x 750 of an 800 pixel viewport gets 50; at x 790 only 10
        // are left, so it keeps the least width, 36. Without a view there is no cap.
        width = std::min(width, std::max(least, view->viewport()->width() - left));
    }
    editor_->resize(width, static_cast<int>(kEditorHeight));
}

void EditWordManager::ForgetItem(const TextEditItem* item) {
    if (item == nullptr || item != current_item_) {
        return;
    }
    // Cleared before the text, since clear() can emit textChanged and FitEditorToText would then
    // use the dying label.
    current_item_ = nullptr;
    if (editor_ != nullptr) {
        editor_->clear();
    }
    // Listeners walk the note items, and the one going is half destroyed now.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Another label may have taken the editor before this runs; then the entry goes on.
            if (edit_mode_ && current_item_ == nullptr) {
                SetEditMode(false);
            }
        },
        Qt::QueuedConnection);
}

// An empty box changes nothing, so a lyric cannot be erased this way. `next_follows` matters only
// for pronunciations: they stay in the edit copy while another box follows, whereas ApplyLyrics
// commits at once.
void EditWordManager::CommitEditText(bool next_follows) {
    const QString text = editor_->text();
    if (text.isEmpty() || current_item_ == nullptr) {
        return;
    }
    NoteEditTarget* owner = NoteEditTarget::OwnerOf(current_item_);
    if (owner == nullptr || owner->host() == nullptr) {
        return;
    }
    NoteEditHost* host = owner->host();
    if (!current_item_->IsLyric()) {
        owner->BeginEdit();
        owner->edit_copy().pronunciation = text.toLower();
        if (!next_follows) {
            host->CommitNoteEdits(false, true, nullptr, true);
        }
        return;
    }
    const QStringList tokens = SplitLyricText(text);
    // Text of nothing but spaces or punctuation gives no tokens and leaves the lyrics alone.
    if (tokens.isEmpty()) {
        return;
    }
    const int index = host->SortedNoteItems().indexOf(owner);
    if (index >= 0) {
        ApplyLyrics(host, index, tokens);
    }
}

void EditWordManager::CancelEditText() {
    if (!edit_mode_) {
        return;
    }
    // Pronunciations confirmed with Tab in earlier boxes wait for the commit
    // that ends the entry; Escape drops only this box, so they go out now.
    if (NoteEditTarget* owner = NoteEditTarget::OwnerOf(current_item_); owner != nullptr && owner->host() != nullptr) {
        owner->host()->CommitNoteEdits(false, true, nullptr, true);
    }
    // Nothing typed is left to commit; the box goes after the key, with the
    // proxy that delivers the key to it.
    editor_->clear();
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A lost focus may have ended the mode in the meantime, and ending it twice would send
            // the signal twice.
            if (edit_mode_) {
                SetEditMode(false);
            }
        },
        Qt::QueuedConnection);
}

void EditWordManager::EditNextNote() {
    if (current_item_ == nullptr) {
        return;
    }
    NoteEditTarget* owner = NoteEditTarget::OwnerOf(current_item_);
    if (owner == nullptr || owner->host() == nullptr) {
        return;
    }
    const QList<NoteEditTarget*> items = owner->host()->SortedNoteItems();
    const int index = items.indexOf(owner);
    if (index < 0) {
        return;
    }
    if (index == items.size() - 1) {
        SetEditMode(false);
        return;
    }
    // The step is one note however many tokens were typed: three characters entered on note 4 fill
    // notes 4 to 6, and Tab then opens note 5 with its text selected.
    NoteEditTarget* next = items.at(index + 1);
    SetEditItem(current_item_->IsLyric() ? next->lyric_label() : next->pinyin_label());
}

bool EditWordManager::RouteEditModePress(QGraphicsScene* scene, const QPointF& scene_pos) {
    if (!edit_mode_ || scene == nullptr) {
        return false;
    }
    QGraphicsItem* top = scene->itemAt(scene_pos, QTransform());
    if (auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(top); proxy != nullptr && proxy->widget() == editor_) {
        return false;  // the editor places its own cursor
    }
    if (auto* label = dynamic_cast<TextEditItem*>(top)) {
        SetEditItem(label);
        return true;
    }
    if (auto* picker = dynamic_cast<ToneEditItem*>(top)) {
        // Read before SetEditItem, which expands this note's picker; read afterwards, the first
        // press would already count as a pick.
        const bool was_expanded = picker->IsExpanded();
        if (NoteEditTarget* owner = NoteEditTarget::OwnerOf(picker)) {
            SetEditItem(owner->lyric_label());
        }
        if (was_expanded) {
            picker->PickAt(scene_pos);
        }
        return true;
    }
    SetEditMode(false);
    return true;
}

// "你好 Hello-2" gives 你, 好, hello, - and 2. Characters of no known kind split words and are
// dropped, so "don't" gives don and t. Newlines are removed beforehand and split nothing: a word
// broken over two lines is joined.
QStringList EditWordManager::SplitLyricText(const QString& text) {
    QString input = text;
    input.remove(QLatin1Char('\n'));
    QStringList tokens;
    QString latin;
    const auto flush = [&] {
        if (!latin.isEmpty()) {
            tokens.append(latin);
            latin.clear();
        }
    };
    for (const QChar c : input) {
        if (c == QLatin1Char('-') || IsHanInRange(c) || IsAsciiDigit(c)) {
            flush();
            tokens.append(QString(c));
        } else if (IsAsciiLetter(c)) {
            latin.append(c.toLower());
        } else {
            flush();
        }
    }
    // Adds a word that runs to the end of the text.
    flush();
    return tokens;
}

void EditWordManager::ApplyLyrics(NoteEditHost* host, int start, const QStringList& tokens) {
    if (host == nullptr || start < 0) {
        return;
    }
    const QList<NoteEditTarget*> items = host->SortedNoteItems();
    const std::shared_ptr<SingPattern> pattern = host->CurrentPattern();
    const bool is_rap = pattern && pattern->rap_type() != SingPattern::kNotRap;
    QString han_text;
    QList<NoteEditTarget*> han_items;
    // Token k goes to note start + k until either list ends: with three notes, start 1 and four
    // tokens, two are used and the rest dropped.
    for (int a = start; a < items.size(); ++a) {
        const int k = a - start;
        if (k >= tokens.size()) {
            break;
        }
        NoteEditTarget* item = items.at(a);
        QString token = tokens.at(k);
        if (is_rap && token == kHold) {
            token = kRapHoldLyric;
        }
        // A note that already has this lyric is skipped, which keeps a pronunciation set by hand.
        // It also stays out of the phrase lookup below.
        if (token == item->note()->GetLyric()) {
            continue;
        }
        item->BeginEdit();
        if (token == kHold) {
            // The first note has none before it to prolong, so its lyric stays.
            if (a == 0) {
                continue;
            }
            item->edit_copy().lyric = kHold;
            item->edit_copy().pronunciation = kHold;
            NoteEditTarget* previous = items.at(a - 1);
            previous->BeginEdit();
            // The note before is stretched or cut to end where the hold starts: starts of 480 and
            // 960 give it a length of 480, whatever gap or overlap there was.
            previous->edit_copy().length = item->edit_copy().start - previous->edit_copy().start;
            continue;
        }
        item->edit_copy().lyric = token;
        item->edit_copy().pronunciation = PronunciationOf(token);
        // Collected for a second lookup as one phrase, since a character's reading can depend on
        // its neighbours. Digits and Latin words are left out, so the characters around them
        // become adjacent.
        if (token.size() == 1 && IsHanInRange(token.at(0))) {
            han_text.append(token);
            han_items.append(item);
        }
    }
    // A single character has no neighbours to learn from and keeps the syllable found above.
    if (han_items.size() > 1) {
        const std::vector<std::string> syllables = TextToPinyinList(han_text);
        QStringList logged;
        for (const std::string& s : syllables) {
            logged.append(QString::fromStdString(s));
        }
        QV_DEBUG(LOG_CAT_CREATE) << "edit word manager handle py: " << logged;
        // Syllables pair with notes by position, so a different count would shift them onto wrong
        // notes; the single readings then stand. An empty syllable likewise leaves its note's
        // reading.
        if (static_cast<int>(syllables.size()) == han_items.size()) {
            for (int i = 0; i < han_items.size(); ++i) {
                if (!syllables[i].empty()) {
                    han_items.at(i)->edit_copy().pronunciation = QString::fromStdString(syllables[i]);
                }
            }
        }
    }
    // One call after the loops covers all the notes touched, including those whose length a hold
    // changed.
    host->CommitNoteEdits(false, true, nullptr, true);
}

void EditWordManager::Release() {
    QV_DEBUG(LOG_CAT_CREATE) << "release edit word manager";
    if (editor_ != nullptr) {
        // The filter goes first, so that the focus lost in detaching cannot queue an end of the
        // mode. Text still in the box is not committed, and a second call finds no editor and only
        // logs.
        editor_->removeEventFilter(this);
        if (current_item_ != nullptr) {
            current_item_->SetWidget(nullptr);
        }
        editor_->deleteLater();
    }
    editor_ = nullptr;
    pinyin_validator_ = nullptr;
    current_item_ = nullptr;
}

bool EditWordManager::eventFilter(QObject* watched, QEvent* event) {
    // Only the key press cancels; other Escape events matched here are swallowed, so they go no
    // further than the editor.
    if (watched == editor_ && IsEscapeKey(event)) {
        if (event->type() == QEvent::KeyPress) {
            CancelEditText();
        }
        event->accept();
        return true;
    }
    if (watched == editor_ && event->type() == QEvent::FocusOut && !moving_editor_ && edit_mode_) {
        // Ended after the event: the proxy that hosts the editor goes with it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because the focus may have returned, or Release may have taken the
                // editor, since the event was queued.
                if (edit_mode_ && editor_ != nullptr && !editor_->hasFocus() && !moving_editor_) {
                    SetEditMode(false);
                }
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvel
