/*
 * Divides the row-height limits by the base row of 19 px, giving scale factors of about 0.42 to
 * 6.74, and flips the axis so that key 127 has its top at scene y 0.
 */
#include "view/graphics/piano_scale_y_axis.h"

namespace quorvel {

namespace {

constexpr double kPianoHighestRow = 128.0;
constexpr double kPianoLowestRow = 8.0;
constexpr int kKeyRows = 128;

}  // namespace

PianoScaleYAxis::PianoScaleYAxis(double scale_factor, QObject* parent) : BaseScale(kBase, scale_factor, parent) {}

double PianoScaleYAxis::MaxScale() const { return kPianoHighestRow / base(); }

double PianoScaleYAxis::MinScale() const { return kPianoLowestRow / base(); }

double PianoScaleYAxis::SceneYToPitch(double y) const { return kKeyRows - y / UnitPixels(); }

double PianoScaleYAxis::KeyTopSceneY(int key) const { return (kKeyRows - 1 - key) * UnitPixels(); }

}  // namespace quorvel
