/*
 * Paints the current work's marks as tags and turns clicks, drags and menu choices into changes of
 * those marks. Paint leaves the hit rectangles that TagAt searches, so what the pointer can reach
 * is what was painted last. Press, move and release hand hover_index_, hover_part_, dragging_ and
 * drag_target_ on to one another, and the release ends the drag. A change needs edit_.Begin before
 * the work is touched and edit_.Commit after it. The name editor is independent of the hover state
 * and finds its mark again by position and work.
 */
#include "view/track/mark_area_op.h"

#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/common/qv_menu.h"
#include "view/common/qv_toast.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/track/format_tick_label.h"
#include "view/track/lane_painting.h"
#include "view/track/mark_widget.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

constexpr int kTagWidth = 48;
// Horizontal distance between press and release below which the release is a click: 2 opens the
// editor, 3 is already a drag.
constexpr int kClickDistance = 3;

// Measuring and drawing must use the same font, or the room PaintTag reckons with would not match
// the text.
QFont TagFont() {
    QFont font;
    font.setPixelSize(9);
    return font;
}

}  // namespace

// The view, not this object, is the editor's Qt parent and deletes it.
MarkAreaOp::MarkAreaOp(TrackState* state, QObject* parent)
    : ControlOp(state, parent), editor_(new MarkWidget(state->view())) {
    editor_->hide();
    connect(state, &TrackState::SnInsertMark, this, &MarkAreaOp::InsertMark);
    connect(editor_, &MarkWidget::CancelMark, this, &MarkAreaOp::DeleteEditedMark);
    connect(editor_, &MarkWidget::ConfirmMark, this, &MarkAreaOp::RenameMark);
    // The editor names a mark of the work it was opened in: another work shown
    // in the view closes it, and with it the tag shown as clicked.
    connect(Singleton<UserWorkCenter>::Instance(), &UserWorkCenter::SnOpenWorkSuccessByWorkCenter, this, [this] {
        editor_->hide();
        edited_pos_ = -1;
        edited_work_.reset();
        hover_index_ = -1;
        hover_part_ = kHoverNothing;
    });
}

void MarkAreaOp::InsertMark(const QString& name) {
    const std::shared_ptr<Work> work = CurrentWork();
    if (work == nullptr) {
        return;
    }
    edit_.Begin();
    const bool added = name.isEmpty() ? work->AddMark(x_axis()->SnapTick(PlayheadTick(), false), tr("未命名"))
                                      : work->AddMark(0, name);
    // A refused mark leaves the work as it was, so nothing is committed and no undo step appears.
    if (added) {
        edit_.Commit();
    } else {
        Toast(kToastError, tr("相同位置已存在标记"));
    }
}

// Searches by position because an index goes stale when marks are added, removed or sorted. With
// marks at 0, 960 and 1920 and edited_pos_ 960 the result is 1; once an undo has taken that mark
// away it is -1. A work that has been destroyed locks to null and gives -1 too.
int MarkAreaOp::EditedMarkIndex() const {
    const std::shared_ptr<Work> work = CurrentWork();
    // A mark of another work at the same tick is not the edited one.
    if (work == nullptr || work != edited_work_.lock()) {
        return -1;
    }
    for (int i = 0; work != nullptr && i < work->mark_count(); ++i) {
        if (work->GetMark(i)->pos() == edited_pos_) {
            return i;
        }
    }
    return -1;
}

void MarkAreaOp::RenameMark(const QString& name) {
    editor_->hide();
    const int index = EditedMarkIndex();
    if (index < 0) {
        return;
    }
    edit_.Begin();
    CurrentWork()->ModifyMark(index, name);
    edit_.Commit();
}

void MarkAreaOp::DeleteEditedMark() {
    editor_->hide();
    // After the removal the old index would stand for the following mark, which would then be
    // shown as clicked.
    hover_index_ = -1;
    const int index = EditedMarkIndex();
    if (index < 0) {
        return;
    }
    edit_.Begin();
    CurrentWork()->RemoveMark(index);
    edit_.Commit();
}

