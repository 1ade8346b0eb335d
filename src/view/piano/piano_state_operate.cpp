// The note operations of the piano-roll controller: quantize, breath, nudges,
// lyric entry, the clipboard's note handlers, the view's shortcuts and the
// note context menu.
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QUndoCommand>

#include <algorithm>

#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/common/dialog_seams.h"
#include "view/common/qv_menu.h"
#include "view/common/qv_toast.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/piano/edit_word_manager.h"
#include "view/piano/note_edit_commands.h"
#include "view/piano/note_move_op.h"
#include "view/piano/note_quantize.h"
#include "view/piano/piano_scene.h"
#include "view/piano/piano_state.h"
#include "view/piano/piano_widget.h"
#include "view/piano/sing_note_item.h"
#include "models/works/current_work.h"
#include "view/undo/command/note/note_batch.h"
#include "view/undo/command/note/note_changed_cmd.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// Notes shorter than this after a quantize are dropped.
constexpr double kShortestNoteSeconds = 0.06;
// A breath needs this much room; the previous note keeps this much of its start.
constexpr double kShortestBreathSeconds = 0.15;
// Caps a breath however much room there is: ToggleBreath takes the smaller of this and the free
// room, so 0.5 s of room gives 0.3 s and 0.2 s gives 0.2 s.
constexpr double kLongestBreathSeconds = 0.3;

// The context is spelled out because a free function has no tr() of the class. Without a matching
// translation Qt returns the source text itself.
QString PianoStateText(const char* text) { return QCoreApplication::translate("quorvel::PianoState", text); }
void Toast(int level, const char* text) { Singleton<QvToast>::Instance()->Show(level, PianoStateText(text)); }

// Seconds of a song tick; before 0 at the first tempo.
double SecondsOf(const Work& work, int tick) {
    // Below 0 the line is extended at the length of the first tick: tick -10 lies ten first-tick
    // lengths before the time of tick 0.
    if (tick >= 0) {
        return work.TickToTime(tick);
    }
    return work.TickToTime(0) + tick * (work.TickToTime(1) - work.TickToTime(0));
}

// Gives null for an item of another kind and for null itself, so the result of selectedItems() or
// mouseGrabberItem() can be passed in unchecked.
SingNoteItem* AsNoteItem(QGraphicsItem* item) { return dynamic_cast<SingNoteItem*>(item); }

// Edit mode and the edited label are set before the item is repositioned, so UpdatePosition runs
// with the entry already in place.
void StartLyricEntry(SingNoteItem* item) {
    EditWordManager* entry = LyricEntry();
    entry->SetEditMode(true);
    entry->SetEditItem(item->lyric_label());
    item->UpdatePosition();
}

}  // namespace

// --- Clipboard target ---

QList<NoteEditInterface*> PianoState::SelectedNoteEdits() const {
    QList<NoteEditInterface*> edits;
    if (scene_ == nullptr) {
        return edits;
    }
    // The scene may hold selected items that are no notes, so each one is cast and the others are
    // skipped. Qt promises no order for this list.
    for (QGraphicsItem* item : scene_->selectedItems()) {
        if (SingNoteItem* note_item = AsNoteItem(item)) {
            edits.append(note_item);
        }
    }
    return edits;
}

// With no note selected the whole map is walked, but the scene's list asked for afterwards is then
// short.
bool PianoState::HasSelectedItem() const {
    if (scene_ == nullptr) {
        return false;
    }
    // The scene's own answer lists its whole selection, thousands of notes
    // after a paste; a selected note ends the search at once.
    for (const SingNoteItem* item : std::as_const(items_)) {
        if (item->isSelected()) {
            return true;
        }
    }
    // The note being drawn or a tone picker may still be.
    return !scene_->selectedItems().isEmpty();
}

void PianoState::ClearNoteSelection() {
    if (scene_ != nullptr) {
        scene_->clearSelection();
    }
}

// This overload has no push flag: the edits of all the items, not just the selected ones, go under
// the caller's parent, and pushing that is left to the caller.
void PianoState::CommitNoteEdits(QUndoCommand* parent) { CommitEditedNoteItems(SortedNoteItems(), false, parent, false); }

