/*
 * Turns a wave request's arrays, which may differ in length, into three curves of equal length,
 * filling gaps so that readers can index each by frame without further checks.
 */
#include "frame_curves.h"

#include <algorithm>
#include <cmath>

namespace quorvel::standin {

namespace {

constexpr double kDefaultEnergy = 0.6;
constexpr double kDefaultBreath = 0.05;

// A value of 1.7 becomes 1, but NaN or an index past the end gives the default instead.
template <typename Values>
double Within01(const Values& values, int i, double missing) {
    if (i >= values.size() || !std::isfinite(values.Get(i))) {
        return missing;
    }
    return std::clamp(static_cast<double>(values.Get(i)), 0.0, 1.0);
}

}  // namespace

int FrameCurves::FrameCount(const QV::Singing::SingingParameter& param) {
    return std::max(param.framecount(), std::max(param.orif0_size(), param.logf0_size()));
}

FrameCurves FrameCurves::Read(const QV::Singing::SingingParameter& param) {
    FrameCurves curves;
    curves.frames = std::max(0, FrameCount(param));
    curves.hz.assign(curves.frames, 0.0);
    curves.energy.assign(curves.frames, 0.0);
    curves.breath.assign(curves.frames, 0.0);
    for (int i = 0; i < curves.frames; ++i) {
        double hz = 0;
        // The plain pitch wins wherever it has an entry, even a zero; the logarithmic one serves
        // only frames beyond its end, 6.087 giving about 440 Hz.
        if (i < param.orif0_size()) {
            hz = param.orif0(i);
        } else if (i < param.logf0_size() && std::isfinite(param.logf0(i))) {
            hz = std::exp(param.logf0(i));
        }
        curves.hz[i] = (std::isfinite(hz) && hz >= kLowestHz) ? hz : 0.0;
        curves.energy[i] = Within01(param.energyvalue(), i, kDefaultEnergy);
        curves.breath[i] = Within01(param.apvalue(), i, kDefaultBreath);
    }
    return curves;
}

}  // namespace quorvel::standin
