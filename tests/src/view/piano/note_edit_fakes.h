#pragma once

#include <QApplication>
#include <QGraphicsRectItem>
#include <QHash>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QUndoStack>

#include <algorithm>
#include <memory>

#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/pinyin/pinyin.h"
#include "util/singleton.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/qv_graphics_widget.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/piano/edit_word_manager.h"
#include "view/piano/note_edit_commands.h"
#include "view/piano/note_edit_host.h"
#include "view/piano/note_edit_target.h"
#include "view/piano/note_move_op.h"
#include "view/piano/note_resize_op.h"
#include "view/piano/text_edit_item.h"
#include "view/piano/tone_edit_item.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel::test {

// The piano roll's time axis lives on a view; this one has no editor around it.
class RollView : public QvGraphicsWidget {
public:
    bool IsTrackView() const override { return false; }
    bool ZoomYByWheel(double, QPointF) override { return false; }
};

// Items hold a pointer to the host while the host creates items, so the item methods that call the
// host are defined below both classes.
class FakeHost;

// A note item as the roll builds it, reduced to what the lyric entry and the
// note operations use: labels, picker, edit copy, and a commit that builds the
// real note commands.
class FakeNoteItem : public QGraphicsRectItem, public NoteEditTarget {
public:
    FakeNoteItem(FakeHost* host, std::shared_ptr<Note> note, bool with_picker);

    const std::shared_ptr<Note>& note() const override { return note_; }
    NoteEditHost* host() const override;
    QGraphicsItem* graphics_item() override { return this; }
    void BeginEdit() override {
        // Beginning twice keeps the running copy, so changes already made in this edit are not
        // overwritten with the note's values.
        if (!editing_) {
            copy_ = EditCopyOf(*note_);
            editing_ = true;
        }
    }
    bool IsEditing() const override { return editing_; }
    NoteEditCopy& edit_copy() override { return copy_; }
    void CommitEdit(bool set_text, QUndoCommand* parent) override;
    void UpdatePosition() override;
    void UpdateTexts() override {
        // The labels follow the copy during an edit and the note otherwise; the picker exists only
        // in rap patterns.
        lyric_->setText(editing_ ? copy_.lyric : note_->GetLyric());
        pinyin_->setText(editing_ ? copy_.pronunciation : note_->pronouncing());
        if (picker_ != nullptr) {
            picker_->SetTone(editing_ ? copy_.tone : note_->tone());
        }
    }
    TextEditItem* lyric_label() const override { return lyric_; }
    TextEditItem* pinyin_label() const override { return pinyin_; }
    ToneEditItem* tone_picker() const override { return picker_; }

private:
    // Not owned: the host creates the items and clears them in its destructor.
    FakeHost* host_;
    // Shared ownership keeps the note alive while its item exists, which also keeps the raw
    // pointer used as the host's hash key valid.
    std::shared_ptr<Note> note_;
    NoteEditCopy copy_;
    bool editing_ = false;
    TextEditItem* lyric_;
    TextEditItem* pinyin_;
    ToneEditItem* picker_ = nullptr;
};

// The controller over one real pattern of the current work, with its items in
// a real scene and every commit on a real undo stack.
class FakeHost : public NoteEditHost {
public:
    FakeHost(std::shared_ptr<SingTrack> track, std::shared_ptr<SingPattern> pattern)
        : track_(std::move(track)), pattern_(std::move(pattern)), y_axis_(1.0) {
        // As the roll's scene: items move with every drag step, an index would cost.
        scene_.setItemIndexMethod(QGraphicsScene::NoIndex);
        view_.setScene(&scene_);
        // The members are already built here, which matters because placing an item asks the host
        // for its axes and its pattern.
        for (const std::shared_ptr<Note>& note : pattern_->notes()) {
            AddNoteItem(note, false);
        }
    }
    ~FakeHost() override {
        // The entry manager is a singleton and may still refer to a label of this scene, so the
        // entry ends before the items are deleted.
        Singleton<EditWordManager>::Instance()->SetEditMode(false);
        scene_.clear();
    }

    std::shared_ptr<SingTrack> CurrentTrack() const override { return track_; }
    std::shared_ptr<SingPattern> CurrentPattern() const override { return pattern_; }
    // There is just one pattern here, so a command that asks for its pattern to be shown has
    // nothing to do.
    void SwitchPattern(const std::shared_ptr<SingTrack>&, const std::shared_ptr<SingPattern>&) override {}
    void AddNoteItem(const std::shared_ptr<Note>& note, bool select) override {
        // A note that already has an item is left as it is, including its selection, so adding it
        // again makes no second item.
        if (ItemOf(note) != nullptr) {
            return;
        }
        auto* item = new FakeNoteItem(this, note, pattern_->rap_type() != SingPattern::kNotRap);
        scene_.addItem(item);
        items_.insert(note.get(), item);
        item->setSelected(select);
        item->UpdatePosition();
        item->UpdateTexts();
    }
    // For an unknown note take() yields null and the delete does nothing. Otherwise the item's
    // destructor takes it and its child labels out of the scene.
    void RemoveNoteItem(const std::shared_ptr<Note>& note) override { delete items_.take(note.get()); }
    void UpdateNoteItem(const std::shared_ptr<Note>& note) override {
        if (FakeNoteItem* item = ItemOf(note)) {
            item->UpdatePosition();
            item->UpdateTexts();
        }
    }
    void RepaintScene() override { scene_.update(); }
    void RepaintViewport() override { view_.viewport()->update(); }

