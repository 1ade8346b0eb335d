#pragma once

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

// Orders the waiting queues around the play position: fragments containing it,
// then those starting after it, then those before it, each by ascending start.
class WRSortPlugin : public WRPluginInterface {
public:
    static constexpr const char* kName = "wr_sort_fragment_plugin";
    WRSortPlugin() : WRPluginInterface(kName) {}

    void SetPlayPos(double seconds) { play_pos_ = seconds; }
    double PlayPos() const { return play_pos_; }
    bool Contains(const FragmentFeature& fragment) const;
    bool Less(const FragmentFeature& a, const FragmentFeature& b) const;
    void Sort(WaitingQueues& waiting) const;

private:
    // 0 contains the play position, 1 starts at or after it, 2 starts before it.
    int Group(const FragmentFeature& fragment) const;

    double play_pos_ = 0.0;
};

}  // namespace quorvel
