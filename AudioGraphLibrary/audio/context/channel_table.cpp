/*
 * Hands out sub-mixer inputs in twos, searching from entry 0, so freed entries are taken again
 * before higher ones.
 */
#include "audio/context/channel_table.h"

namespace audio {

std::pair<int, int> ChannelTable::ClaimPair() {
    int found[2] = {-1, -1};
    int count = 0;
    for (int entry = 0; entry < kEntries && count < 2; ++entry) {
        if (!used[static_cast<std::size_t>(entry)]) {
            found[count++] = entry;
        }
    }
    if (count < 2) {
        // Never hand out half a pair.
        return {-1, -1};
    }
    used[static_cast<std::size_t>(found[0])] = true;
    used[static_cast<std::size_t>(found[1])] = true;
    return {found[0], found[1]};
}

// Frees a single entry, so a pair takes two calls; the -1 of a failed claim is ignored.
void ChannelTable::Release(int entry) {
    if (entry >= 0 && entry < kEntries) {
        used[static_cast<std::size_t>(entry)] = false;
    }
}

}  // namespace audio
