#pragma once

#include <QList>
#include <cstdint>
#include <memory>
#include <vector>

#include "works/bean/beat.h"

namespace quorvel {

// Start ticks of the entries of a sorted time-signature list, so that a position
// lookup is a binary search instead of a sum over every earlier entry. The work
// rebuilds it after each change of the list; it only answers while no Beat has
// been edited through its own setters since (IsFresh), and the work then falls
// back to the plain scan.
class BeatStartIndex {
public:
    void Rebuild(const QList<std::shared_ptr<Beat>>& beats);
    void Clear();
    bool IsFresh() const;

    // Index of that very object in the list the index was built from, or -1.
    int IndexOf(const QList<std::shared_ptr<Beat>>& beats, const Beat* beat) const;
    int StartOf(int index) const { return starts_[index]; }
    // The last entry whose start tick is at or before tick, or -1.
    int LastStartingAtOrBefore(int tick) const;
    // The last entry whose bar is at or before bar, or -1.
    int LastAtOrBeforeBar(int bar) const;

private:
    std::vector<int> positions_;
    std::vector<int> starts_;
    bool starts_ascending_ = true;  // false only for negative bar lengths
    bool built_ = false;
    std::uint64_t edits_at_build_ = 0;
};

}  // namespace quorvel
