/*
 * Paints a control lane's entries as adjoining blocks and turns mouse input into edits of the list
 * behind them. Paint records one hit rectangle per entry, and UpdateHover searches these to set
 * the hovered part and index that the mouse handlers act on. A press begins an edit and may start
 * a drag, moves update the drop target, and the release commits the move, opens the editor or
 * shows the delete menu. Entry 0 can be neither moved nor deleted here.
 */
#include "view/track/list_lane_op.h"

#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>

#include "view/common/qv_menu.h"
#include "view/common/qv_toast.h"
#include "view/track/format_tick_label.h"
#include "view/track/lane_painting.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

// Pixels from a block's left edge: the label starts at the inset, and the strip between the two
// values, both excluded, is the lane-specific part. For a block starting at x 100 that is the
// space between 115 and 150.
constexpr int kLabelInset = 15;
constexpr int kLabelZoneEnd = 50;

QFont LabelFont() {
    QFont font;
    font.setPointSize(11);
    return font;
}

QFont BubbleFont() {
    QFont font;
    font.setPointSizeF(9.3);
    return font;
}

}  // namespace

ListLaneOp::ListLaneOp(TrackState* state, QObject* parent, Texts texts)
    : ControlOp(state, parent), texts_(std::move(texts)) {}

void ListLaneOp::InsertAtPlayhead() {
    const std::shared_ptr<Work> work = CurrentWork();
    if (work == nullptr) {
        return;
    }
    // The edit has to begin before the list changes and is committed only if the entry went in; a
    // refused add ends in the toast.
    BeginEdit();
    if (AddAtPlayhead(*work)) {
        CommitEdit();
    } else {
        Toast(kToastError, texts_.duplicate);
    }
}

void ListLaneOp::UpdateHover(const QPointF& pos) {
    hover_part_ = kHoverNothing;
    hover_index_ = -1;
    for (int i = 0; i < hit_rects_.size(); ++i) {
        const QRect& rect = hit_rects_[i];
        if (pos.y() < rect.top() || pos.y() > rect.bottom()) {
            continue;
        }
        // Tested before the whole block, which would otherwise claim these points as its handle.
        // Where areas overlap, the entry with the lower index wins.
        if (rect.left() + kLabelInset < pos.x() && pos.x() < rect.left() + kLabelZoneEnd) {
            hover_part_ = kHoverLaneSpecific;
            hover_index_ = i;
            return;
        }
        if (rect.contains(static_cast<int>(pos.x()), static_cast<int>(pos.y()))) {
            hover_part_ = kHoverHandle;
            hover_index_ = i;
            return;
        }
    }
}

void ListLaneOp::MousePress(QGraphicsSceneMouseEvent* event) {
    const std::shared_ptr<Work> work = CurrentWork();
    // An undo or redo since the last move may have changed the list under a
    // pointer that stood still: the press acts on the entry it lands on.
    UpdateHover(event->scenePos());
    if (hover_part_ == kHoverNothing || work == nullptr) {
        return;
    }
    // Begun for every button, since a right press can lead to DeleteHovered, which commits without
    // beginning an edit itself.
    BeginEdit();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    press_x_ = event->scenePos().x();
    if (hover_part_ == kHoverHandle && hover_index_ >= 0 && hover_index_ < Count(*work)) {
        // The drag is measured from the block's own start, so the block keeps its distance to the
        // pointer wherever it was grabbed.
        drag_origin_ = BlockStartTick(*work, hover_index_);
        dragging_ = true;
    }
}

void ListLaneOp::MouseMove(QGraphicsSceneMouseEvent* event) {
    if (!dragging_) {
        UpdateHover(event->scenePos());
        return;
    }
    if (hover_part_ != kHoverHandle) {
        return;
    }
    // The first entry stays put: no target is set, so the release finds nothing to commit.
    if (hover_index_ == 0) {
        SetViewCursor(Qt::ForbiddenCursor);
        return;
    }
    SetViewCursor(Qt::SizeHorCursor);
    const std::shared_ptr<Work> work = CurrentWork();
    if (work != nullptr && hover_index_ >= 0 && hover_index_ < Count(*work)) {
        const int delta = TickDelta(press_x_, event->scenePos().x());
        // TargetOf turns a tick into the unit Position uses, and values below 0 become 0. With an
        // origin of 960 and a pointer moved by 240 ticks, it is asked about tick 1200.
        drag_target_ = std::max(0, TargetOf(*work, drag_origin_ + delta));
    }
}

void ListLaneOp::MouseRelease(QGraphicsSceneMouseEvent* event) {
    const std::shared_ptr<Work> work = CurrentWork();
    const double dx = std::abs(event->scenePos().x() - press_x_);
    const bool in_band = InBand(event->scenePos().y());
    if (hover_part_ == kHoverLaneSpecific && hover_index_ >= 0) {
        event->accept();
        OpenEditor(hover_index_);
    } else if (event->button() == Qt::RightButton && in_band && hover_index_ >= 0) {
        event->accept();
        if (hover_index_ == 0) {
            Toast(kToastError, texts_.first_entry);
            return;
        }
        // Marks the entry as dragged so that Paint draws its block stronger while the menu is
        // open, if the handle is hovered; the reset below ends that.
        dragging_ = true;
        RepaintView();
        ShowContextMenu();
    } else if (dragging_ && hover_part_ == kHoverHandle && dx > 0 && hover_index_ >= 1 && work != nullptr &&
               hover_index_ < Count(*work) && drag_target_ != -1 &&
               drag_target_ != Position(*work, hover_index_)) {
        event->accept();
        CommitDrag(*work);
    }
    // -1 stands for no target: Paint then draws no preview, and a later release without a move
    // commits nothing.
    drag_target_ = -1;
    dragging_ = false;
    UnsetViewCursor();
}

