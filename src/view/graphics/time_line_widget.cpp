/*
 * Paints the playhead and the start marker afresh from the transport's positions on each paint,
 * keeping no position of its own. Seconds become x through the time axis, and that view x is used
 * directly as widget x, so the widget's left edge has to line up with the viewport's.
 */
#include "view/graphics/time_line_widget.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/timeline_palette.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

constexpr double kHeadTop = 18.0;
constexpr double kHeadSize = 16.0;
constexpr double kHeadOpacity = 0.5;
constexpr double kStartMarkerTop = 30.0;

// The playhead: a rounded head in a 16 px box over a 1 px stem down to bottom.
QPainterPath PlayheadPath(double x, double bottom) {
    const double w = kHeadSize;
    const double h = kHeadSize;
    const double l = x - w / 2;
    const double r = x + w / 2;
    const double t = kHeadTop;
    const double b = kHeadTop + h;
    QPainterPath path;
    // The outline runs clockwise from the head's upper left. For x = 100 the head spans 92 to 108
    // across and 18 to 34 down, and the stem 99.5 to 100.5.
    path.moveTo(l, t + h / 4);
    path.quadTo(l, t, l + w / 3, t);
    path.lineTo(r - w / 3, t);
    path.quadTo(r, t, r, t + h / 4);
    path.lineTo(r, b - h / 2);
    path.cubicTo(r, b - h / 4, r - 3 * w / 8, b - 3 * h / 8, x + 0.5, b);
    path.lineTo(x + 0.5, bottom);
    path.lineTo(x - 0.5, bottom);
    path.lineTo(x - 0.5, b);
    path.cubicTo(l + 3 * w / 8, b - 3 * h / 8, l, b - h / 4, l, b - h / 2);
    path.lineTo(l, t + h / 4);
    path.closeSubpath();
    return path;
}

}  // namespace

TimeLineWidget::TimeLineWidget(ScaledXAxis* x_axis, QWidget* parent) : QWidget(parent), x_axis_(x_axis) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool TimeLineWidget::ShowsStartMarker() const {
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    const AudioControl* transport = Singleton<AudioControl>::Instance();
    // The absolute distance counts, so the marker also shows when the play position lies before
    // the start: 0.004 s hides it, 0.006 s shows it.
    return work != nullptr && work->is_last_play() &&
           std::abs(transport->play_pos() - transport->locate_pos()) > kStartMarkerSeconds;
}

void TimeLineWidget::paintEvent(QPaintEvent* /*event*/) {
    const AudioControl* transport = Singleton<AudioControl>::Instance();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(kHeadOpacity);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawPath(PlayheadPath(x_axis_->SecondsToViewX(transport->play_pos()), height()));
    if (ShowsStartMarker()) {
        const double x = x_axis_->SecondsToViewX(transport->locate_pos());
        QPen pen(timeline_palette::kAccent);
        // Dash lengths count in pen widths, here 5 px drawn and 3 px left out.
        pen.setDashPattern({5, 3});
        // The playhead's half opacity would otherwise carry over and fade the marker.
        painter.setOpacity(1.0);
        painter.setPen(pen);
        painter.drawLine(QLineF(x, kStartMarkerTop, x, height()));
    }
}

}  // namespace quorvel