// Reached through the clipboard's ExcuteOperate signal, connected in InitPianoOperate. Operations
// meant for another focus than notes are ignored here.
void PianoState::HandleNoteOperation(int focus, int operate) {
    if (focus != kClipNotes) {
        return;
    }
    switch (operate) {
    case kClipCut:
        // The copy has to come first, since it reads the selected items that the deletion then
        // takes away.
        CopySelectedNotes();
        DeleteSelectedNotes();
        break;
    case kClipCopy:
        CopySelectedNotes();
        break;
    case kClipPaste:
        PasteClipboardNotes(false);
        break;
    case kClipClone:
        // A clone travels through the clipboard as a copy and a paste, so the user's own content
        // is put aside first and brought back afterwards, whether or not the paste succeeded.
        ClipBoard()->SaveContent();
        CopySelectedNotes();
        PasteClipboardNotes(true);
        ClipBoard()->RestoreContent();
        break;
    case kClipDelete:
        DeleteSelectedNotes();
        break;
    case kClipSplit:
        SplitNoteAtPlayhead();
        break;
    case kClipSelectAll:
        SelectAllNotes();
        break;
    case kClipDeselect:
        ClearNoteSelection();
        break;
    default:
        break;
    }
}

// The notes are gathered in the hash's order, which is arbitrary, so the list handed to the
// clipboard is not sorted by time.
void PianoState::CopySelectedNotes() {
    QList<std::shared_ptr<Note>> notes;
    for (SingNoteItem* item : std::as_const(items_)) {
        if (item->isSelected()) {
            notes.append(item->note());
        }
    }
    ClipBoard()->CopyNotes(notes, *this);
}

void PianoState::DeleteSelectedNotes() {
    // One parent holds a removal for each selected note, so a single undo brings them all back.
    // With nothing selected the parent stays childless and is deleted, which leaves no empty step
    // in the history.
    auto* parent = new NoteBatchCmd(QStringLiteral("删除音符"));
    for (SingNoteItem* item : std::as_const(items_)) {
        if (item->isSelected()) {
            auto* removal = new NoteChangedCmd(this, item->note(), parent);
            removal->SetIsDelete(true);
        }
    }
    if (parent->childCount() == 0) {
        delete parent;
        return;
    }
    emit Singleton<UndoModuleService>::Instance()->PushCommand(parent);
}

void PianoState::PasteClipboardNotes(bool clone) {
    // The clone flag is only passed through; a false result is the one sign of failure and is
    // shown to the user.
    if (!ClipBoard()->PasteNotes(this, clone)) {
        Toast(kToastError, "粘贴失败，不能在此处进行操作");
    }
}

void PianoState::SplitNoteAtPlayhead() {
    if (!ClipBoard()->SplitNotes(this)) {
        Toast(kToastError, "操作失败，无经过时间轴音符");
    }
}

void PianoState::SelectAllNotes() {
    // One reaction to the new selection, not one per note.
    NoteBatch batch;
    // Each setSelected makes the scene report a selection change. The handler set up in
    // InitPianoOperate offers its work to NoteBatch::Defer, so the batch must stay in scope for
    // the whole loop.
    for (SingNoteItem* item : std::as_const(items_)) {
        if (!item->isSelected()) {
            item->setSelected(true);
        }
    }
}

// --- Quantize ---

void PianoState::SnapPlayhead() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr || x_axis_ == nullptr) {
        return;
    }
    AudioControl* transport = Transport();
    // The play position is in seconds and the grid in ticks, so the position goes to ticks, is
    // snapped there and comes back as seconds.
    const int tick = x_axis_->SnapTick(work->TimeToTick(transport->play_pos()), false);
    transport->SetPlayPosition(work->TickToTime(tick), false);
}

