/*
 * Samples a pattern's volume curve at even time steps, turning the edited tick range into seconds
 * and each step's time back into a tick.
 */
#include "view/edit/audio/volume_curve_update.h"

#include <glog/logging.h>

#include <algorithm>

#include "works/bean/curve_container.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {
constexpr double kStepSeconds = 0.01;
}  // namespace

VolumeCurveUpdate VolumeCurveUpdate::ForRange(const Work& work, const SingPattern& pattern, int start_index,
                                              int count) {
    VolumeCurveUpdate update;
    const int content_start = pattern.real_pos();
    const double t0 = work.TickToTime(content_start + start_index);
    const double t1 = work.TickToTime(content_start + start_index + count);
    LOG(INFO) << "start time " << t0 << ", end time " << t1;
    const QList<float>* curve = pattern.GetCurve(CurveContainer::kVolumeCurve);
    // No curve leaves index 0 and no gains, wherever the range starts.
    if (curve == nullptr || curve->isEmpty()) {
        return update;
    }
    const int last = static_cast<int>(curve->size()) - 1;
    // Steps are counted rather than summed, so a long range does not drift.
    for (int step = 0;; ++step) {
        const double t = t0 + step * kStepSeconds;
        // The end is left out: a range from 0 to 0.025 s gives gains at 0, 0.01 and 0.02.
        if (t >= t1) {
            break;
        }
        // Steps past the last point repeat its value.
        const int at = std::clamp(work.TimeToTick(t) - content_start, 0, last);
        update.gains.push_back(GainOf(curve->at(at)));
    }
    // The 100 is 1 / kStepSeconds, so the two must change together.
    update.index = static_cast<int>((t0 - work.TickToTime(content_start)) * 100.0);
    return update;
}

}  // namespace quorvel