bool ListLaneOp::TakesRelease(const QPointF& scene_pos, Qt::MouseButton button) const {
    // The branches of MouseRelease that act, and any drag that moved.
    if (hover_index_ < 0) {
        return false;
    }
    return hover_part_ == kHoverLaneSpecific || (button == Qt::RightButton && InBand(scene_pos.y())) ||
           (dragging_ && scene_pos.x() != press_x_);
}

void ListLaneOp::CommitDrag(Work& work) {
    // Two entries on one position would lose one of them when the command
    // rebuilds the list, so such a drop is refused.
    if (IsPositionTaken(work, drag_target_, hover_index_)) {
        Toast(kToastError, texts_.duplicate);
        return;
    }
    MoveEntry(work, hover_index_, drag_target_);
    CommitEdit();
}

// `except` leaves out the dragged entry, which would otherwise collide with itself when dropped
// where it already is.
bool ListLaneOp::IsPositionTaken(const Work& work, int position, int except) const {
    for (int i = 0; i < Count(work); ++i) {
        if (i != except && Position(work, i) == position) {
            return true;
        }
    }
    return false;
}

// The entry is added at the playhead, not at the clicked place; the click only has to lie in the
// band.
void ListLaneOp::MouseDoubleClick(QGraphicsSceneMouseEvent* event) {
    if (InBand(event->scenePos().y())) {
        InsertAtPlayhead();
    }
}

void ListLaneOp::ShowContextMenu() {
    auto* menu = new QvMenu();
    QAction* remove = menu->addAction(texts_.delete_action);
    connect(remove, &QAction::triggered, this, &ListLaneOp::DeleteHovered);
    menu->exec(QCursor::pos());
}

void ListLaneOp::DeleteHovered() {
    const std::shared_ptr<Work> work = CurrentWork();
    // The index dates from the last hover update, so it is checked against the present list; the
    // lower bound of 1 protects the first entry.
    if (work == nullptr || hover_index_ < 1 || hover_index_ >= Count(*work)) {
        return;
    }
    RemoveEntry(*work, hover_index_);
    CommitEdit();
}

void ListLaneOp::Paint(QPainter* painter, const QRectF&) {
    const std::shared_ptr<Work> work = CurrentWork();
    // Cleared before the check for a work, so that without one no old rectangle can still be hit.
    // Below, exactly one is appended per entry, which makes a rectangle's index the entry's index.
    hit_rects_.clear();
    if (work == nullptr) {
        return;
    }
    painter->save();
    painter->setBrush(Qt::white);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QFont label_font = LabelFont();
    const QFontMetrics metrics(label_font);
    const double pixels = PixelsPerTick();
    const int count = Count(*work);
    int next_start = count > 0 ? BlockStartTick(*work, 0) : 0;
    for (int i = 0; i < count; ++i) {
        const int start = next_start;
        // A block ends where the next one starts, the last at the work's end. With starts 0 and
        // 1920, a duration of 3840 and 0.1 px per tick, the blocks cover 0 to 192 and 192 to 384.
        next_start = i + 1 < count ? BlockStartTick(*work, i + 1) : work->duration();
        const double x = start * pixels;
        const double w = next_start * pixels - x;
        const int left = static_cast<int>(x);
        const int width = static_cast<int>(w);
        const bool dragged = dragging_ && hover_index_ == i && hover_part_ == kHoverHandle;

        painter->setPen(Qt::NoPen);
        painter->setOpacity(dragged ? 0.4 : 0.12);
        painter->drawRect(left, top(), width, height());
        // QRect counts both corners as inside, hence the -1: left 10 and width 20 cover x 10 to
        // 29.
        hit_rects_.append(QRect(QPoint(left, top()), QPoint(left + width - 1, bottom() - 1)));

        const QString label = Label(*work, i);
        const int label_width = metrics.horizontalAdvance(label);
        painter->setOpacity(hover_part_ == kHoverLaneSpecific && hover_index_ == i ? 0.5 : 1.0);
        painter->setFont(label_font);
        painter->setPen(Qt::white);
        // The label is left out unless it fits with its inset: one 40 px wide needs a block wider
        // than 55.
        if (w > label_width + kLabelInset) {
            painter->drawText(QRect(left + kLabelInset, top(), label_width, height()),
                              Qt::AlignVCenter | Qt::AlignLeft, label);
        }
        painter->setPen(Qt::NoPen);
        painter->setOpacity(0.5);
        painter->drawRect(left, top(), 1, height());

        if (dragged && drag_target_ != -1) {
            // The preview goes through the lane's target and back to a tick, so line, label and
            // bubble show where the drop would land, not where the pointer is.
            const int target_tick = TargetTick(*work, drag_target_);
            const double xt = target_tick * pixels;
            painter->setOpacity(1.0);
            painter->drawRect(static_cast<int>(xt), top(), 1, height());
            painter->setPen(Qt::white);
            painter->drawText(QRect(static_cast<int>(xt) + kLabelInset, top(), label_width, height()),
                              Qt::AlignVCenter | Qt::AlignLeft, label);
            PaintDragBubble(painter, xt, bottom(), FormatTickLabel(target_tick), BubbleFont());
        }
    }
    painter->restore();
}

}  // namespace quorvel