// Works in three passes under one parent command: move the starts, shorten predecessors now
// overlapped, remove notes that became too short. Each pass reads what the one before has applied
// to the notes, so their order matters. The playhead is snapped even when no note is selected.
void PianoState::QuanTizeSelectedNotes() {
    SnapPlayhead();
    const QList<NoteEditTarget*> selected = SelectedNoteItems();
    if (selected.isEmpty()) {
        Toast(kToastError, "不存在选中音符");
        return;
    }
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr || pattern_ == nullptr) {
        return;
    }
    // Note starts count from the pattern while the grid counts from the song's start; this offset
    // converts between the two.
    const int real_pos = pattern_->real_pos();
    auto* parent = new NoteBatchCmd(PianoStateText("量化音符"));
    QList<CurveMove> moves;
    for (NoteEditTarget* item : selected) {
        const std::shared_ptr<Note>& note = item->note();
        // The start is made absolute, quantized and made relative again. With real_pos 1000 and
        // start 20, a grid line at 960 would give -40, which is raised to 0 so the note does not
        // start before its pattern.
        const int start = std::max(0, QuantizedTick(*work, note->start() + real_pos) - real_pos);
        // A note already on the grid gets neither an edit nor a curve move.
        if (start == note->start()) {
            continue;
        }
        item->BeginEdit();
        item->edit_copy().start = start;
        // The note itself still has its old start here, because only the edit copy was changed.
        // After the commit is applied the old position could no longer be read from it.
        moves.append({note->start(), note->width(), start});
    }
    CommitEditedNoteItems(selected, false, parent, false);
    // The curves travel as one move, so no note's source clear erases a curve
    // another note has just been moved onto.
    AddCurveMoves(pattern_, moves, parent);
    // Applied before the push because the overlap pass below compares the notes' new starts, not
    // their edit copies.
    parent->redo();

    // A moved note may now start inside its predecessor: that one ends there.
    const QList<NoteEditTarget*> sorted = SortedNoteItems();
    // Only neighbours are compared, which relies on the sorted order. If the previous note starts
    // at 0 with width 480 and this one now starts at 360, the previous length becomes 360.
    for (int i = 1; i < sorted.size(); ++i) {
        const std::shared_ptr<Note>& note = sorted[i]->note();
        const std::shared_ptr<Note>& previous = sorted[i - 1]->note();
        if (!note->IsValid() && note->start() < previous->start() + previous->width()) {
            sorted[i - 1]->BeginEdit();
            sorted[i - 1]->edit_copy().length = note->start() - previous->start();
        }
    }
    CommitEditedNoteItems(sorted, false, parent, false);
    // Applied again so that the widths read below include the shortening just committed.
    parent->redo();

    // Length is judged in seconds, so the same width in ticks may pass at a slow tempo and fail at
    // a fast one. The loop covers all the sorted notes, not just the selected ones.
    for (NoteEditTarget* item : sorted) {
        const std::shared_ptr<Note>& note = item->note();
        const double begin = SecondsOf(*work, note->start() + real_pos);
        const double end = SecondsOf(*work, note->start() + note->width() + real_pos);
        if (end - begin < kShortestNoteSeconds) {
            auto* removal = new NoteChangedCmd(this, note, parent);
            removal->SetIsDelete(true);
        }
    }
    // No child means that no pass had anything to do, so the command is dropped and the user is
    // told that the notes already lie on the grid.
    if (parent->childCount() == 0) {
        delete parent;
        Toast(kToastSuccess, "音符起始位置全部位于节拍线");
        return;
    }
    emit Singleton<UndoModuleService>::Instance()->PushCommand(parent);
    Toast(kToastSuccess, "已对齐选中音符到节拍线");
}

// --- Breath, steps, lyric entry ---

void PianoState::ToggleBreath(SingNoteItem* item) {
    // A note with a breath loses it; otherwise the free time before the note decides whether one
    // fits and how long it is. Either way the edit is committed as an undo step of its own.
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (item == nullptr || work == nullptr || pattern_ == nullptr) {
        return;
    }
    const std::shared_ptr<Note>& note = item->note();
    if (note->SpLen() > 0) {
        item->BeginEdit();
        // -1, not 0: an automatic breath must not come back.
        item->edit_copy().breath_len = -1;
        CommitNoteEdits(false, true, nullptr, true);
        return;
    }
    // Without a previous note the room reaches back to the pattern's start, so a note standing
    // right at that start has no room and is refused.
    const int pos = pattern_->real_pos();
    const int index = pattern_->IndexOfNote(note);
    const double t = work->TickToTime(note->start() + pos);
    double room = t - work->TickToTime(pos);
    if (index > 0) {
        // The breath may overlap the previous note while it keeps its first 0.15 s.
        room = t - (work->TickToTime(pattern_->notes().at(index - 1)->start() + pos) + kShortestBreathSeconds);
    }
    // With the note at 2.0 s and the previous one starting at 1.6 s, the room is 2.0 - 1.75 = 0.25
    // s and all of it is used. If the previous one starts at 1.75 s, only 0.1 s is left and no
    // breath is inserted.
    const double breath = std::min(kLongestBreathSeconds, room);
    if (breath < kShortestBreathSeconds) {
        Toast(kToastError, "无法在此处插入呼吸");
        return;
    }
    item->BeginEdit();
    // The breath is stored in ticks. Taking the difference of two converted times, rather than
    // converting the duration alone, measures it at the tempo in force just before the note.
    item->edit_copy().breath_len = work->TimeToTick(t) - work->TimeToTick(t - breath);
    CommitNoteEdits(false, true, nullptr, true);
}

