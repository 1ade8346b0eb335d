/*
 * Draws the ruler and turns mouse input on it into changes of the play position and the loop.
 * Painting and input are tied together: PaintLoop stores the rectangles of the loop's bar and
 * handles, and HitTest later looks the pointer up in them. A press records what was grabbed and
 * the loop as it was, moves apply the drag once the pointer has gone far enough, and the release
 * ends it or counts as a click. Wheel turns are only passed on as signals of the time axis.
 */
#include "view/graphics/time_scale_widget.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/grid_lines.h"
#include "view/graphics/qv_graphics_widget.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/view_mapping.h"
#include "view/graphics/timeline_palette.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

const QColor kRulerColour(0x25, 0x28, 0x2B);
const QColor kLoopHandleOnColour(0xFF, 0x97, 0x97);
const QColor kLoopDarkColour(0x5B, 0x5D, 0x60);
constexpr int kLoopStripHeight = 15;
constexpr int kTickMarkHeight = 14;
constexpr int kLabelOffset = 6;
// The least room between one bar number and the next.
constexpr double kLabelGap = 8.0;
constexpr int kLabelBaseline = 25;
constexpr int kLabelPointSize = 9;
constexpr double kHandleWidth = 12.0;
// A handle is grabbed within 2 px either side of the loop's edge, not over its whole drawn
// triangle.
constexpr double kHandleHitHalfWidth = 2.0;
constexpr double kHandleHitHeight = 30.0;

}  // namespace

TimeScaleWidget::TimeScaleWidget(ScaledXAxis* x_axis, QWidget* parent) : QWidget(parent), x_axis_(x_axis) {
    setFixedHeight(kHeight);
    // Moves must arrive without a button held, as the hover cursor and colours depend on them.
    setMouseTracking(true);
}

// The order decides where areas overlap: the handles reach 2 px into the loop bar and have to win
// there, and the start handle wins over the end handle. Before the first paint the rectangles are
// empty, so each position counts as the play position.
int TimeScaleWidget::HitTest(const QPointF& pos) const {
    if (start_handle_rect_.contains(pos)) {
        return kLoopStart;
    }
    if (end_handle_rect_.contains(pos)) {
        return kLoopEnd;
    }
    if (loop_bar_rect_.contains(pos)) {
        return kLoopBar;
    }
    return kPlayPosition;
}

// Only sets the cursor and the flag that PaintLoop picks its colours by; the callers ask for the
// repaint.
void TimeScaleWidget::UpdateHover(const QPointF& pos) {
    const int zone = HitTest(pos);
    if (zone == kLoopStart || zone == kLoopEnd) {
        setCursor(Qt::SizeHorCursor);
        is_hover_ = true;
    } else if (zone == kLoopBar) {
        setCursor(Qt::OpenHandCursor);
        is_hover_ = true;
    } else {
        unsetCursor();
        is_hover_ = false;
    }
}

void TimeScaleWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    if (work == nullptr) {
        return;
    }
    const QPointF pos = event->position();
    drag_mode_ = HitTest(pos);
    press_pos_ = pos;
    // DragLoop shifts the whole loop from these values, so the steps of a drag do not add up
    // rounding or lose distance.
    press_loop_start_ = work->loop_start();
    press_loop_end_ = work->loop_end();
    press_tick_ = x_axis_->ViewXToSnappedTick(pos.x());
    // During playback a plain press leaves the position alone; it moves with the drag or on
    // release.
    if (drag_mode_ == kPlayPosition && !Transport()->IsPlaying()) {
        Transport()->SetPlayPosition(x_axis_->ViewXToSeconds(pos.x()), false);
    }
}

// Needs a current work, which mouseMoveEvent has checked. The handles take the snapped tick
// itself, while the bar moves both ends by the distance from the press.
bool TimeScaleWidget::DragLoop(int tick) {
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    if (drag_mode_ == kLoopStart) {
        // With the loop's end at 3840 the start can go no further than 2880.
        if (tick > work->loop_end() - kMinLoopTicks) {
            return false;
        }
        work->set_loop_start(tick);
    } else if (drag_mode_ == kLoopEnd) {
        if (tick < work->loop_start() + kMinLoopTicks) {
            return false;
        }
        work->set_loop_end(tick);
    } else {
        // Pressed at 1920 and now at 2400, the shift is -480, and a loop of 960 to 2880 becomes
        // 1440 to 3360.
        const int shift = press_tick_ - tick;
        const int start = press_loop_start_ - shift;
        const int end = press_loop_end_ - shift;
        // Both ends have to fit inside the work, or neither moves; this keeps the loop's length.
        if (start >= 0 && end <= work->duration()) {
            work->set_loop_start(start);
            work->set_loop_end(end);
        }
    }
    return true;
}

void TimeScaleWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    // Small jitters stay a click. Once set, the flag holds until release, even if the pointer
    // comes back to where it was pressed.
    if (drag_mode_ != kIdle && (pos - press_pos_).manhattanLength() >= QApplication::startDragDistance()) {
        is_dragging_ = true;
    }
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    if (!is_dragging_ || work == nullptr) {
        UpdateHover(pos);
        update();
        return;
    }
    if (drag_mode_ == kPlayPosition) {
        setCursor(Qt::SizeHorCursor);
        // The play position follows the pointer without snapping to the grid, unlike the loop's
        // ends.
        Transport()->SetPlayPosition(x_axis_->ViewXToSeconds(pos.x()), false);
    } else if (!DragLoop(x_axis_->ViewXToSnappedTick(pos.x()))) {
        // A refused handle move leaves the loop as it was, so the transport is not notified.
        return;
    }
    Transport()->CheckLoopEnd();
    emit Transport()->StateChanged();
    update();
}

void TimeScaleWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (drag_mode_ == kPlayPosition) {
        Transport()->SetPlayPosition(x_axis_->ViewXToSeconds(pos.x()), false);
    } else if (drag_mode_ == kLoopBar && !is_dragging_) {
        // Released without a drag, the press was a click on the bar and switches looping.
        const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
        if (work != nullptr) {
            Transport()->SetLoop(!work->is_loop());
        }
    }
    // Reset before the repaint, because PaintLoop draws its guide lines for as long as a loop mode
    // is set.
    drag_mode_ = kIdle;
    is_dragging_ = false;
    UpdateHover(pos);
    update();
}

void TimeScaleWidget::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    if (angle.x() != 0 && angle.y() == 0) {
        emit x_axis_->OtherWidgetScrollChanged(event);
    }
    emit x_axis_->OtherWidgetScaleXChanged(angle.y(), event->position());
}

void TimeScaleWidget::leaveEvent(QEvent* event) {
    is_hover_ = false;
    QWidget::leaveEvent(event);
    update();
}

void TimeScaleWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), kRulerColour);
    painter.fillRect(QRect(QPoint(0, kLoopStripHeight), rect().bottomRight()), timeline_palette::kDeep);
    // The loop goes on top of the grid, since bar lines run the full height and would otherwise
    // cross its strip.
    PaintGrid(painter);
    PaintLoop(painter);
}

void TimeScaleWidget::PaintGrid(QPainter& painter) {
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    const QvGraphicsWidget* view = x_axis_->view();
    if (work == nullptr || view == nullptr) {
        return;
    }
    QFont font = painter.font();
    font.setPointSize(kLabelPointSize);
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const double unit = x_axis_->UnitPixels();
    // The visible ticks, from the widget's first pixel to its last, bound the lines asked for.
    const int left = static_cast<int>(MapViewXToScene(view, 0) / unit);
    const int right = static_cast<int>(MapViewXToScene(view, width() - 1) / unit);
    const int h = height();
    const QPen solid = timeline_palette::GridPen(false);
    const QPen dashed = timeline_palette::GridPen(true);
    const std::vector<GridLine> lines = GridLinesBetween(*work, x_axis_->IsTrackView(), unit, left, right);
    const QFontMetricsF metrics(painter.font());
    const long long stride = BarLabelStride(*work, lines, metrics);
    // Where the last label drawn leaves room for the next.
    double room_from = -std::numeric_limits<double>::infinity();
    for (const GridLine& line : lines) {
        const double x = MapSceneXToView(view, line.tick * unit);
        if (line.kind == GridLine::kBar) {
            painter.setPen(solid);
            painter.drawLine(QLineF(x, 0, x, h));
            // Bars count from 0 in the work and from 1 on the ruler.
            const QString label = QString::number(work->TickToBar(line.tick) + 1);
            const double label_x = static_cast<int>(x + kLabelOffset);
            // The stride spaces the labels evenly; the room check still drops one that would run
            // into the label before it.
            if (line.bar_line % stride == 0 && label_x >= room_from) {
                painter.setPen(timeline_palette::kLight);
                painter.drawText(QPointF(label_x, kLabelBaseline), label);
                room_from = label_x + metrics.horizontalAdvance(label) + kLabelGap;
            }
        } else {
            painter.setPen(line.kind == GridLine::kBeat ? solid : dashed);
            // Beat and cell marks stand on the lower edge, from y = 35 up to 21.
            painter.drawLine(QLineF(x, h, x, h - kTickMarkHeight));
        }
    }
}

