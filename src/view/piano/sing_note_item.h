#pragma once

#include <QGraphicsItem>
#include <QPointF>
#include <QString>
#include <memory>

#include "view/clipboard/note_clip_target.h"
#include "view/piano/note_edit_target.h"
#include "view/piano/note_move_op.h"
#include "view/piano/note_resize_op.h"

namespace quorvel {

class Note;
class PianoState;

// How a note item is being dragged.
enum NoteDragMode : int {
    kDragNone = 0,
    kDragPressed = 1,
    kDragResizeStart = 2,
    kDragResizeEnd = 3,
    kDragConsonant = 4,
    kDragBreath = 5,
    kDragMove = 6,
    // The press cut the note: its release is no click.
    kDragCut = 7,
    // Escape called the drag off: its release is no click and commits nothing.
    kDragCancelled = 8,
};

// One note of the shown pattern: a bar on its key row with the lyric inside,
// its consonant and breath before its start, and the editor of its note: drags
// change the edit copy, the release commits it as one undo command.
class SingNoteItem : public QGraphicsItem, public NoteEditTarget, public NoteEditInterface {
public:
    // Narrower bodies hide the lyric (outside lyric entry).
    static constexpr double kLyricMinWidth = 18.0;
    // Within this distance of an edge the pointer grabs it.
    static constexpr double kEdgeGrab = 4.0;
    // Bodies narrower than this are painted as a plain bar.
    static constexpr double kSlimWidth = 3.0;

    SingNoteItem(PianoState* controller, std::shared_ptr<Note> note);
    ~SingNoteItem() override;

    // NoteEditTarget
    const std::shared_ptr<Note>& note() const override { return note_; }
    NoteEditHost* host() const override;
    QGraphicsItem* graphics_item() override { return this; }
    void BeginEdit() override;
    bool IsEditing() const override { return editing_; }
    NoteEditCopy& edit_copy() override { return copy_; }
    void CommitEdit(bool set_text, QUndoCommand* parent) override;
    void UpdatePosition() override;
    void UpdateTexts() override;
    // The labels are made at the first ask (or when lyric entry shows them).
    TextEditItem* lyric_label() const override;
    TextEditItem* pinyin_label() const override;
    ToneEditItem* tone_picker() const override;

    // NoteEditInterface (the clipboard's split)
    void set_edit_length(int length) override { copy_.length = length; }

    // prepareGeometryChange, then UpdatePosition.
    void RefreshGeometry();
    // Whether the item stands where the controller's axes now put it: a zoom
    // moves at once only the items in view (PianoState::FollowZoom), and
    // zoomed out not even those of the bars the scene fills.
    bool IsPlaced() const;
    // Lyric entry shows the pinyin label and the tone picker of every note.
    void ShowEntryLabels(bool on);
    // The pinyin label and tone picker above the note, or below it where the
    // visible roll has no room above.
    void PlaceEntryLabels();

    int EditStart() const;
    int EditLength() const;
    int EditEnd() const { return EditStart() + EditLength(); }
    int EditPitch() const;
    QString EditLyric() const;
    QString EditPinyin() const;
    int EditConsonantLen() const;
    int EditSpLen() const;
    int EditTone() const;

    // Zoomed far out, a plain bar (a slim note, not selected, hovered, active or
    // in a mode that shows more) draws nothing itself: the scene fills all such
    // bars in one pass (PaintSceneBars), as an item paint each costs far more
    // than the fill when thousands of notes lie in view.
    bool painted_by_scene() const { return painted_by_scene_; }
    // Fills the bars of the controller's notes that the scene paints, within
    // `exposed` (scene coordinates, the painter's), through the controller's
    // index of them.
    static void PaintSceneBars(QPainter* painter, const QRectF& exposed, const PianoState& controller);
    // The bar in ticks and its row, as the item last took them: the scene
    // scales it to the zoom it paints at, wherever the item waits.
    struct SceneBar {
        int start = 0;  // the pattern's place included
        int length = 0;
        int pitch = 0;
        bool operator==(const SceneBar& other) const {
            return start == other.start && length == other.length && pitch == other.pitch;
        }
    };
    const SceneBar& scene_bar() const { return scene_bar_; }

    int drag_mode() const { return drag_mode_; }
    // Between a left press and its release (or a cancel).
    bool IsDragging() const {
        return drag_mode_ != kDragNone && drag_mode_ != kDragCut && drag_mode_ != kDragCancelled;
    }
    // Puts the edit copy back as the press found it and ends the drag; the
    // item still holding the mouse waits for its release as a cancelled drag.
    void CancelDrag(bool holds_mouse);
    const QString& hover_text() const { return hover_text_; }
    bool IsLyricShown() const { return lyric_shown_; }

    // Zones in item coordinates; an empty rectangle where a zone does not apply.
    QRectF BodyRect() const;
    QRectF ConsonantRect() const;
    QRectF ConsonantKnobRect() const;
    QRectF ConsonantStemRect() const;
    QRectF BreathMarkRect() const;
    QRectF BreathHandleRect() const;
    QRectF BreathRect() const;

    // The message for an invalid note's state; empty for the others.
    static QString ValidityMessage(int validate_state);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    bool IsActive() const;
    double TickPixels() const;
    double RowHeight() const;
    int RealPos() const;
    // The drag a move decides on, judged at the press position.
    int DecideDrag(const QGraphicsSceneMouseEvent* event) const;
    void StartPress(const QPointF& scene_pos);
    // A right press or release while the left button holds this note's drag.
    bool IsLeftDragAlongside(const QGraphicsSceneMouseEvent* event) const;
    void PaintBreathMark(QPainter* painter) const;
    void PaintActiveHandles(QPainter* painter) const;
    void PaintLyric(QPainter* painter) const;
    // The fill of the note drawn as a plain bar.
    QColor PlainBarColour() const;
    bool IsPlainBar() const;
    // Hands the bar to the scene or takes it back after whatever decides it
    // changed, `moved` when the bar took another place; either way the view
    // shows the change.
    void SyncPaintedByScene(bool moved = false);
    // Outside lyric entry the labels draw and catch nothing: a note gets its
    // child items only once entry or an editor needs them, so a paste of
    // thousands of notes makes one item per note.
    void MakeLabels() const;

    int drag_mode_ = kDragNone;
    bool editing_ = false;
    NoteEditCopy copy_;
    int press_start_ = 0;
    QPointF press_pos_;
    // The edit copy as the press found it (a picked tone may wait there).
    bool press_editing_ = false;
    NoteEditCopy press_copy_;
    QString hover_text_;
    PianoState* controller_;
    std::shared_ptr<Note> note_;
    NoteMoveOp mover_;
    NoteResizeOp resizer_;
    bool lyric_shown_ = false;
    bool painted_by_scene_ = false;
    SceneBar scene_bar_;
    // The controller's placement the item last took (PianoState::placement).
    int placed_at_ = -1;
    mutable TextEditItem* lyric_label_ = nullptr;
    mutable TextEditItem* pinyin_label_ = nullptr;
    mutable ToneEditItem* tone_picker_ = nullptr;
};

}  // namespace quorvel
