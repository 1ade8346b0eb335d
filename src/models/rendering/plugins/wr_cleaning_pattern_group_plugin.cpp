/*
 * Walks the fragment table once and erases each pattern whose key has no equal in the current
 * groups; the groups that remain are not touched.
 */
#include "models/rendering/plugins/wr_cleaning_pattern_group_plugin.h"

#include "models/log/log_line.h"

namespace quorvel {

void WRCleaningPatternGroupPlugin::CleaningPatternGroup(FragmentTable& table, const FragmentTable& current_groups) {
    for (auto it = table.begin(); it != table.end();) {
        const auto current = current_groups.find(it->first);
        if (current != current_groups.end() && current->first == it->first) {
            ++it;
            continue;
        }
        // Other holders of these pointers, such as a waiting queue, may outlive the table entry,
        // so the flags are cleared before the erase.
        for (const FragmentPtr& fragment : it->second) {
            fragment->SetBaseReady(false);
            fragment->SetAdditionReady(false);
            fragment->SetWaveReady(false);
        }
        QV_DEBUG(LOG_CAT_RENDERING) << "Pattern " << it->first.pattern_id << " 已不存在，开始抹除所有Fragment";
        it = table.erase(it);
    }
}

}  // namespace quorvel
