/*
 * Writes one span per fragment into the pattern, plus a span for a gap before it and, on the last
 * call, after it. Gaps are keyed by a running counter, fragments by their hash.
 */
#include "models/rendering/plugins/wr_pattern_info_plugin.h"

#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"

namespace quorvel {

void WRPatternInfoPlugin::UpdatePatternInfo(SingPattern& pattern, const FragmentFeature& fragment,
                                            double& previous_end, int& gap_counter, bool is_last,
                                            const Work* work) {
    double start = fragment.StartTime();
    const double end = fragment.EndTime();
    if (start > previous_end) {
        pattern.SetFragmentState(static_cast<quint64>(gap_counter), previous_end, start, true);
        ++gap_counter;
    }
    // An overlap stays with the earlier fragment: with previous_end at 5.0, a fragment from 4.5 to
    // 8.0 is recorded as 5.0 to 8.0.
    if (previous_end > start && start > 0) {
        start = previous_end;
    }
    pattern.SetFragmentState(fragment.HashId(), start, end, false);
    previous_end = end;
    if (is_last && work != nullptr) {
        const double length =
            work->TickToTime(pattern.real_pos() + pattern.real_dur()) - work->TickToTime(pattern.real_pos());
        if (end < length) {
            pattern.SetFragmentState(static_cast<quint64>(gap_counter), end, length, true);
        }
    }
}

void WRPatternInfoPlugin::FlagFragment(SingPattern& pattern, const FragmentFeature& fragment) {
    pattern.FlagFragment(fragment.HashId());
}

}  // namespace quorvel
