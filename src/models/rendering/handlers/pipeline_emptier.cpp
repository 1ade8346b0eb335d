/*
 * Empties the pipeline in a fixed order: statistics first, then the tasks, then the audio, then
 * the tables. A plugin that is not found has its step skipped, but the tables are released in
 * every case.
 */
#include "models/rendering/handlers/pipeline_emptier.h"

#include "models/rendering/plugins/wr_merge_fragment_plugin.h"
#include "models/rendering/plugins/wr_release_plugin.h"
#include "models/rendering/plugins/wr_shutdown_plugin.h"
#include "models/rendering/plugins/wr_statistics_plugin.h"

namespace quorvel {

void StopAndEmptyPipeline(const QVariantMap& params, RenderingState& state) {
    if (auto* statistics = FindPlugin<WRStatisticsPlugin>(state.plugins, WRStatisticsPlugin::kName)) {
        statistics->StopAndReset();
    }
    auto* shutdown = FindPlugin<WRShutdownPlugin>(state.plugins, WRShutdownPlugin::kName);
    auto* merge = FindPlugin<WRMergeFragmentPlugin>(state.plugins, WRMergeFragmentPlugin::kName);
    // Held from the shutdown to the release, so other holders of the lock never see the
    // half-emptied state.
    std::lock_guard<std::mutex> guard(state.lock);
    if (shutdown != nullptr) {
        shutdown->Shutdown(params, state.waiting, state.running, state.shutdown);
    }
    if (merge != nullptr) {
        for (auto& [id, fragments] : state.fragments) {
            for (const FragmentPtr& fragment : fragments) {
                merge->DropFragmentWave(*fragment);
            }
        }
    }
    // Comes last, because the loop above needs the fragment table to find the waves to drop.
    WRReleasePlugin::Release(state.fragments, state.waiting, state.running, state.cache);
}

}  // namespace quorvel
