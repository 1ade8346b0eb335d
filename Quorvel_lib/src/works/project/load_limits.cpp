/*
 * Checks works and loads against the limits. CheckWork goes from single patterns to the whole work
 * and returns the text of the first limit broken, while TakePattern keeps a running sum during a
 * load and so needs one LoadLimits object per load.
 */
#include "works/project/load_limits.h"

#include "util/constants.h"
#include "works/bean/pattern.h"
#include "works/bean/pattern_track.h"
#include "works/bean/work.h"

#include <algorithm>

namespace quorvel {

bool LoadLimits::IsTimeSignature(qint64 bar, qint64 numerator, qint64 denominator) {
    // Clamped before narrowing: 2^32 + 4 becomes 64 here, where a plain cast would wrap it to 4.
    const int clamped_denominator = static_cast<int>(std::clamp<qint64>(denominator, 0, 64));
    return beat_denominators.contains(clamped_denominator) && numerator >= 1 && numerator <= 32 && bar >= 0 &&
           bar <= kMaxBar;
}

qint64 LoadLimits::WorkCurveBytes(const Work& work) {
    qint64 bytes = 0;
    for (const std::shared_ptr<Pattern>& pattern : work.GetSingPatterns()) {
        // A negative length counts as 0, so it cannot lower the sum.
        bytes += CurveBytes(std::max(0, pattern->real_dur()));
    }
    return bytes;
}

namespace {

// The fields the loader checks against the tick range, as it reads them.
bool PatternInRange(const Pattern& pattern) {
    return LoadLimits::IsTick(pattern.real_pos()) && LoadLimits::IsTick(pattern.real_dur()) &&
           LoadLimits::IsTick(pattern.play_pos()) && LoadLimits::IsTick(pattern.play_dur());
}

}  // namespace

QString LoadLimits::CheckWork(const Work& work) {
    for (int i = 0; i < work.track_count(); ++i) {
        const auto* track = dynamic_cast<const PatternTrack*>(work.GetTrack(i).get());
        if (track == nullptr) {
            continue;
        }
        for (const std::shared_ptr<Pattern>& pattern : track->patterns()) {
            if (!PatternInRange(*pattern) || (pattern->type() == 1 && pattern->play_pos() < 0)) {
                return QStringLiteral("片段位置超出范围，请调整后再保存~");
            }
        }
    }
    for (const std::shared_ptr<Pattern>& pattern : work.GetSingPatterns()) {
        if (pattern->real_dur() > kMaxPatternTicks) {
            return QStringLiteral("单个片段过长，请拆分后再保存~");
        }
    }
    if (WorkCurveBytes(work) > kMaxWorkCurveBytes) {
        return QStringLiteral("工程内容过多，请删减演唱片段后再保存~");
    }
    return QString();
}

bool LoadLimits::TakePattern(qint64 real_dur) {
    if (real_dur < 0 || real_dur > kMaxPatternTicks) {
        return false;
    }
    // Booked before the test, so once the budget is exceeded later patterns fail too. Patterns of
    // 2^23 ticks take 100,663,308 bytes each: ten fit, the eleventh is refused.
    curve_bytes_ += CurveBytes(real_dur);
    return curve_bytes_ <= kMaxLoadCurveBytes;
}

}  // namespace quorvel
