#include "works/project/load_limits.h"

#include "util/constants.h"
#include "works/bean/pattern.h"
#include "works/bean/work.h"

#include <algorithm>

namespace quorvel {

bool LoadLimits::IsTimeSignature(qint64 bar, qint64 numerator, qint64 denominator) {
    const int clamped_denominator = static_cast<int>(std::clamp<qint64>(denominator, 0, 64));
    return beat_denominators.contains(clamped_denominator) && numerator >= 1 && numerator <= 32 && bar >= 0 &&
           bar <= kMaxBar;
}

qint64 LoadLimits::WorkCurveBytes(const Work& work) {
    qint64 bytes = 0;
    for (const std::shared_ptr<Pattern>& pattern : work.GetSingPatterns()) {
        bytes += CurveBytes(std::max(0, pattern->real_dur()));
    }
    return bytes;
}

QString LoadLimits::CheckWork(const Work& work) {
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
    curve_bytes_ += CurveBytes(real_dur);
    return curve_bytes_ <= kMaxLoadCurveBytes;
}

}  // namespace quorvel