// One selected note hands its selection to a neighbour, while several keep theirs and are moved in
// time instead. Step is 1 or -1.
void PianoState::StepSelection(int step) {
    if (scene_ == nullptr || pattern_ == nullptr) {
        return;
    }
    QList<SingNoteItem*> selection;
    for (QGraphicsItem* item : scene_->selectedItems()) {
        if (SingNoteItem* note_item = AsNoteItem(item)) {
            selection.append(note_item);
        }
    }
    if (selection.isEmpty()) {
        return;
    }
    if (selection.size() == 1) {
        // At either end the selection stays put: with five notes, stepping forward from index 4
        // gives 5, which is out of range.
        const int next = pattern_->IndexOfNote(selection.first()->note()) + step;
        if (next < 0 || next >= pattern_->notes().size()) {
            return;
        }
        // The neighbour's item is found before the old one is deselected, so a note without an
        // item does not leave the selection empty.
        if (SingNoteItem* neighbour = ItemOf(pattern_->notes().at(next).get())) {
            selection.first()->setSelected(false);
            neighbour->setSelected(true);
        }
        return;
    }
    // The axis is asked with an absolute tick, while the note's start is relative to the pattern.
    // The cell found there is the distance for the whole group.
    const int cell = x_axis_->DefaultNoteLength(ToAbsoluteTick(selection.first()->note()->start()));
    // Backwards the group snaps; forwards it moves by exactly one cell.
    NudgeSelectedNotes(step * cell, 0, step < 0);
}

void PianoState::SelectOrShiftNext() { StepSelection(1); }

void PianoState::SelectOrShiftPrevious() { StepSelection(-1); }

void PianoState::EditFirstSelectedLyric() {
    const QList<NoteEditTarget*> selected = SelectedNoteItems();
    if (!selected.isEmpty()) {
        // The cast is unchecked and relies on the listed edit targets being SingNoteItem objects;
        // ToggleBreath's shortcut below relies on the same.
        StartLyricEntry(static_cast<SingNoteItem*>(selected.first()));
    }
}

void PianoState::ShowGuideLyricEdit() {
    const std::shared_ptr<Note> guide = GuideNote();
    // Nothing happens when there is no guide note or when it has no item in the scene.
    if (SingNoteItem* item = guide ? ItemOf(guide.get()) : nullptr) {
        // The guide's overlay held the keys: the lyric typed goes to the editor shown.
        if (view_ != nullptr) {
            view_->setFocus(Qt::OtherFocusReason);
        }
        StartLyricEntry(item);
    }
}

void PianoState::OpenLyricDialog(const QString& title, int index) {
    if (pattern_ == nullptr) {
        return;
    }
    // The dialog is reached through a replaceable function; while none is installed the request
    // does nothing.
    const auto& edit = DialogSeams::Get().edit_text;
    if (!edit) {
        return;
    }
    // The same index picks the lyrics shown and the place where the answer is applied. It is
    // captured as a number, so it does not follow a note if the pattern changes in between.
    edit(view_, {title, PianoStateText("注：“-”表示延音"), pattern_->LyricsText(index, true)},
         [this, index](const QString& content) { ApplyDialogLyrics(index, content); });
}

void PianoState::ApplyDialogLyrics(int index, const QString& text) {
    // Empty input is reported to the user, whereas text that splits into no tokens is passed over
    // silently.
    if (text.isEmpty()) {
        Toast(kToastError, "输入为空");
        return;
    }
    const QStringList tokens = EditWordManager::SplitLyricText(text);
    if (!tokens.isEmpty()) {
        EditWordManager::ApplyLyrics(this, index, tokens);
    }
}

// --- Shortcuts and the note menu ---

