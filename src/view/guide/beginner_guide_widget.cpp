/*
 * Leads a new user through the editor window in phases on one overlay. Five step cards follow each
 * other through OnNext; after the fifth, the widget asks the piano roll for a note rectangle and
 * waits. That rectangle opens the note phase, a press inserts the note and opens the lyric phase,
 * and the next press shows the final card at the play button. highlight_ is shared by painting,
 * hit tests and card placement, so each phase sets it before placing its card. Timeout, Escape,
 * the closing buttons and the play press all meet in Finish, which acts once.
 */
#include "view/guide/beginner_guide_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "models/service/create_module_service.h"
#include "models/service/piano_module_service.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/guide/guide_dialog.h"
#include "view/guide/note_guide_dialog.h"
#include "view/piano/edit_word_manager.h"

namespace quorvel {

namespace {

constexpr int kBeginnerCardHeight = 200;
constexpr int kNoteCardHeight = 460;
constexpr int kBeginnerLastCardStep = 5;
constexpr int kBeginnerFinalStep = 6;
constexpr int kPointerTop = 3;
constexpr int kPointerLeft = 2;
constexpr int kPointerBottom = 1;
// Index into the guide rectangles, the same one step 5 lights through step - 1.
constexpr int kPianoRollArea = 4;

struct StepCard {
    const char* title;
    const char* body;
    int pointer;
};

// Steps 1 to 6, each lighting guide rectangle step - 1.
const StepCard kSteps[] = {
    {"这里是 【播放区】 , 你可以", "· 控制音频的播放、暂停、循环\n· 显示及调节播放指针所在时间和节拍信息", kPointerTop},
    {"这里是【歌曲信息区】，你可以", "· 修改曲速、拍号、调号信息\n· 开启和关闭节拍器", kPointerTop},
    {"这里是【歌手库】，你可以", "· 双击选择歌手，或拖拽头像对歌手进行替换", kPointerLeft},
    {"这里是【轨道区】，你可以",
     "· 对轨道进行静音、独唱、粘贴、复制、克隆、删除以及修改颜色\n· 右键音频，点击「升降调」可进行升降调操作",
     kPointerTop},
    {"这里是 【钢琴卷帘区】, 你可以",
     "· 在顶部工具栏编辑音符（点击选中、画笔、 橡皮、分割图标可以进行编辑工具的切换）\n· "
     "对歌曲进行参数调节\n· 右键左侧的钢琴键盘可以切换显示音名或唱名",
     kPointerBottom},
    {"大功告成！恭喜你顺利通过新手\n教学，快点击播放听听效果吧", "你还可以点击音符右键，添加呼吸", kPointerTop},
};

// Where a step's card stands off the overlay's corner, by its highlight H.
QPoint StepCardOffset(int step, const QRect& h) {
    // right() and bottom() are the last pixels inside H, so + 1 sets a card directly against it
    // and + 6 leaves five pixels free. The step 5 card stands above: with h.top() at 600 it covers
    // rows 400 to 599. On the final step the pointer tip, at x 126 of the card, lands on h.left()
    // + 16.
    switch (step) {
    case 3:
        return QPoint(h.right() + 1, h.top() + h.height() / 3);
    case 4:
        return QPoint(h.left() + h.width() / 3, h.bottom() + 1);
    case kBeginnerLastCardStep:
        return QPoint(h.left() + h.width() / 3, h.top() - kBeginnerCardHeight);
    case kBeginnerFinalStep:
        return QPoint(h.left() - 110, h.bottom() + 6);
    default:
        return QPoint(h.left() + h.width() / 3, h.bottom() + 6);
    }
}

}  // namespace

BeginnerGuideWidget::BeginnerGuideWidget(QWidget* parent) : GuideOverlay(parent) {
    setObjectName(QStringLiteral("beginner_guide"));
    // Closing deletes the overlay together with its child cards, which until then are only hidden.
    setAttribute(Qt::WA_DeleteOnClose);
    note_rect_wait_.setSingleShot(true);
    note_rect_wait_.setInterval(kNoteRectWaitMs);
    connect(&note_rect_wait_, &QTimer::timeout, this, &BeginnerGuideWidget::Finish);
}

QWidget* BeginnerGuideWidget::current_card() const {
    // Cards already passed are hidden but still alive, so visibility decides which one is current.
    // A deleted card reads as null through its QPointer.
    for (QWidget* card : {static_cast<QWidget*>(card_.data()), static_cast<QWidget*>(note_card_.data()),
                          static_cast<QWidget*>(lyric_card_.data())}) {
        if (card != nullptr && card->isVisible()) {
            return card;
        }
    }
    return nullptr;
}

void BeginnerGuideWidget::StartGuide() {
    show();
    raise();
    ShowStep(1);
}

void BeginnerGuideWidget::ShowStep(int step) {
    // The step must lie in 1 to 6; nothing checks it before the table is indexed.
    const StepCard& text = kSteps[step - 1];
    highlight_ = GuideRect(step - 1);
    auto* card = new GuideDialog(QString::fromUtf8(text.title), QString::fromUtf8(text.body), text.pointer, this);
    // The card chooses its layout by this number and reports number + 1 as the next step, so it is
    // set before the card can be painted or pressed.
    card->set_step(step);
    PlaceCard(card, StepCardOffset(step, highlight_));
    if (step == kBeginnerFinalStep) {
        connect(card, &GuideDialog::NextGuide, this, &BeginnerGuideWidget::Finish);
    } else {
        connect(card, &GuideDialog::NextGuide, this, &BeginnerGuideWidget::OnNext);
        connect(card, &GuideDialog::CloseGuide, this, &BeginnerGuideWidget::Finish);
    }
    EndWithCard(card);
    card_ = card;
    card->show();
    update();
}

// The card passes its own step + 1: card 2 sends 3, which is announced and then shown, while card
// 5 sends 6, which opens the note phase instead of a card. The final card is reached only from the
// lyric phase.
void BeginnerGuideWidget::OnNext(int next_step) {
    PutAway(card_);
    if (next_step > kBeginnerLastCardStep) {
        WaitForNoteRect();
        return;
    }
    if (next_step >= 3) {
        emit NextGuide(next_step);
    }
    ShowStep(next_step);
}

// The connection and the timer come before the request, because the piano roll may answer while
// the signal is still being emitted. A timer started afterwards would then end a guide that
// already has its note.
void BeginnerGuideWidget::WaitForNoteRect() {
    note_offset_ = GuideRect(kPianoRollArea).topLeft();
    note_rect_connection_ = connect(Singleton<CreateModuleService>::Instance(), &CreateModuleService::SnGuideNoteRect,
                                    this, &BeginnerGuideWidget::ShowNoteGuide);
    note_rect_wait_.start();
    emit Singleton<PianoModuleService>::Instance()->StartNoteGuide();
}

void BeginnerGuideWidget::ShowNoteGuide(QRect note_rect) {
    // One rectangle per note part; a later one would open a second note card.
    disconnect(note_rect_connection_);
    note_rect_wait_.stop();
    // The rectangle is relative to the piano roll: a note at (50, 80) with the roll at (200, 300)
    // is lit at (250, 380).
    highlight_ = note_rect.translated(note_offset_);
    is_note_phase_ = true;
    update();
    note_card_ = ShowNoteCard(0);
}

QPoint BeginnerGuideWidget::NoteCardOffset() const {
    // Leaves five free pixels under a card of kNoteCardHeight: a highlight top of 500 gives a card
    // top of 35.
    return QPoint(highlight_.left() - 90, highlight_.top() - kNoteCardHeight - 5);
}

NoteGuideDialog* BeginnerGuideWidget::ShowNoteCard(int page) {
    auto* card = new NoteGuideDialog(page, this);
    // The lyric card explains the lyric editor the piano roll opens beside it:
    // the window keeps the keys, so what the person types goes there.
    card->setAttribute(Qt::WA_ShowWithoutActivating, page == 1);
    PlaceCard(card, NoteCardOffset());
    connect(card, &QDialog::accepted, this, &BeginnerGuideWidget::Finish);
    EndWithCard(card);
    card->show();
    return card;
}

void BeginnerGuideWidget::InsertNote() {
    PutAway(note_card_);
    emit Singleton<PianoModuleService>::Instance()->InsertGuideNote();
    is_lyric_phase_ = true;
    // Only the top edge moves, so the lit area grows: top 400 and height 20 become top 365 and
    // height 55.
    highlight_.setTop(highlight_.top() - kLyricRise);
    update();
    lyric_card_ = ShowNoteCard(1);
    // The lyric editor has the keys while it shows; once it is done the overlay
    // takes them back, so Escape leaves the guide again.
    connect(LyricEntry(), &EditWordManager::EditModeChanged, this, [this] {
        if (is_lyric_phase_ && !LyricEntry()->IsEditMode()) {
            setFocus(Qt::OtherFocusReason);
        }
    });
    // Sent after the connection above, so a change of edit mode caused by this request is already
    // noticed.
    emit Singleton<PianoModuleService>::Instance()->NoteGuideShowEditLyric();
    press_count_ = 0;
    is_note_phase_ = false;
}

void BeginnerGuideWidget::mousePressEvent(QMouseEvent* event) {
    GuideOverlay::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    // One press moves the guide on by at most one phase. In the note phase a press on the note
    // inserts it, and the third press does so wherever it lands, so nobody gets stuck. In the
    // lyric phase any press that reaches the overlay is enough.
    if (is_note_phase_) {
        ++press_count_;
        if (highlight_.contains(point) || press_count_ >= 3) {
            InsertNote();
        }
    } else if (is_lyric_phase_) {
        PutAway(lyric_card_);
        is_final_phase_ = true;
        ShowStep(kBeginnerFinalStep);
        press_count_ = 0;
        is_lyric_phase_ = false;
    } else if (is_final_phase_ && highlight_.contains(point)) {
        AudioControl* control = Singleton<AudioControl>::Instance();
        // Moves to the start first, so playback begins with the song's first tick.
        control->LocateToTick(0);
        emit control->ForcePlay();
        Finish();
    }
}

void BeginnerGuideWidget::FollowWindow() {
    if (is_finished_) {
        return;
    }
    // The note's place came from the piano roll, relative to its dock: it moves
    // with the dock.
    const QPoint piano_roll = GuideRect(kPianoRollArea).topLeft();
    // In these phases the highlight has no guide rectangle of its own, so it takes the piano
    // roll's shift: a roll moving from y 300 to 340 moves it down by 40.
    if (is_note_phase_ || is_lyric_phase_) {
        highlight_.translate(piano_roll - note_offset_);
    }
    note_offset_ = piano_roll;
    // Without a visible card current_card() is null and may equal an empty card_, hence the extra
    // null test.
    if (QWidget* card = current_card(); card == card_.data() && card != nullptr) {
        highlight_ = GuideRect(card_->step() - 1);
        PlaceCard(card, StepCardOffset(card_->step(), highlight_));
    } else if (card != nullptr) {
        PlaceCard(card, NoteCardOffset());
    }
}

void BeginnerGuideWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, DimmedImage({highlight_}));
    if (is_note_phase_ || is_lyric_phase_) {
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height; the shrink
        // keeps the outline inside the lit area.
        painter.drawRect(highlight_.adjusted(0, 0, -1, -1));
    }
}

void BeginnerGuideWidget::Finish() {
    if (is_finished_) {
        return;
    }
    // Set before the cards are hidden and GuideFinish is sent, so a call coming back from either
    // returns at once.
    is_finished_ = true;
    note_rect_wait_.stop();
    PutAwayCards();
    emit GuideFinish();
    close();
}

}  // namespace quorvel
