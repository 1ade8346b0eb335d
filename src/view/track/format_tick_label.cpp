/*
 * Turns a tick into two lines of text: the current work's tick-to-time conversion gives the clock,
 * and a backward search of its beat entries gives bar and beat.
 */
#include "view/track/format_tick_label.h"

#include <cmath>

#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "works/bean/work.h"

namespace quorvel {

QString FormatTickLabel(int tick) {
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    if (work == nullptr) {
        return QString();
    }
    // Rounded once to whole milliseconds, so 8.075 s does not read 074 through
    // the double's representation error.
    const long long millis = static_cast<long long>(std::floor(work->TickToTime(tick) * 1000.0 + 1e-6));
    const long long in_hour = millis % 3600000;
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(in_hour / 60000, 2, 10, QLatin1Char('0'))
                             .arg(in_hour / 1000 % 60, 2, 10, QLatin1Char('0'))
                             .arg(millis % 1000, 3, 10, QLatin1Char('0'));
    int bar = 0;
    int beat = 0;
    // Searching from the end finds the latest entry that starts at or before the tick; without one
    // the label reads 1 | 0.
    for (int i = work->beat_count() - 1; i >= 0; --i) {
        const std::shared_ptr<Beat> entry = work->GetBeat(i);
        const int start = work->BeatStartTick(entry);
        if (start <= tick) {
            // For pos 0, start 0, 1920 ticks a bar and 480 a beat, tick 4400 gives 2 bars and beat
            // 1, shown as 3 | 1. The minimum of 1 rules out a zero divisor.
            const int bar_ticks = std::max(1, Work::BarTicks(entry));
            const int bars = (tick - start) / bar_ticks;
            bar = entry->pos() + bars;
            beat = (tick - start - bars * bar_ticks) / std::max(1, Work::BeatUnitTicks(entry));
            break;
        }
    }
    return time + QLatin1Char('\n') + QString::number(bar + 1) + QStringLiteral(" | ") + QString::number(beat);
}

}  // namespace quorvel
