#include "models/rendering/plugins/wr_sort_plugin.h"

#include <algorithm>

#include "models/log/log_line.h"

namespace quorvel {

namespace {

void LogQueue(const FragmentList& queue) {
    for (const FragmentPtr& fragment : queue) {
        QV_DEBUG(LOG_CAT_RENDERING) << "Id：" << fragment->HashId() << "，开始："
                                    << fragment->StartTime() << "，结束：" << fragment->EndTime();
    }
}

}  // namespace

bool WRSortPlugin::Contains(const FragmentFeature& fragment) const {
    const double offset = fragment.pattern_start;
    return play_pos_ >= fragment.StartTime() + offset && play_pos_ < fragment.EndTime() + offset;
}

int WRSortPlugin::Group(const FragmentFeature& fragment) const {
    if (Contains(fragment)) {
        return 0;
    }
    return fragment.StartTime() + fragment.pattern_start < play_pos_ ? 2 : 1;
}

// A fragment that starts exactly at the play position without containing it
// (an empty one) joins the fragments after it, which keeps the order strict
// and weak, as std::sort requires.
bool WRSortPlugin::Less(const FragmentFeature& a, const FragmentFeature& b) const {
    const int group_a = Group(a);
    const int group_b = Group(b);
    if (group_a != group_b) {
        return group_a < group_b;
    }
    if (group_a == 0) {
        return a.StartTime() < b.StartTime();
    }
    return a.StartTime() + a.pattern_start < b.StartTime() + b.pattern_start;
}

void WRSortPlugin::Sort(WaitingQueues& waiting) const {
    for (auto& [type, queue] : waiting) {
        LogQueue(queue);
        std::sort(queue.begin(), queue.end(),
                  [this](const FragmentPtr& a, const FragmentPtr& b) { return Less(*a, *b); });
        QV_DEBUG(LOG_CAT_RENDERING) << "队列重排序后，当前播放位置：" << play_pos_;
        LogQueue(queue);
    }
}

}  // namespace quorvel
