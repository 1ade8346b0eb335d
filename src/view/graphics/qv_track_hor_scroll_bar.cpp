/*
 * Paints a small picture of the work's patterns, cut to the scroll handle, and then the handle
 * itself over it. PaintPatterns maps ticks to the bar's width and gives the tracks their rows;
 * paintEvent adds the translucent window and the two grips.
 */
#include "view/graphics/qv_track_hor_scroll_bar.h"

#include <QPainter>

#include <algorithm>

#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/timeline_palette.h"
#include "works/bean/pattern_track.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

constexpr int kInset = 3;
constexpr double kWindowAlpha = 0.12;
constexpr double kMarksHeight = 27.0;
constexpr double kFirstTrackTop = 2.0;
constexpr double kTrackSpacing = 9.0;
constexpr double kMarkMaxHeight = 10.0;
constexpr double kMarksTotalHeight = 18.0;

}  // namespace

QvTrackHorScrollBar::QvTrackHorScrollBar(QWidget* parent) : BaseScrollbar(parent, Qt::Horizontal) {
    EnableZoomGrips();
}

QSize QvTrackHorScrollBar::sizeHint() const { return QSize(10, 30); }

void QvTrackHorScrollBar::PaintPatterns(QPainter& painter, const QRect& handle) {
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    // An empty work stops here, which also keeps the divisions by duration and count below from
    // meeting zero.
    if (work == nullptr || work->duration() <= 0 || work->track_count() == 0) {
        return;
    }
    const double duration = work->duration();
    const double span = width() - 2 * kInset;
    // Marks keep their place on the whole bar and are cut to the handle, so moving the handle
    // uncovers other patterns instead of shifting them.
    const double clip_left = handle.left() + kInset;
    const double clip_right = handle.left() + handle.width() - kInset;
    const int count = work->track_count();
    // One track gets the full 10 px, three get 18 / 3 = 6 px, and from 18 tracks on the height
    // stays at 1 px.
    const double mark_height = std::max(1.0, std::min(kMarkMaxHeight, kMarksTotalHeight / count));
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < count; ++i) {
        const auto* track = dynamic_cast<const PatternTrack*>(work->GetTrack(i).get());
        if (track == nullptr || track->IsEmpty()) {
            continue;
        }
        const QColor colour(track->color());
        // With three tracks the rows start at 2, 9 + 3 = 12 and 18 + 3 = 21, so the last 6 px mark
        // ends at 27. A skipped track still keeps its row, as i counts it too.
        const double y = kMarksHeight * i / count + (i == 0 ? kFirstTrackTop : kTrackSpacing / count);
        for (const std::shared_ptr<Pattern>& pattern : track->patterns()) {
            const double left = pattern->PlayStartTick() / duration * span + kInset;
            const double right = left + pattern->play_dur() / duration * span;
            const double shown_left = std::max(left, clip_left);
            const double shown_right = std::min(right, clip_right);
            if (shown_right <= shown_left) {
                continue;
            }
            painter.fillRect(QRectF(shown_left, y, shown_right - shown_left, mark_height), colour);
        }
    }
}

void QvTrackHorScrollBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect handle = HandleRect();
    // The patterns go first so that the window tints them. PaintPatterns also turns antialiasing
    // off, so it is turned on again after it.
    PaintPatterns(painter, handle);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QBrush(timeline_palette::kHandle), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    QColor window(Qt::white);
    window.setAlphaF(kWindowAlpha);
    painter.setBrush(window);
    painter.drawRoundedRect(QRectF(QPointF(handle.left() + kInset, handle.top()),
                                   QPointF(handle.right() - kInset, handle.bottom())),
                            2, 2);

    painter.setPen(Qt::NoPen);
    painter.setBrush(timeline_palette::kHandle);
    painter.drawRoundedRect(QRectF(QPointF(handle.left(), handle.top() + 4), QPointF(handle.left() + 5, handle.top() + 25)),
                            2, 2);
    painter.drawRoundedRect(
        QRectF(QPointF(handle.right() - 5, handle.top() + 4), QPointF(handle.right(), handle.top() + 25)), 2, 2);
}

}  // namespace quorvel
