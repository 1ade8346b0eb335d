#pragma once

#include <array>
#include <cstddef>
#include <utility>

namespace audio {

// Which sub-mixer inputs are taken: entry e is input e mod 20 of sub-mixer e / 20.
// Tracks claim and release pairs, so a track's left side is always an even input.
class ChannelTable {
public:
    static constexpr int kEntries = 180;
    static constexpr int kPerMixer = 20;

    // Claims the two lowest free entries; (-1, -1) when fewer than two are free.
    std::pair<int, int> ClaimPair();
    void Release(int entry);
    void Clear() { used.fill(false); }
    bool InUse(int entry) const { return entry >= 0 && entry < kEntries && used[static_cast<std::size_t>(entry)]; }

private:
    std::array<bool, static_cast<std::size_t>(kEntries)> used{};
};

}  // namespace audio