void MarkAreaOp::MouseDoubleClick(QGraphicsSceneMouseEvent* event) {
    // A double click on a tag is a click that opened its name editor: the second
    // press belongs to that editor, which keeps the keys.
    if (TagAt(event->scenePos()) >= 0) {
        event->accept();
        // Its release is no click of its own, which would close the editor again.
        left_pressed_ = false;
        dragging_ = false;
        // The first click has already toggled the editor. If that opened it, it is only brought
        // forward again; if it was open before and that click hid it, ShowEditor opens it anew.
        if (editor_->isVisible()) {
            editor_->ShowWithKeys();
        } else {
            ShowEditor();
        }
        return;
    }
    if (InBand(event->scenePos().y())) {
        InsertMark(QString());
    }
}

int MarkAreaOp::TagAt(const QPointF& pos) const {
    for (int i = 0; i < hit_rects_.size(); ++i) {
        const QRect& rect = hit_rects_[i];
        // QRect::right() is the last pixel inside, so the test adds 1 to cover its fractions: a
        // tag at 100 ends at 147, 147.5 hits and 148 does not. Where rectangles overlap, the
        // earlier mark wins.
        if (rect.left() <= pos.x() && pos.x() < rect.right() + 1 && rect.top() <= pos.y() && pos.y() <= rect.bottom()) {
            return rect_marks_[i];
        }
    }
    return -1;
}

// Guards each use of hover_index_, which may outlive its mark or the work it was found in.
bool MarkAreaOp::HasMark(int index) {
    const std::shared_ptr<Work> work = CurrentWork();
    return work != nullptr && index >= 0 && index < work->mark_count();
}

void MarkAreaOp::MouseMove(QGraphicsSceneMouseEvent* event) {
    if (!dragging_) {
        hover_index_ = TagAt(event->scenePos());
        hover_part_ = hover_index_ >= 0 ? kHoverHandle : kHoverNothing;
        return;
    }
    if (hover_part_ != kHoverHandle) {
        return;
    }
    SetViewCursor(Qt::SizeHorCursor);
    if (HasMark(hover_index_)) {
        // Computed from the press rather than the previous move, so clamping at 0 loses nothing:
        // from 480, a delta of -600 gives 0 and a later delta of -100 gives 380. The mark itself
        // stays put until the release.
        drag_target_ = std::max(0, drag_origin_ + TickDelta(press_x_, event->scenePos().x()));
    }
}

void MarkAreaOp::MousePress(QGraphicsSceneMouseEvent* event) {
    // An undo or redo since the last move may have changed the marks under a
    // pointer that stood still: the press acts on the tag it lands on.
    hover_index_ = TagAt(event->scenePos());
    hover_part_ = hover_index_ >= 0 ? kHoverHandle : kHoverNothing;
    if (hover_part_ == kHoverNothing) {
        return;
    }
    // Begun for the right button as well, since the menu's deletion commits without a Begin of its
    // own.
    edit_.Begin();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    press_x_ = event->scenePos().x();
    left_pressed_ = true;
    // Arms the drag at once, but drag_target_ is still -1 until a move, so the tag is painted in
    // its place. The index comes from the last paint and is checked against the work.
    if (hover_part_ == kHoverHandle && HasMark(hover_index_)) {
        drag_origin_ = CurrentWork()->GetMark(hover_index_)->pos();
        dragging_ = true;
    }
}

