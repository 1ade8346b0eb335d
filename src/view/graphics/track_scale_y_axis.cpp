#include "view/graphics/track_scale_y_axis.h"

namespace quorvel {

namespace {

constexpr double kHighestRow = 160.0;
constexpr double kLowestRow = 76.0;

}  // namespace

TrackScaleYAxis::TrackScaleYAxis(double scale_factor, QObject* parent) : BaseScale(kBase, scale_factor, parent) {}

double TrackScaleYAxis::MaxScale() const { return kHighestRow / base(); }

double TrackScaleYAxis::MinScale() const { return kLowestRow / base(); }

}  // namespace quorvel
