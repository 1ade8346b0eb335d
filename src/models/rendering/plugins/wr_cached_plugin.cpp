#include "models/rendering/plugins/wr_cached_plugin.h"

#include "models/rendering/plugins/reply_cache.h"

namespace quorvel {

namespace {

constexpr int kBaseKind = static_cast<int>(ReplyKind::kMetaData);
constexpr int kAdditionKind = static_cast<int>(ReplyKind::kAdditionMeta);
constexpr int kWaveKind = static_cast<int>(ReplyKind::kWave);

bool HoldsBase(const FragmentFeature& fragment) {
    return fragment.is_rap ? fragment.rap_reply != nullptr : fragment.base_reply != nullptr;
}

}  // namespace

WRCachedPlugin::WRCachedPlugin(AudioEngineLink* engine, SongModelLink* model)
    : WRPluginInterface(kName), delivery_(engine, model) {}

void WRCachedPlugin::LoadCache(ReplyCache& cache, FragmentFeature& fragment, std::uint64_t cache_id,
                               int& error_code) {
    LoadBase(cache, fragment, cache_id);
    LoadAddition(cache, fragment, cache_id);
    if (!fragment.IsWaveReady() && !WRDeliveryTaskPlugin::HoldsWaveBytes(fragment)) {
        // A reply without bytes stood for audio the engine no longer holds.
        fragment.wave_reply = cache.GetWave(cache_id, kWaveKind);
    }
    if (!HoldsBase(fragment) || fragment.addition_reply == nullptr || fragment.wave_reply == nullptr ||
        fragment.IsWaveReady()) {
        return;
    }
    // Judged by this hand-over alone: a code the caller already carried must not
    // hide audio the engine took, or the next request would add it a second time.
    int delivery_code = 0;
    const std::int64_t audio_id = delivery_.DeliverWaveToAudio(fragment, delivery_code);
    if (delivery_code != 0) {
        error_code = delivery_code;
        // Kept, the refused wave would make the fragment look complete and it
        // would stay silent for good; without it the fragment is queued, and
        // its wave comes again from the cache or from the service.
        fragment.wave_reply = nullptr;
        return;
    }
    fragment.SetWaveReady(true);
    fragment.SetAudioFragmentId(audio_id);
    WRDeliveryTaskPlugin::KeepWaveInEngineOnly(fragment);
}

void WRCachedPlugin::LoadBase(ReplyCache& cache, FragmentFeature& fragment, std::uint64_t cache_id) {
    if (!HoldsBase(fragment)) {
        if (fragment.is_rap) {
            fragment.rap_reply = cache.GetRapMetadata(cache_id, kBaseKind);
        } else {
            fragment.base_reply = cache.GetMetadata(cache_id, kBaseKind);
        }
    }
    if (HoldsBase(fragment) && !fragment.IsBaseReady()) {
        delivery_.ApplyBaseReply(fragment);
        fragment.SetBaseReady(true);
    }
}

void WRCachedPlugin::LoadAddition(ReplyCache& cache, FragmentFeature& fragment, std::uint64_t cache_id) {
    if (fragment.addition_reply == nullptr) {
        fragment.addition_reply = cache.GetMetadata(cache_id, kAdditionKind);
    }
    if (fragment.addition_reply != nullptr && !fragment.IsAdditionReady()) {
        delivery_.ApplyAdditionReply(fragment);
        fragment.SetAdditionReady(true);
    }
}

}  // namespace quorvel
