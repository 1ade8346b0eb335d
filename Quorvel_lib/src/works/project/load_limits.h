#pragma once

#include <QString>
#include <QtGlobal>

namespace quorvel {

class Work;

// Bounds on what a project or score may ask the loader to build. They keep
// hostile files from overflowing tick arithmetic or allocating without end, and
// the editing side keeps every work inside them (CheckWork before saving), so a
// work the editor saves always loads back.
class LoadLimits {
public:
    // Any tick position or length: 2^28 ticks, 23 hours at 400 bpm.
    static constexpr qint64 kMaxTicks = qint64(1) << 28;
    // A singing pattern's content length: 2^23 ticks, 43 minutes at 400 bpm and
    // more than two hours at 120 bpm.
    static constexpr qint64 kMaxPatternTicks = qint64(1) << 23;
    // What one load may allocate for curves: every singing pattern holds three
    // curves of real_dur + 1 floats.
    static constexpr qint64 kMaxLoadCurveBytes = qint64(1) << 30;
    // What the editing side lets one work hold: half the load budget, room for
    // 90 singing tracks of eight minutes at 120 bpm.
    static constexpr qint64 kMaxWorkCurveBytes = kMaxLoadCurveBytes / 2;
    // Bar indices of time signatures and keys.
    static constexpr qint64 kMaxBar = qint64(1) << 14;
    static constexpr float kMinBpm = 30.0f;
    static constexpr float kMaxBpm = 400.0f;

    static bool IsTick(qint64 tick) { return tick >= -kMaxTicks && tick <= kMaxTicks; }
    static bool IsLength(qint64 ticks) { return ticks >= 0 && ticks <= kMaxTicks; }
    static bool IsBpm(float bpm) { return bpm >= kMinBpm && bpm <= kMaxBpm; }
    // Numerators 1..32 and the denominators the editors offer, at a bar in range.
    static bool IsTimeSignature(qint64 bar, qint64 numerator, qint64 denominator);
    // The bytes of the three curves of a singing pattern of real_dur ticks.
    static qint64 CurveBytes(qint64 real_dur) { return 3 * qint64(sizeof(float)) * (real_dur + 1); }
    // The bytes of the curves of all singing patterns of the work.
    static qint64 WorkCurveBytes(const Work& work);

    // Why the editing side must not save the work (a user text), or an empty
    // text when it may: every pattern inside the tick range (a singing one not
    // starting its window before its content), no singing pattern longer than
    // kMaxPatternTicks, no more curves than kMaxWorkCurveBytes.
    static QString CheckWork(const Work& work);

    // Books the curves of one singing pattern of real_dur ticks; false when the
    // pattern or the load as a whole would grow too large.
    bool TakePattern(qint64 real_dur);

private:
    qint64 curve_bytes_ = 0;
};

}  // namespace quorvel