void PianoState::InitPianoOperate() {
    // The view must be set by now, because it parents, and so owns, each shortcut. The action is
    // captured by value since it runs long after this method has returned.
    auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* created = new QShortcut(keys, view_);
        // With this context a key works only while the view itself has the focus, not one of its
        // child widgets.
        created->setContext(Qt::WidgetShortcut);
        connect(created, &QShortcut::activated, this, [this, action] {
            // A drag under way holds the notes' edit copies until its release.
            if (!IsDraggingNotes()) {
                action();
            }
        });
        return created;
    };
    QShortcut* enter = shortcut(QKeySequence(), [this] { EditFirstSelectedLyric(); });
    // Every binding of the standard key: Return as well as the keypad's Enter.
    enter->setKeys(QKeySequence::InsertParagraphSeparator);
    // Enter starts a lyric entry, so it is switched off while one is running. Using the shortcut
    // as the context ends the connection together with it.
    connect(LyricEntry(), &EditWordManager::EditModeChanged, enter, [enter] {
        enter->setEnabled(!LyricEntry()->IsEditMode());
        // The edit menu's note entries follow the probe below.
        emit ClipBoard()->RefreshOperateCanUse();
    });
    note_mover_ = std::make_unique<NoteMoveOp>(this);

    QShortcut* quantize = shortcut(QKeySequence(Qt::Key_K), [this] { QuanTizeSelectedNotes(); });
    // A breath belongs to one note, so the key does nothing unless exactly one is selected.
    shortcut(QKeySequence(Qt::Key_V), [this] {
        const QList<NoteEditTarget*> selected = SelectedNoteItems();
        if (selected.size() == 1) {
            ToggleBreath(static_cast<SingNoteItem*>(selected.first()));
        }
    });
    // Kept together so that follow_selection can switch them as one. The steps of 12 are semitones
    // and move the notes by an octave; the Shift bindings are looked up as translations, so a
    // language may replace them.
    const QList<QShortcut*> moves = {
        shortcut(QKeySequence(Qt::Key_Up), [this] { NudgeSelectedNotes(0, 1, true); }),
        shortcut(QKeySequence(QCoreApplication::translate("quorvel::PianoState", "Shift+Up", "Note Move Up")),
                 [this] { NudgeSelectedNotes(0, 12, true); }),
        shortcut(QKeySequence(Qt::Key_Down), [this] { NudgeSelectedNotes(0, -1, true); }),
        shortcut(QKeySequence(QCoreApplication::translate("quorvel::PianoState", "Shift+Down", "Note Move Down")),
                 [this] { NudgeSelectedNotes(0, -12, true); }),
        shortcut(QKeySequence(Qt::Key_Left), [this] { SelectOrShiftPrevious(); }),
        shortcut(QKeySequence(Qt::Key_Right), [this] { SelectOrShiftNext(); }),
    };
    // Quantize is available only while MIDI recording is idle; the state is asked anew at each
    // status change.
    connect(Transport(), &AudioControl::MidiRecordStatus, quantize,
            [quantize] { quantize->setEnabled(Transport()->IsMidiIdle()); });

    QvClipBoard* clipboard = ClipBoard();
    // While a lyric is typed the keys are the text's: a key of the edit menu the
    // text box leaves alone (Ctrl+D, Ctrl+E) must not clone or split its notes.
    clipboard->SetNoteSelectionProbe(
        [this] { return HasSelectedItem() && !pitch_mode_ && !LyricEntry()->IsEditMode(); });
    // The note menu and other users of the clipboard's operations meet here: the clipboard
    // announces the operation and HandleNoteOperation carries it out.
    connect(clipboard, &QvClipBoard::ExcuteOperate, this, &PianoState::HandleNoteOperation);
    // When the focus moves to something other than notes, lyric entry ends and the active note is
    // dropped, but the selection is kept.
    connect(clipboard, &QvClipBoard::FocusChanged, this, [this](int type) {
        if (type != kClipNotes) {
            ClearState(false);
        }
    });
    // The list is captured by value because the lambda outlives this method; the copy holds just
    // the pointers to shortcuts the view owns.
    const auto follow_selection = [this, moves] {
        const bool any = HasSelectedItem();
        for (QShortcut* move : moves) {
            move->setEnabled(any);
        }
        RepaintViewport();
        emit ClipBoard()->RefreshOperateCanUse();
    };
    // A false result from Defer means that no batch has taken the reaction over, so it runs right
    // here.
    connect(scene_, &QGraphicsScene::selectionChanged, this, [this, follow_selection] {
        // A paste selects each new note: follow the selection once, at its end.
        if (!NoteBatch::Defer(this, follow_selection)) {
            follow_selection();
        }
    });
}

