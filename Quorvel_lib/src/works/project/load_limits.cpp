#include "works/project/load_limits.h"

namespace quorvel {

bool LoadLimits::IsTimeSignature(qint64 bar, qint64 numerator, qint64 denominator) {
    const bool denominator_ok = denominator == 1 || denominator == 2 || denominator == 4 ||
                                denominator == 8 || denominator == 16;
    return denominator_ok && numerator >= 1 && numerator <= 32 && bar >= 0 && bar <= kMaxBar;
}

bool LoadLimits::TakePattern(qint64 real_dur) {
    if (real_dur < 0 || real_dur > kMaxPatternTicks) {
        return false;
    }
    curve_ticks_ += real_dur + 1;
    return curve_ticks_ <= kMaxLoadCurveTicks;
}

}  // namespace quorvel