long long TimeScaleWidget::BarLabelStride(const Work& work, const std::vector<GridLine>& lines,
                                          const QFontMetricsF& metrics) const {
    // Every n-th bar line, n the first of 1, 2, 4, 8, ... that leaves the widest
    // label shown room beside the next: the numbers a person counts along in.
    const QvGraphicsWidget* view = x_axis_->view();
    const double unit = x_axis_->UnitPixels();
    // Stays infinite when fewer than two bar lines are shown, which leaves the stride at 1.
    double closest = std::numeric_limits<double>::infinity();
    double widest = 0.0;
    const GridLine* previous = nullptr;
    for (const GridLine& line : lines) {
        if (line.kind != GridLine::kBar) {
            continue;
        }
        widest = std::max(widest, metrics.horizontalAdvance(QString::number(work.TickToBar(line.tick) + 1)));
        if (previous != nullptr && line.bar_line > previous->bar_line) {
            const double apart = (MapSceneXToView(view, line.tick * unit) - MapSceneXToView(view, previous->tick * unit)) /
                                 static_cast<double>(line.bar_line - previous->bar_line);
            closest = std::min(closest, apart);
        }
        previous = &line;
    }
    // A label's place is truncated to a whole pixel: a pixel more, so that the
    // room beside the last label holds at every bar line picked, not at most.
    const double needed = widest + kLabelGap + 1.0;
    long long stride = 1;
    while (std::isfinite(closest) && closest > 0.0 && stride * closest < needed) {
        stride *= 2;
    }
    return stride;
}

void TimeScaleWidget::PaintLoop(QPainter& painter) {
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    const QvGraphicsWidget* view = x_axis_->view();
    if (work == nullptr || view == nullptr) {
        return;
    }
    painter.setOpacity(1.0);
    painter.setPen(Qt::NoPen);
    const double unit = x_axis_->UnitPixels();
    const double sx = MapSceneXToView(view, work->loop_start() * unit);
    const double ex = MapSceneXToView(view, work->loop_end() * unit);
    const bool looping = work->is_loop();

    // Kept for HitTest, so the area that can be grabbed is the one last painted.
    loop_bar_rect_ = QRectF(sx, 0, ex - sx, kLoopStripHeight);
    painter.setBrush(looping ? timeline_palette::kAccent : (is_hover_ ? timeline_palette::kLight : kLoopDarkColour));
    painter.drawRect(loop_bar_rect_);

    // Hovering swaps the light and dark of bar and handles while looping is off; with looping on
    // it changes nothing.
    const QColor handle = looping ? kLoopHandleOnColour : (is_hover_ ? kLoopDarkColour : timeline_palette::kLight);
    painter.setBrush(handle);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = kLoopStripHeight / 2.0;
    // The triangles point into the loop: for edges at 100 and 300 their tips lie at 112 and 288.
    painter.drawPolygon(QPolygonF({QPointF(sx, 0), QPointF(sx, kLoopStripHeight), QPointF(sx + kHandleWidth, middle)}));
    painter.drawPolygon(QPolygonF({QPointF(ex, 0), QPointF(ex, kLoopStripHeight), QPointF(ex - kHandleWidth, middle)}));
    // A dragged edge gets a 2 px guide line down the whole ruler; dragging the bar shows both.
    if (drag_mode_ == kLoopStart || drag_mode_ == kLoopBar) {
        painter.drawRect(QRectF(sx - 1, 0, 2, height()));
    }
    if (drag_mode_ == kLoopEnd || drag_mode_ == kLoopBar) {
        painter.drawRect(QRectF(ex - 1, 0, 2, height()));
    }

    // For an edge at 100 this covers 98 to 102 and reaches down to 30, below the 15 px strip.
    start_handle_rect_ = QRectF(sx - kHandleHitHalfWidth, 0, 2 * kHandleHitHalfWidth, kHandleHitHeight);
    end_handle_rect_ = QRectF(ex - kHandleHitHalfWidth, 0, 2 * kHandleHitHalfWidth, kHandleHitHeight);
}

}  // namespace quorvel