bool PianoState::IsDraggingNotes() const {
    // Only a drag that still holds the mouse: one whose release went elsewhere
    // (a popup took the mouse) must not keep the keys from the roll.
    const SingNoteItem* grabber = scene_ != nullptr ? AsNoteItem(scene_->mouseGrabberItem()) : nullptr;
    // The application's button state is checked besides the item's own flag, since an item that
    // never received its release would go on reporting a drag.
    return grabber != nullptr && grabber->IsDragging() && (QGuiApplication::mouseButtons() & Qt::LeftButton);
}

void PianoState::CancelNoteDrag() {
    // A consonant drag may have deselected the notes pressed with it: all are asked.
    QGraphicsItem* grabber = scene_ != nullptr ? scene_->mouseGrabberItem() : nullptr;
    for (SingNoteItem* item : std::as_const(items_)) {
        if (item->IsDragging()) {
            // The flag tells the item whether it is the one holding the mouse; the other dragged
            // notes are cancelled without it.
            item->CancelDrag(item == grabber);
        }
    }
    RepaintScene();
}

// The menu is shown with popup(), which returns at once, so its actions run after this method has
// ended and capture what they need by value.
void PianoState::ShowNoteMenu(SingNoteItem* item) {
    if (item == nullptr || pattern_ == nullptr) {
        return;
    }
    // Without a parent: frameless, translucent, styled and deleted on close.
    auto* menu = new QvMenu;
    QvClipBoard* clipboard = ClipBoard();
    connect(menu->addAction(PianoStateText("剪切")), &QAction::triggered, clipboard, &QvClipBoard::Cut);
    connect(menu->addAction(PianoStateText("复制")), &QAction::triggered, clipboard, &QvClipBoard::Copy);
    QAction* paste = menu->addAction(PianoStateText("粘贴"));
    // Decided once, when the menu is built: paste is offered only if the clipboard holds notes at
    // that moment.
    paste->setEnabled(clipboard->content_type() == kClipNotes);
    connect(paste, &QAction::triggered, clipboard, &QvClipBoard::Paste);
    connect(menu->addAction(PianoStateText("克隆")), &QAction::triggered, clipboard, &QvClipBoard::Clone);
    connect(menu->addAction(PianoStateText("删除")), &QAction::triggered, clipboard, &QvClipBoard::Delete);
    connect(menu->addAction(PianoStateText("分割")), &QAction::triggered, clipboard, &QvClipBoard::Split);
    connect(menu->addAction(PianoStateText("量化")), &QAction::triggered, this, &PianoState::QuanTizeSelectedNotes);
    // A copy of the shared pointer, not a reference into the item: the actions below keep the note
    // alive even if its item goes while the menu is open.
    const std::shared_ptr<Note> note = item->note();
    if (SelectedNoteItems().size() == 1) {
        menu->addSeparator();
        QAction* breath = menu->addAction(note->SpLen() > 0 ? PianoStateText("删除呼吸") : PianoStateText("添加呼吸"));
        // The item is looked up again when the action fires, as the one the menu was opened on may
        // be gone; ToggleBreath accepts null.
        connect(breath, &QAction::triggered, this, [this, note] { ToggleBreath(ItemOf(note.get())); });
    }
    menu->addSeparator();
    QAction* all = menu->addAction(PianoStateText("编辑全部歌词"));
    connect(all, &QAction::triggered, this, [this, all] { OpenLyricDialog(all->text(), 0); });
    QAction* from_here = menu->addAction(PianoStateText("由此编辑歌词"));
    connect(from_here, &QAction::triggered, this, [this, from_here, note] {
        if (pattern_ != nullptr) {
            // A note no longer found in the pattern gives a negative index, which is raised to 0,
            // so the dialog then starts at the first note.
            OpenLyricDialog(from_here->text(), std::max(0, static_cast<int>(pattern_->IndexOfNote(note))));
        }
    });
    menu->addSeparator();
    connect(menu->addAction(PianoStateText("升八度")), &QAction::triggered, this, [this] { NudgeSelectedNotes(0, 12, true); });
    connect(menu->addAction(PianoStateText("降八度")), &QAction::triggered, this, [this] { NudgeSelectedNotes(0, -12, true); });
    menu->popup(QCursor::pos());
}

}  // namespace quorvel
