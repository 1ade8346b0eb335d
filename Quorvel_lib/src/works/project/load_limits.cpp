#include "works/project/load_limits.h"

#include "util/constants.h"

#include <algorithm>

namespace quorvel {

bool LoadLimits::IsTimeSignature(qint64 bar, qint64 numerator, qint64 denominator) {
    const int clamped_denominator = static_cast<int>(std::clamp<qint64>(denominator, 0, 64));
    return beat_denominators.contains(clamped_denominator) && numerator >= 1 && numerator <= 32 && bar >= 0 &&
           bar <= kMaxBar;
}

bool LoadLimits::TakePattern(qint64 real_dur) {
    if (real_dur < 0 || real_dur > kMaxPatternTicks) {
        return false;
    }
    curve_ticks_ += real_dur + 1;
    return curve_ticks_ <= kMaxLoadCurveTicks;
}

}  // namespace quorvel