    ScaledXAxis* x_axis() const override { return view_.x_axis(); }
    // The interface returns changeable objects from const methods, and a member held by value is
    // const there, hence the cast.
    PianoScaleYAxis* y_axis() const override { return const_cast<PianoScaleYAxis*>(&y_axis_); }
    QGraphicsScene* note_scene() const override { return const_cast<QGraphicsScene*>(&scene_); }
    QList<NoteEditTarget*> SortedNoteItems() const override { return Sorted(false); }
    QList<NoteEditTarget*> SelectedNoteItems() const override { return Sorted(true); }
    void CommitNoteEdits(bool, bool set_text, QUndoCommand* parent, bool push) override {
        CommitEditedNoteItems(SortedNoteItems(), set_text, parent, push);
    }

    FakeNoteItem* ItemOf(const std::shared_ptr<Note>& note) const { return items_.value(note.get(), nullptr); }
    // The index counts notes by start, so it may mean another item after a move or a split. The
    // cast holds because the list is filled with this host's own items.
    FakeNoteItem* ItemAt(int index) const { return static_cast<FakeNoteItem*>(SortedNoteItems().at(index)); }
    QGraphicsScene& scene() { return scene_; }
    RollView& view() { return view_; }

private:
    QList<NoteEditTarget*> Sorted(bool selected_only) const {
        QList<NoteEditTarget*> items;
        // Walking the pattern's notes leaves out an item whose note is no longer in the pattern,
        // and a note that has no item yet.
        for (const std::shared_ptr<Note>& note : pattern_->notes()) {
            FakeNoteItem* item = ItemOf(note);
            if (item != nullptr && (!selected_only || item->isSelected())) {
                items.append(item);
            }
        }
        // Order follows the committed start, so dragging an edit copy does not reshuffle the list;
        // notes with equal starts keep the pattern's order.
        std::stable_sort(items.begin(), items.end(), [](NoteEditTarget* a, NoteEditTarget* b) {
            return a->note()->start() < b->note()->start();
        });
        return items;
    }

    std::shared_ptr<SingTrack> track_;
    std::shared_ptr<SingPattern> pattern_;
    QHash<const Note*, FakeNoteItem*> items_;
    // Declared before the view, so the view is destroyed first and does not outlive the scene it
    // shows.
    QGraphicsScene scene_;
    RollView view_;
    PianoScaleYAxis y_axis_;
};

inline FakeNoteItem::FakeNoteItem(FakeHost* host, std::shared_ptr<Note> note, bool with_picker)
    : host_(host), note_(std::move(note)) {
    // Qt ignores setSelected(true) on an item without this flag, and selection is how the host
    // tells which notes are chosen.
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    lyric_ = new TextEditItem(true, this);
    pinyin_ = new TextEditItem(false, this);
    pinyin_->setPos(0, -32);
    if (with_picker) {
        picker_ = new ToneEditItem(this);
        picker_->setPos(0, -57);
    }
}

inline NoteEditHost* FakeNoteItem::host() const { return host_; }

inline void FakeNoteItem::CommitEdit(bool set_text, QUndoCommand* parent) {
    if (!editing_) {
        return;
    }
    AddNoteEditCommands(host_, note_, copy_, set_text, parent);
    // Cleared before the texts are refreshed, so that the labels read the note again and not the
    // finished copy.
    editing_ = false;
    UpdateTexts();
}

inline void FakeNoteItem::UpdatePosition() {
    const double px = host_->x_axis()->UnitPixels();
    const double row = host_->y_axis()->UnitPixels();
    const int start = editing_ ? copy_.start : note_->start();
    const int length = editing_ ? copy_.length : note_->width();
    const int key = editing_ ? copy_.key : note_->key_index();
    // Starts count from the pattern, so its position is added, and key 127 is the top row. At 0.1
    // pixels a tick and 20-pixel rows, a note at 480 on key 60 in a pattern at 1920 sits at x 240,
    // y 1340.
    setPos((start + host_->CurrentPattern()->real_pos()) * px, (127 - key) * row);
    setRect(0, 0, length * px, row);
    lyric_->setPos(0, row / 2 - 11);
}

// Key presses carrying the characters, as an input method delivers them (the
// test library's key clicks know only ASCII).
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // The key code is 0, so the widget has to take the character from the event's text.
        // sendEvent() delivers at once and does not take ownership, so the events can live on the
        // stack.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

}  // namespace quorvel::test
