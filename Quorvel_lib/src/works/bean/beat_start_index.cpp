/*
 * Caches the bar and the start tick of each time signature in two parallel vectors in list order.
 * Rebuild fills them and records the Beat edit count, which IsFresh compares with the current one,
 * so callers ask it before relying on a lookup. The binary searches over bars need the list sorted
 * by bar.
 */
#include "works/bean/beat_start_index.h"

#include <algorithm>

#include "works/bean/edit_counter.h"
#include "works/bean/work.h"
#include "works/bean/wrapping_int.h"

namespace quorvel {

void BeatStartIndex::Rebuild(const QList<std::shared_ptr<Beat>>& beats) {
    positions_.clear();
    starts_.clear();
    positions_.reserve(beats.size());
    starts_.reserve(beats.size());
    starts_ascending_ = true;
    int start = 0;
    for (qsizetype i = 0; i < beats.size(); ++i) {
        if (i > 0) {
            const Beat& previous = *beats[i - 1];
            // Adds the bars spent under the previous signature: 2 bars of 1920 ticks move the
            // start from 0 to 3840.
            start = wrapping_int::Add(
                start, wrapping_int::Mul(wrapping_int::Sub(beats[i]->pos(), previous.pos()), Work::BarTicks(previous)));
            starts_ascending_ = starts_ascending_ && start >= starts_.back();
        }
        positions_.push_back(beats[i]->pos());
        starts_.push_back(start);
    }
    edits_at_build_ = EditCounter<Beat>::Read();
    built_ = true;
}

void BeatStartIndex::Clear() {
    positions_.clear();
    starts_.clear();
    starts_ascending_ = true;
    edits_at_build_ = EditCounter<Beat>::Read();
    // An empty index also counts as built, so it can be fresh and its lookups give -1.
    built_ = true;
}

bool BeatStartIndex::IsFresh() const {
    return built_ && edits_at_build_ == EditCounter<Beat>::Read();
}

int BeatStartIndex::IndexOf(const QList<std::shared_ptr<Beat>>& beats, const Beat* beat) const {
    if (beat == nullptr) {
        return -1;
    }
    // Entries may share a bar, so the equal ones are told apart by object identity.
    auto range = std::equal_range(positions_.begin(), positions_.end(), beat->pos());
    for (auto it = range.first; it != range.second; ++it) {
        const int index = static_cast<int>(it - positions_.begin());
        if (beats[index].get() == beat) {
            return index;
        }
    }
    return -1;
}

int BeatStartIndex::LastStartingAtOrBefore(int tick) const {
    if (starts_ascending_) {
        // Starts 0 and 3840 give index 1 for tick 3840, 0 for 3839 and -1 for a negative tick.
        return static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), tick) - starts_.begin()) - 1;
    }
    // Binary search needs ascending starts; without them the list is scanned from its end.
    for (int i = static_cast<int>(starts_.size()) - 1; i >= 0; --i) {
        if (tick >= starts_[i]) {
            return i;
        }
    }
    return -1;
}

int BeatStartIndex::LastAtOrBeforeBar(int bar) const {
    return static_cast<int>(std::upper_bound(positions_.begin(), positions_.end(), bar) - positions_.begin()) - 1;
}

}  // namespace quorvel
