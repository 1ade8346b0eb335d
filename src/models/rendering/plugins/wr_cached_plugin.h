#pragma once

#include "models/rendering/plugins/rendering_state.h"
#include "models/rendering/plugins/wr_delivery_task_plugin.h"

namespace quorvel {

class AudioEngineLink;
class ReplyCache;
class SongModelLink;

// Fills a fragment's missing replies from the reply cache and applies what it
// finds the way a delivery would, so content rendered before needs no service
// call. Never calls the service and never writes the cache.
class WRCachedPlugin : public WRPluginInterface {
public:
    static constexpr const char* kName = "wr_cached_plugin";

    WRCachedPlugin(AudioEngineLink* engine, SongModelLink* model);

    // `error_code` becomes 11 when the engine refused the cached wave; the
    // fragment then stays not wave-ready and the next request hands it over again.
    void LoadCache(ReplyCache& cache, FragmentFeature& fragment, std::uint64_t cache_id, int& error_code);

private:
    void LoadBase(ReplyCache& cache, FragmentFeature& fragment, std::uint64_t cache_id);
    void LoadAddition(ReplyCache& cache, FragmentFeature& fragment, std::uint64_t cache_id);

    WRDeliveryTaskPlugin delivery_;
};

}  // namespace quorvel
