/*
 * Draws a scroll handle and turns pointer input into new slider values or zoom requests. The
 * handle's geometry is worked out afresh from range, value and page step, so painting and hit
 * tests agree. A press keeps the zone found under the pointer and the starting state, and later
 * moves are measured from there. Dragging the body sets the value; dragging a grip only emits a
 * ratio and leaves the zooming to whoever listens.
 */
#include "view/graphics/base_scrollbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "view/graphics/timeline_palette.h"

namespace quorvel {

namespace {

constexpr int kGripPixels = 4;
constexpr int kGripLineInset = 4;
constexpr int kGripLinesMinExtra = 9;

}  // namespace

BaseScrollbar::BaseScrollbar(QWidget* parent, Qt::Orientation orientation) : QAbstractSlider(parent) {
    setOrientation(orientation);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    if (orientation == Qt::Horizontal) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

QSize BaseScrollbar::sizeHint() const { return orientation() == Qt::Horizontal ? QSize(10, 8) : QSize(8, 50); }

int BaseScrollbar::Length() const { return orientation() == Qt::Horizontal ? width() : height(); }

int BaseScrollbar::Thickness() const { return orientation() == Qt::Horizontal ? height() : width(); }

int BaseScrollbar::AlongBar(const QPointF& pos) const {
    return static_cast<int>(orientation() == Qt::Horizontal ? pos.x() : pos.y());
}

double BaseScrollbar::AlongBarF(const QPointF& pos) const {
    return orientation() == Qt::Horizontal ? pos.x() : pos.y();
}

// The handle takes the page's share of range plus page: range 0 to 300, page 100 and a 200 px bar
// give 100 * 200 / 400 = 50 px. It is never shorter than the bar is thick, so it can still be
// grabbed in a huge range.
double BaseScrollbar::HandleLength() const {
    const double range = static_cast<double>(maximum()) - minimum();
    const double shown = range + pageStep();
    // Nothing to scroll and no page: the handle fills the bar.
    const double length = shown > 0.0 ? pageStep() * Length() / shown : Length();
    return std::max<double>(Thickness(), length);
}

// Divides the free track, not the whole bar, by the range, so the handle ends flush at the
// maximum: (200 - 50) / 300 = 0.5 px per value. With no range the result is 0, which Drag checks
// for before dividing.
double BaseScrollbar::PixelsPerValue() const {
    const double range = static_cast<double>(maximum()) - minimum();
    return range > 0.0 ? (Length() - HandleLength()) / range : 0.0;
}

int BaseScrollbar::HandlePosition() const {
    if (value() == minimum()) {
        return 0;
    }
    return static_cast<int>(PixelsPerValue() * (static_cast<double>(value()) - minimum()));
}

QRect BaseScrollbar::HandleRect() const {
    const int position = HandlePosition();
    const int length = static_cast<int>(HandleLength());
    const int thickness = Thickness();
    if (orientation() == Qt::Horizontal) {
        return QRect(QPoint(position, 0), QPoint(position + length - 1, thickness - 1));
    }
    return QRect(QPoint(0, position), QPoint(thickness - 1, position + length - 1));
}

void BaseScrollbar::UpdateHover(const QPointF& pos) {
    const QRect handle = HandleRect();
    if (!handle.contains(pos.toPoint())) {
        setCursor(Qt::ArrowCursor);
        is_grip_cursor_ = false;
        hover_zone_ = kOutside;
    } else if (!zoom_grips_) {
        setCursor(Qt::ArrowCursor);
        is_grip_cursor_ = false;
        hover_zone_ = kBody;
    } else {
        const double length = HandleLength();
        const int grip = length > 2 * kGripPixels ? kGripPixels : static_cast<int>(length / 2);
        // A bar 8 px thick gives zones of (8 + 4) / 2 = 6 px: on a handle from 0 to 49 the start
        // grip takes 0 to 5 and the end grip 44 to 49.
        const int zone = (Thickness() + grip) / 2;
        const int along = AlongBar(pos);
        const int start = orientation() == Qt::Horizontal ? handle.left() : handle.top();
        const int end = orientation() == Qt::Horizontal ? handle.right() : handle.bottom();
        if (along < start + zone) {
            setCursor(Qt::SizeHorCursor);
            is_grip_cursor_ = true;
            hover_zone_ = kStartGrip;
            // Sent at each hover move over the grip and again at the press, so a listener must
            // bear repeated begins, some with no end after them.
            emit userAskChangeScaleBegin(1);
        } else if (along > end - zone) {
            setCursor(Qt::SizeHorCursor);
            is_grip_cursor_ = true;
            hover_zone_ = kEndGrip;
            emit userAskChangeScaleBegin(0);
        } else {
            setCursor(Qt::ArrowCursor);
            is_grip_cursor_ = false;
            hover_zone_ = kBody;
        }
    }
    update();
}

void BaseScrollbar::mousePressEvent(QMouseEvent* event) {
    // A tap with no move before it (a touch screen) finds the zone here.
    UpdateHover(event->position());
    if (hover_zone_ == kOutside) {
        event->ignore();
        return;
    }
    is_dragging_ = true;
    press_pos_ = event->position().toPoint();
    press_value_ = value();
    press_page_step_ = pageStep();
    press_handle_length_ = HandleLength();
    event->accept();
}

void BaseScrollbar::Drag(const QPointF& pos) {
    const double offset = AlongBarF(pos) - AlongBar(press_pos_);
    if (hover_zone_ == kBody) {
        emit valueChangedByUser();
        const double per_value = PixelsPerValue();
        if (per_value > 0.0) {
            // Counting from the press keeps rounding from adding up: 30 px at 0.5 px per value is
            // 60 values. The clamp keeps the cast within int; setValue then bounds the result to
            // the range.
            setValue(static_cast<int>(std::clamp(press_value_ + offset / per_value, -2.0e9, 2.0e9)));
        }
        return;
    }
    // Pulling either end outwards lengthens the handle: from 50 px, moving 10 px right gives 60 /
    // 50 = 1.2 at the end grip but 40 / 50 = 0.8 at the start grip. The ratio refers to the length
    // at the press, not at the last move.
    const double length = hover_zone_ == kEndGrip ? press_handle_length_ + offset : press_handle_length_ - offset;
    if (length > Thickness() && press_handle_length_ > 0.0) {
        emit userAskChangeScale(length / press_handle_length_);
    }
}

void BaseScrollbar::mouseMoveEvent(QMouseEvent* event) {
    // No new hover test during a drag: the pointer may slip off the handle and must keep its zone.
    if (!is_dragging_) {
        UpdateHover(event->position());
        return;
    }
    Drag(event->position());
    event->accept();
    update();
}

void BaseScrollbar::mouseReleaseEvent(QMouseEvent* event) {
    // Must come before is_dragging_ is cleared, as IsGripDragging reads it.
    if (IsGripDragging()) {
        emit userAskChangeScaleEnd();
    }
    is_dragging_ = false;
    event->accept();
    update();
}

void BaseScrollbar::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    // A mostly vertical turn with some sideways part, such as (30, 120), is left to the parent;
    // (0, 120) still scrolls the bar.
    if (orientation() == Qt::Horizontal && angle.x() != 0 && std::abs(angle.x()) <= std::abs(angle.y())) {
        event->ignore();
        return;
    }
    // The slider's own handling counts up for a positive angle; a native scroll bar
    // moves forward when the wheel turns down.
    QWheelEvent flipped(event->position(), event->globalPosition(), event->pixelDelta(), -angle, event->buttons(),
                        event->modifiers(), event->phase(), event->inverted(), event->source(), event->pointingDevice());
    QAbstractSlider::wheelEvent(&flipped);
    // Qt judges by the original event whether to pass the wheel on, so the copy's answer goes back
    // to it.
    event->setAccepted(flipped.isAccepted());
}

void BaseScrollbar::leaveEvent(QEvent* event) {
    hover_zone_ = kOutside;
    QAbstractSlider::leaveEvent(event);
    update();
}

void BaseScrollbar::resizeEvent(QResizeEvent* event) {
    QAbstractSlider::resizeEvent(event);
    update();
}

void BaseScrollbar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRect handle = HandleRect();
    const int radius = Thickness() / 2;
    painter.setBrush(timeline_palette::kHandle);
    painter.drawRoundedRect(handle, radius, radius);
    if (!zoom_grips_) {
        return;
    }
    QColor outline(Qt::white);
    outline.setAlphaF(0.2f);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(handle, radius, radius);
    const int length = static_cast<int>(HandleLength());
    // At 8 px thick the inset is 8, so an 18 px handle gets its lines at 8 and 9; on a shorter one
    // they would meet or cross.
    if (length > Thickness() + kGripLinesMinExtra) {
        const int inset = Thickness() / 2 + kGripLineInset;
        if (orientation() == Qt::Horizontal) {
            painter.drawLine(handle.left() + inset, handle.top(), handle.left() + inset, handle.bottom());
            painter.drawLine(handle.right() - inset, handle.top(), handle.right() - inset, handle.bottom());
        } else {
            painter.drawLine(handle.left(), handle.top() + inset, handle.right(), handle.top() + inset);
            painter.drawLine(handle.left(), handle.bottom() - inset, handle.right(), handle.bottom() - inset);
        }
    }
}

}  // namespace quorvel
