#pragma once

#include <QtGlobal>

namespace quorvel {

// Bounds on what a project or score may ask the loader to build. They lie far
// beyond any real song, and keep hostile files from overflowing tick arithmetic
// or allocating unbounded curves (each singing tick costs three floats).
class LoadLimits {
public:
    // Any tick position or length: 2^28 ticks, about 77 hours at 120 bpm.
    static constexpr qint64 kMaxTicks = qint64(1) << 28;
    // A singing pattern's content length (2^22 ticks, 73 minutes at 120 bpm) and
    // the sum over one load.
    static constexpr qint64 kMaxPatternTicks = qint64(1) << 22;
    static constexpr qint64 kMaxLoadCurveTicks = qint64(1) << 24;
    // Bar indices of time signatures and keys.
    static constexpr qint64 kMaxBar = qint64(1) << 14;
    static constexpr float kMinBpm = 30.0f;
    static constexpr float kMaxBpm = 400.0f;

    static bool IsTick(qint64 tick) { return tick >= -kMaxTicks && tick <= kMaxTicks; }
    static bool IsLength(qint64 ticks) { return ticks >= 0 && ticks <= kMaxTicks; }
    static bool IsBpm(float bpm) { return bpm >= kMinBpm && bpm <= kMaxBpm; }
    // Numerators 1..32 and the denominators the editors offer, at a bar in range.
    static bool IsTimeSignature(qint64 bar, qint64 numerator, qint64 denominator);

    // Books the curve storage of one singing pattern of real_dur ticks; false when
    // the pattern or the load as a whole would grow too large.
    bool TakePattern(qint64 real_dur);

private:
    qint64 curve_ticks_ = 0;
};

}  // namespace quorvel
