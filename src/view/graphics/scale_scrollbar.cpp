/*
 * Combines scrolling and zooming in one bar, used for the time axis when horizontal and for the
 * key axis when vertical. A press picks a mode from the region it hits and stores the starting
 * value or factor; moves work from that start, and the release runs the page and zoom buttons.
 * Zooms go through the context's axis and then put the view's former centre back. Geometry is
 * worked out along and across the bar, and Oriented turns it into widget coordinates.
 */
#include "view/graphics/scale_scrollbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/qv_graphics_widget.h"
#include "view/graphics/scale_scrollbar_context.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/view_mapping.h"
#include "view/graphics/timeline_palette.h"

namespace quorvel {

namespace {

const QColor kBandColour(0x28, 0x2C, 0x30);

// Offsets from the bar's end (N − …) of the regions after the scroll track.
constexpr int kPageForwardStart = 143;
constexpr int kPageForwardEnd = 125;
constexpr int kZoomOutStart = 122;
constexpr int kZoomOutEnd = 107;
constexpr int kZoomAreaStart = 104;
constexpr int kZoomAreaEnd = 19;
constexpr int kZoomInStart = 16;
constexpr int kKnobStart = 101;
constexpr int kGrooveStart = 98;
constexpr int kKnobTravel = 70;
constexpr int kKnobSize = 10;
// This one is measured from the bar's start, unlike the offsets above.
constexpr int kPageBackEnd = 19;
constexpr int kTrackGaps = 164;
constexpr int kButtonSize = 16;
constexpr double kZoomButtonShare = 10.0;

}  // namespace

ScaleScrollbar::ScaleScrollbar(ScaleScrollbarContext* context, QWidget* parent, Qt::Orientation orientation)
    : BaseScrollbar(parent, orientation), context_(context) {}

QSize ScaleScrollbar::sizeHint() const {
    return orientation() == Qt::Horizontal ? QSize(10, kThickness) : QSize(kThickness, 10);
}

QRect ScaleScrollbar::Oriented(int along, int across, int length, int thickness) const {
    return orientation() == Qt::Horizontal ? QRect(along, across, length, thickness)
                                           : QRect(across, along, thickness, length);
}

// A bar shorter than 164 px gives a negative length, so the code that uses it raises it to 0, or
// to 1 where it divides.
int ScaleScrollbar::TrackLength() const { return Length() - kTrackGaps; }

BaseScale* ScaleScrollbar::Axis() const {
    return orientation() == Qt::Horizontal ? static_cast<BaseScale*>(context_->TimeAxis())
                                           : static_cast<BaseScale*>(context_->KeyAxis());
}

// A negative minimum is raised to 0, so the slider's range starts at a factor of 0 or more.
double ScaleScrollbar::LeastZoom() const { return std::max(0.0, Axis()->MinScale()); }

double ScaleScrollbar::ZoomRange() const { return Axis()->MaxScale() - LeastZoom(); }

// The handle takes the page's share of the whole content: with a track of 400 px, a page of 100
// and a range of 300 it is 400 × 100 / 400 = 100 px long. A value 150 above the minimum then moves
// it (400 − 100) / 300 × 150 = 150 px. With no range it fills the track. The 64-bit product keeps
// large scroll ranges from overflowing.
QRect ScaleScrollbar::ScrollHandleRect() const {
    const long long track = std::max(0, TrackLength());
    const long long range = static_cast<long long>(maximum()) - minimum();
    const long long shown = range + pageStep();
    const int handle = static_cast<int>(shown > 0 ? track * pageStep() / shown : track);
    double position = 0.0;
    if (value() != minimum() && range > 0) {
        position = static_cast<double>(track - handle) / range * (static_cast<double>(value()) - minimum());
    }
    return Oriented(static_cast<int>(position + kTrackStart), 4, handle, 8);
}

// Halfway through the zoom range the share is 0.5, which puts the knob 35 px along its travel, at
// N − 101 + 35 = N − 66. An empty range leaves it at the start.
QRect ScaleScrollbar::ZoomKnobRect() const {
    const double range = ZoomRange();
    const double share = range > 0.0 ? (Axis()->scale_factor() - LeastZoom()) / range : 0.0;
    return Oriented(Length() - kKnobStart + static_cast<int>(kKnobTravel * share), 3, kKnobSize, kKnobSize);
}

// Returns a whole tick for the time axis and a fractional pitch for the key axis. Both depend on
// the current zoom, so this must be read before the factor changes and handed to RestoreCentre
// afterwards.
double ScaleScrollbar::CentreAnchor() const {
    const QvGraphicsWidget* view = context_->ScrollView();
    const QPointF centre = view->viewport()->rect().center();
    if (orientation() == Qt::Horizontal) {
        return static_cast<int>(MapViewXToScene(view, centre.x()) / context_->TimeAxis()->UnitPixels());
    }
    return context_->KeyAxis()->SceneYToPitch(MapViewYToScene(view, centre.y()));
}

void ScaleScrollbar::RestoreCentre(double anchor) {
    QvGraphicsWidget* view = context_->ScrollView();
    const QPoint centre = view->viewport()->rect().center();
    if (orientation() == Qt::Horizontal) {
        view->ScrollTickToViewX(static_cast<int>(anchor), centre.x());
    } else {
        context_->AlignPitchToY(anchor, centre.y());
    }
}

void ScaleScrollbar::RefreshTimeLine() { context_->ScrollView()->RefreshTimeLine(); }

void ScaleScrollbar::SetFactorAroundCentre(double factor) {
    const double anchor = CentreAnchor();
    Axis()->set_scale_factor(factor);
    RestoreCentre(anchor);
}

void ScaleScrollbar::mousePressEvent(QMouseEvent* event) {
    press_pos_ = event->position();
    const int along = AlongBar(event->position());
    const int length = Length();
    // The order of the tests matters: the handle lies on the track and the knob in the zoom area,
    // and a press on either must start a drag without a jump.
    if (ScrollHandleRect().contains(event->position().toPoint())) {
        press_mode_ = kScrolling;
        press_value_ = value();
    } else if (along >= kTrackStart && along <= length - kTrackEndGap) {
        press_mode_ = kScrolling;
        const long long range = static_cast<long long>(maximum()) - minimum();
        const int track = std::max(1, TrackLength());
        // A press on the track jumps in proportion: halfway along it, a range of 300 gives the
        // minimum plus 150. The drag then goes on from the value read back, which setValue has
        // kept within the range.
        setValue(minimum() + static_cast<int>(range * (along - kTrackStart) / track));
        press_value_ = value();
    } else if (ZoomKnobRect().contains(event->position().toPoint())) {
        press_mode_ = kZooming;
        press_factor_ = Axis()->scale_factor();
    } else if (along >= length - kZoomAreaStart && along <= length - kZoomAreaEnd) {
        // The share counts from the groove's start, so a press in the few pixels before it gives a
        // share slightly below 0. The factor is read back afterwards so that a drag starts from
        // what the axis holds.
        const double share = (AlongBarF(event->position()) - (length - kGrooveStart)) / kZoomTravel;
        SetFactorAroundCentre(ZoomRange() * share + LeastZoom());
        RefreshTimeLine();
        press_factor_ = Axis()->scale_factor();
        press_mode_ = kZooming;
    } else {
        // Nothing happens yet for the buttons; this mode tells the release to look for one.
        press_mode_ = kNothing;
    }
    event->accept();
    update();
}

void ScaleScrollbar::mouseMoveEvent(QMouseEvent* event) {
    // Movement is measured from the press, not from the last event, so rounding does not add up
    // and going back to the press point restores the starting value.
    const double moved = AlongBarF(event->position()) - AlongBarF(press_pos_);
    if (press_mode_ == kZooming) {
        SetFactorAroundCentre(ZoomRange() * moved / kZoomTravel + press_factor_);
    } else if (press_mode_ == kScrolling) {
        const double range = static_cast<double>(maximum()) - minimum();
        setValue(press_value_ + static_cast<int>(range * moved / std::max(1, TrackLength())));
    } else {
        return;
    }
    RefreshTimeLine();
    event->accept();
    update();
}

void ScaleScrollbar::mouseReleaseEvent(QMouseEvent* event) {
    // The place of the release, not of the press, decides which button acts. A zoom button changes
    // the factor by a tenth of the range.
    if (press_mode_ == kNothing) {
        const int along = AlongBar(event->position());
        const int length = Length();
        double factor = Axis()->scale_factor();
        if (along >= length - kZoomOutStart && along <= length - kZoomOutEnd) {
            factor -= ZoomRange() / kZoomButtonShare;
        } else if (along >= length - kZoomInStart && along <= length - 1) {
            factor += ZoomRange() / kZoomButtonShare;
        }
        const double anchor = CentreAnchor();
        Axis()->set_scale_factor(factor);
        RefreshTimeLine();
        RestoreCentre(anchor);
        // Paging comes after RestoreCentre, which scrolls the view to the old centre and could
        // otherwise undo the page step.
        if (along >= 0 && along <= kPageBackEnd) {
            setValue(value() - pageStep());
        } else if (along >= length - kPageForwardStart && along <= length - kPageForwardEnd) {
            setValue(value() + pageStep());
        }
    }
    press_mode_ = kIdle;
    event->accept();
    update();
}

void ScaleScrollbar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int n = Length();