void MarkAreaOp::MouseRelease(QGraphicsSceneMouseEvent* event) {
    const double dx = std::abs(event->scenePos().x() - press_x_);
    const bool was_left_press = left_pressed_;
    left_pressed_ = false;
    if (event->button() == Qt::LeftButton && was_left_press && dx < kClickDistance) {
        // Makes PaintTag show this tag as clicked, in red.
        hover_part_ = kHoverLaneSpecific;
        RepaintView();
        event->accept();
        ShowEditor();
    } else if (event->button() == Qt::RightButton && InBand(event->scenePos().y())) {
        event->accept();
        // While this is set MouseMove does not look the tag up again, so hover_index_ still names
        // the mark the menu was opened on. It is cleared below, after the menu has closed.
        dragging_ = true;
        RepaintView();
        // Only a drag with a known target that differs from the mark's own position is committed;
        // one brought back to its start makes no undo step.
        ShowContextMenu();
    } else if (dragging_ && hover_part_ == kHoverHandle && dx > 0 && HasMark(hover_index_) && drag_target_ != -1 &&
               drag_target_ != CurrentWork()->GetMark(hover_index_)->pos()) {
        event->accept();
        CommitDrag();
    }
    // Reset whichever branch ran, so that the next press does not start with an old target.
    drag_target_ = -1;
    dragging_ = false;
    UnsetViewCursor();
}

bool MarkAreaOp::TakesRelease(const QPointF& scene_pos, Qt::MouseButton button) const {
    // The branches of MouseRelease that act: the click that opens the editor, the
    // menu, and any drag that moved.
    const double dx = std::abs(scene_pos.x() - press_x_);
    return (button == Qt::LeftButton && left_pressed_ && dx < kClickDistance) ||
           (button == Qt::RightButton && InBand(scene_pos.y())) ||
           (dragging_ && hover_part_ == kHoverHandle && scene_pos.x() != press_x_);
}

// Expects a current work and a valid hover_index_, both checked by MouseRelease, and completes the
// Begin made in MousePress.
void MarkAreaOp::CommitDrag() {
    const std::shared_ptr<Work> work = CurrentWork();
    // The command rebuilds the list by position, which would drop one of two
    // marks on one tick: such a drop is refused.
    for (int i = 0; i < work->mark_count(); ++i) {
        if (i != hover_index_ && work->GetMark(i)->pos() == drag_target_) {
            Toast(kToastError, tr("相同位置已存在标记"));
            return;
        }
    }
    const std::shared_ptr<SongMark> mark = work->GetMark(hover_index_);
    // The editor may be open on the dragged mark: it goes on naming it.
    if (mark->pos() == edited_pos_ && work == edited_work_.lock()) {
        edited_pos_ = drag_target_;
    }
    mark->set_pos(drag_target_);
    // Paint takes the next list entry as the end of a tag's room, so the list has to stay in order
    // of position.
    work->SortMarks();
    edit_.Commit();
}

// Works as a toggle: called while the editor is visible, it hides it. The edited mark is noted in
// both cases.
void MarkAreaOp::ShowEditor() {
    const bool opening = !editor_->isVisible();
    // Puts the editor's lower right corner at the pointer: with its size of 334 by 94 and the
    // pointer at (800, 500) it starts at (466, 406).
    editor_->move(QCursor::pos() - QPoint(editor_->width(), editor_->height()));
    if (HasMark(hover_index_)) {
        const std::shared_ptr<SongMark> mark = CurrentWork()->GetMark(hover_index_);
        edited_pos_ = mark->pos();
        edited_work_ = CurrentWork();
        editor_->SetMarkText(mark->text());
    } else {
        // With no mark remembered, a later confirm or cancel finds index -1 and changes nothing.
        edited_pos_ = -1;
        edited_work_.reset();
    }
    if (opening) {
        editor_->ShowWithKeys();
    } else {
        editor_->hide();
    }
}

void MarkAreaOp::ShowContextMenu() {
    auto* menu = new QvMenu();
    QAction* remove = menu->addAction(tr("删除标记"));
    connect(remove, &QAction::triggered, this, &MarkAreaOp::DeleteHoveredMark);
    // Blocks until the menu closes, so a chosen deletion runs while the release handler still
    // holds the hovered index.
    menu->exec(QCursor::pos());
}

