#pragma once

#include <QGraphicsItem>
#include <QPointF>
#include <QString>

#include <algorithm>
#include <memory>

#include "view/track/item/device_layer_cache.h"
#include "view/undo/command/pattern_edit_interface.h"

class QUndoCommand;

namespace quorvel {

class Pattern;
class PatternMoveOp;
class PatternResizeOp;
class PatternTrack;
class Track;
class TrackState;

// One pattern in the track view: it shows the audible part on its track's row
// and moves or trims all selected patterns with the mouse. A drag only fills the
// items' edit copies; the release turns them into one undo step.
class BasePatternItem : public QGraphicsItem, public PatternEditInterface {
public:
    // How near an end the pointer must be to trim it, in pixels.
    static constexpr int kEdgeZone = 4;
    static constexpr int kMinPlayDur = 480;

    BasePatternItem(TrackState* state, std::shared_ptr<PatternTrack> track, std::shared_ptr<Pattern> pattern);
    ~BasePatternItem() override;

    // The geometry shown: the edit copy while editing, else the pattern's (an
    // audio pattern's from its times in seconds).
    int GetRealPos() const override;
    int GetPlayPos() const override;
    int GetPlayDur() const override;
    int TrackIndex() const;
    int EditTrackIndex() const { return editing_ ? edit_track_index_ : TrackIndex(); }

    void RefreshGeometry();
    QRectF boundingRect() const override;
    // The body drawn in the row, 4 px clear of the row above and below, and
    // where the name goes in it.
    QRectF BodyRect() const;
    QRectF TitleRect() const;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The view is about to paint `scene_area` (an empty one: has painted): the
    // first pattern item it paints whose picture is stale then draws the stale
    // pictures of every item there at once.
    static void ExpectPaint(const QRectF& scene_area);

    void BeginEdit() override;
    // The edit aims at a track of the pattern's kind (and rap flag).
    bool CanMoveToTrack() const;
    void CommitEdit(bool with_texts, QUndoCommand* parent);

    std::shared_ptr<Pattern> pattern() const override { return pattern_; }
    std::shared_ptr<Track> track() const override;
    TrackState* state() const { return state_; }
    int drag_mode() const { return drag_mode_; }
    // Picked up by the press of the drag going on.
    bool in_drag() const { return drag_mode_ != kDragNone; }
    int press_real_pos() const { return press_real_pos_; }
    QPointF press_scene_pos() const { return press_scene_pos_; }
    bool editing() const { return editing_; }
    int edit_real_pos() const { return edit_real_pos_; }
    void set_edit_real_pos(int value) { edit_real_pos_ = value; }
    int edit_real_dur() const { return edit_real_dur_; }
    void set_edit_real_dur(int value) { edit_real_dur_ = value; }
    int edit_play_pos() const { return edit_play_pos_; }
    void set_edit_play_pos(int value) override { edit_play_pos_ = std::max(value, 0); }
    int edit_play_dur() const { return edit_play_dur_; }
    void set_edit_play_dur(int value) override { edit_play_dur_ = value; }
    int edit_track_index() const { return edit_track_index_; }
    void set_edit_track_index(int value) { edit_track_index_ = value; }
    const QString& edit_name() const { return edit_name_; }
    void set_edit_name(const QString& name) { edit_name_ = name; }
    bool edit_mute() const { return edit_mute_; }
    void set_edit_mute(bool mute) { edit_mute_ = mute; }

    // Pixels per tick and row height of the view now.
    double PixelsPerTick() const;
    int RowHeight() const;
    double TopOffset() const;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    // The pattern's own drawing inside the body (notes or waveform), after the
    // body and before the name; the pen is the 2 px white one then.
    virtual void PaintContent(const QRectF& body, QPainter* painter, const QStyleOptionGraphicsItem* option,
                              QWidget* widget, bool muted) = 0;
    // Sums up everything PaintContent draws, when the whole item may be drawn
    // from one cached picture (then PaintContent gets no option or widget);
    // false paints the item directly every time.
    virtual bool ContentKey(const QRectF& /*body*/, bool /*muted*/, quint64* /*key*/) const { return false; }

    static bool EditingAllowed();

private:
    // What a left drag on a pattern item does; inside the class, since the note
    // items' drag modes share these names.
    enum PatternDragMode : int { kDragNone = 0, kDragPressed = 1, kDragLeftEdge = 2, kDragRightEdge = 3, kDragMove = 4 };

    // Which drag a press at this item x starts.
    int DragModeAt(double x) const;
    // A right press or release while the left button holds this item's drag.
    bool IsLeftDragAlongside(const QGraphicsSceneMouseEvent* event) const;
    // Body (unless drawn already), selection, content, name and the muted or
    // refused marks.
    void PaintFace(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget, const QRectF& body,
                   bool muted, bool body_drawn);
    QColor BodyColour(bool muted) const;
    // The picture the item is drawn from, less its device transform; false
    // when it is painted directly, or, `ahead` of the paint, when its drawing
    // needs the GUI thread.
    bool PictureOrder(bool ahead, DeviceLayerCache::Order* order);
    // Draws the stale pictures of the items in `area` (scene) for the paint
    // `painter` (an item's) is in, `viewport` being the view's.
    void DrawPicturesAhead(QPainter* painter, QWidget* viewport, const QRectF& area);
    static QRectF& AheadArea();

    int drag_mode_ = kDragNone;
    int press_real_pos_ = 0;
    QPointF press_scene_pos_;
    bool editing_ = false;
    int edit_real_pos_ = 0;
    int edit_real_dur_ = 0;
    int edit_play_pos_ = 0;
    int edit_play_dur_ = 0;
    int edit_track_index_ = 0;
    QString edit_name_;
    bool edit_mute_ = false;
    TrackState* state_;
    std::shared_ptr<PatternTrack> track_;
    std::shared_ptr<Pattern> pattern_;
    std::unique_ptr<PatternMoveOp> move_op_;
    std::unique_ptr<PatternResizeOp> resize_op_;
};

}  // namespace quorvel
