/*
 * Turns the track rows' height limits into zoom factors of the base height: 76 / 76 = 1 at least,
 * 160 / 76, about 2.1, at most.
 */
#include "view/graphics/track_scale_y_axis.h"

namespace quorvel {

namespace {

constexpr double kTrackHighestRow = 160.0;
constexpr double kTrackLowestRow = 76.0;

}  // namespace

TrackScaleYAxis::TrackScaleYAxis(double scale_factor, QObject* parent) : BaseScale(kBase, scale_factor, parent) {}

double TrackScaleYAxis::MaxScale() const { return kTrackHighestRow / base(); }

double TrackScaleYAxis::MinScale() const { return kTrackLowestRow / base(); }

}  // namespace quorvel