    painter.setBrush(kBandColour);
    // This band runs under both page arrows and the scroll track; the next one lies under the zoom
    // slider.
    painter.drawRoundedRect(Oriented(0, 0, n - kPageForwardEnd, kThickness), 4, 4);
    painter.drawRoundedRect(Oriented(n - kZoomAreaStart, 0, kZoomAreaStart - kZoomAreaEnd + 1, kThickness), 4, 4);
    painter.drawRoundedRect(Oriented(n - kZoomOutStart, 0, kButtonSize, kButtonSize), 4, 4);
    painter.drawRoundedRect(Oriented(n - kZoomInStart, 0, kButtonSize, kButtonSize), 4, 4);

    painter.setBrush(timeline_palette::kDeep);
    painter.drawRoundedRect(Oriented(n - kGrooveStart, 6, kZoomTravel, 4), 2, 2);

    // Points are given along and across the bar.
    const auto point = [this](double along, double across) {
        return orientation() == Qt::Horizontal ? QPointF(along, across) : QPointF(across, along);
    };
    painter.setBrush(timeline_palette::kHandleActive);
    // The two triangles point outwards, and the three small bars after them form the minus and the
    // plus. The plus has both strokes centred on N − 8, the middle of its 16 px button.
    painter.drawPolygon(QPolygonF({point(6, 8), point(11, 13), point(11, 3)}));
    painter.drawPolygon(QPolygonF({point(n - 130, 8), point(n - 135, 3), point(n - 135, 13)}));
    painter.drawRoundedRect(Oriented(n - 118, 7, 8, 2), 1, 1);
    painter.drawRoundedRect(Oriented(n - 12, 7, 8, 2), 1, 1);
    painter.drawRoundedRect(Oriented(n - 9, 4, 2, 8), 1, 1);

    // The colours follow press_mode_, which is why press and release both ask for a repaint.
    painter.setBrush(press_mode_ == kScrolling ? timeline_palette::kHandleActive : timeline_palette::kHandle);
    painter.drawRoundedRect(ScrollHandleRect(), 4, 4);
    painter.setBrush(press_mode_ == kZooming ? timeline_palette::kHandleActive : timeline_palette::kHandle);
    painter.drawEllipse(ZoomKnobRect());
}

}  // namespace quorvel
