/*
 * Converts positions on the time axis in steps: view x to scene x through the view's transform,
 * scene x to a whole tick by dividing out base and factor, tick to seconds through the current
 * work. The work is fetched anew on each call, so results follow a change of work, and without one
 * the conversions fall back to a plain value. The conversions from x to tick meet in SceneXToTick,
 * which truncates before any snapping to the grid.
 */
#include "view/graphics/scaled_x_axis.h"

#include <QGraphicsView>

#include <algorithm>
#include <limits>

#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/graphics/grid_lines.h"
#include "view/graphics/keyboard_state.h"
#include "view/graphics/qv_graphics_widget.h"
#include "view/graphics/view_mapping.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

constexpr double kTrackViewMaxScale = 3000.0;
constexpr double kPianoRollMaxScale = 30.0;

// Truncation toward zero that saturates instead of overflowing far off the song.
int TruncateToTick(double ticks) {
    // The negated test also catches NaN, for which the cast below would be undefined.
    if (!(ticks > static_cast<double>(std::numeric_limits<int>::min()))) {
        return std::numeric_limits<int>::min();
    }
    if (!(ticks < static_cast<double>(std::numeric_limits<int>::max()))) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(ticks);
}

}  // namespace

ScaledXAxis::ScaledXAxis(QvGraphicsWidget* view) : BaseScale(kBase, 1.0, view), view_(view) {}

std::shared_ptr<Work> ScaledXAxis::CurrentWork() { return Singleton<UserWorkCenter>::Instance()->CurrentWork(); }

bool ScaledXAxis::IsTrackView() const { return view_ != nullptr && view_->IsTrackView(); }

double ScaledXAxis::MaxScale() const { return IsTrackView() ? kTrackViewMaxScale : kPianoRollMaxScale; }

double ScaledXAxis::MinScale() const {
    const std::shared_ptr<Work> work = CurrentWork();
    if (work == nullptr || work->duration() <= 0 || view_ == nullptr) {
        // Without a length to fit there is no lower limit, and the negative factor stands for
        // that.
        return -1.0;
    }
    // A viewport 960 px wide and a work of 19200 ticks give 960 / 0.1 / 19200 = 0.5.
    return view_->viewport()->rect().width() / base() / work->duration();
}

int ScaledXAxis::SceneXToTick(double x) const { return TruncateToTick(x / base() / scale_factor()); }

double ScaledXAxis::SecondsToSceneX(double seconds) const {
    const std::shared_ptr<Work> work = CurrentWork();
    return work != nullptr ? work->TimeToTick(seconds) * UnitPixels() : 0.0;
}

double ScaledXAxis::SecondsToViewX(double seconds) const {
    return MapSceneXToView(view_, SecondsToSceneX(seconds));
}

// The time is that of the truncated tick, so positions within one tick give the same seconds.
double ScaledXAxis::SceneXToSeconds(double x) const {
    const std::shared_ptr<Work> work = CurrentWork();
    return work != nullptr ? work->TickToTime(SceneXToTick(x)) : 0.0;
}

double ScaledXAxis::ViewXToSeconds(double x) const { return SceneXToSeconds(MapViewXToScene(view_, x)); }

int ScaledXAxis::PixelToTick(double x) const { return SnapTick(SceneXToTick(x), false); }

int ScaledXAxis::ViewXToSnappedTick(double x) const { return PixelToTick(MapViewXToScene(view_, x)); }

int ScaledXAxis::SnapTick(int tick, bool force) const {
    const std::shared_ptr<Work> work = CurrentWork();
    if (work == nullptr || (!force && (IsControlHeld() || !work->is_open_adsorb()))) {
        return tick;
    }
    const int bar_start = work->BarToTick(work->TickToBar(tick));
    // At least 1, since the remainder below would otherwise divide by zero for an empty cell.
    const int cell = std::max(1, GridCellTicks(*work, work->GetBeatAtTick(tick), IsTrackView()));
    // With the bar starting at 1920 and cells of 120, tick 2100 lies 60 into its cell and goes
    // back to 2040.
    return tick - (tick - bar_start) % cell;
}

int ScaledXAxis::DefaultNoteLength(int tick) const {
    const std::shared_ptr<Work> work = CurrentWork();
    if (work == nullptr) {
        return Work::BeatUnitTicks(std::shared_ptr<Beat>());
    }
    return GridCellTicks(*work, work->GetBeatAtTick(tick), IsTrackView());
}

// Needs a view, and gives a whole pixel where SecondsToViewX keeps the fraction.
int ScaledXAxis::TickToViewX(int tick) const { return view_->mapFromScene(QPointF(tick * UnitPixels(), 0.0)).x(); }

int ScaledXAxis::ViewXToTick(int x) const { return SceneXToTick(view_->mapToScene(QPoint(x, 0)).x()); }

}  // namespace quorvel