// Relies on the Begin of the right press on the tag. A press beside the tags leaves hover_index_
// at -1, and nothing is deleted.
void MarkAreaOp::DeleteHoveredMark() {
    if (!HasMark(hover_index_)) {
        return;
    }
    CurrentWork()->RemoveMark(hover_index_);
    edit_.Commit();
}

void MarkAreaOp::Paint(QPainter* painter, const QRectF&) {
    // Cleared even without a work, or clicks would still hit tags of the last paint.
    hit_rects_.clear();
    rect_marks_.clear();
    const std::shared_ptr<Work> work = CurrentWork();
    if (work == nullptr) {
        return;
    }
    painter->save();
    painter->setBrush(Qt::white);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(TagFont());
    const double pixels = PixelsPerTick();
    const int count = work->mark_count();
    for (int i = 0; i < count; ++i) {
        const double x = work->GetMark(i)->pos() * pixels;
        // The last mark has room up to the end of the work.
        const int next = i + 1 < count ? work->GetMark(i + 1)->pos() : work->duration();
        const double gap = next * pixels - x;
        // The dragged tag is drawn at its target, but its room is still measured from the position
        // the mark has in the work.
        if (dragging_ && i == hover_index_ && hover_part_ == kHoverHandle && drag_target_ != -1) {
            const double target_x = drag_target_ * pixels;
            PaintTag(painter, i, target_x, gap, true);
            PaintDragBubble(painter, target_x, bottom(), FormatTickLabel(drag_target_), TagFont());
        } else {
            PaintTag(painter, i, x, gap, false);
        }
    }
    painter->restore();
}

void MarkAreaOp::PaintTag(QPainter* painter, int index, double x, double gap, bool dragged) {
    const QString name = CurrentWork()->GetMark(index)->text();
    const int w = QFontMetrics(TagFont()).horizontalAdvance(name);
    // A name 30 pixels wide needs a gap of more than 45. A tag left out here gets no hit rectangle
    // either, so it cannot be clicked or dragged.
    if (gap <= w + 15) {
        return;
    }
    if (!dragged) {
        const int left = static_cast<int>(std::floor(x));
        // Both corner points belong to the rectangle, hence the -1: from 100 it reaches 147, which
        // is 48 wide.
        hit_rects_.append(QRect(QPoint(left, top()), QPoint(left + kTagWidth - 1, bottom() - 1)));
        rect_marks_.append(index);
    }
    // Measured from the scene's top: the mark lane is always the first band.
    const double f = height() / 2.0 - 8;
    // The tag is 16 high and centred: a height of 30 puts its top at 7 and its bottom at 23.
    const double g = height() / 2.0 + 8;
    QPainterPath outline(QPointF(x + 2, f));
    outline.quadTo(QPointF(x, f + 1), QPointF(x, f + 2));
    outline.lineTo(x, g - 2);
    outline.quadTo(QPointF(x + 1, g), QPointF(x + 2, g));
    outline.lineTo(x + kTagWidth, g);
    outline.lineTo(x + kTagWidth * 0.8, f);
    outline.lineTo(x - 2, f);
    outline.closeSubpath();

    const bool clicked = hover_part_ == kHoverLaneSpecific && hover_index_ == index;
    painter->setOpacity(1.0);
    painter->setBrush(clicked ? QColor(QStringLiteral("#FF3A3A")) : QColor(Qt::white));
    painter->drawPath(outline);
    // A quarter-opaque black layer dims the tag; the one under the pointer and the one being
    // dragged stay bright.
    if (!dragged && !(hover_part_ == kHoverHandle && hover_index_ == index)) {
        painter->setOpacity(0.25);
        painter->setBrush(Qt::black);
        painter->drawPath(outline);
    }
    painter->setOpacity(1.0);
    painter->setPen(Qt::black);
    painter->drawText(QRectF(QPointF(x + 3, f), QPointF(x + w + 5, f + 15)),
                      Qt::AlignVCenter | Qt::AlignLeft, name);
}

}  // namespace quorvel
