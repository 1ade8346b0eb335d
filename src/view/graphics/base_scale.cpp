#include "view/graphics/base_scale.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

BaseScale::BaseScale(double base, double scale_factor, QObject* parent)
    : QObject(parent), base_(base), scale_factor_(scale_factor) {}

double BaseScale::MaxScale() const { return -1.0; }

double BaseScale::MinScale() const { return -1.0; }

void BaseScale::set_scale_factor(double scale_factor) {
    const double upper = MaxScale();
    if (upper > 0.0) {
        scale_factor = std::min(scale_factor, upper);
    }
    const double lower = MinScale();
    if (lower > 0.0) {
        scale_factor = std::max(scale_factor, lower);
    }
    // A factor of 0, below 0 or not a number would turn every pixel-to-tick
    // division into garbage; an axis without a lower limit keeps its factor then.
    if (std::isfinite(scale_factor) && scale_factor > 0.0) {
        scale_factor_ = scale_factor;
    }
    emit ScaleChanged();
}

}  // namespace quorvel
