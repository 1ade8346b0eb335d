#pragma once

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

class AudioEngineLink;
class ReplyCache;
class SongModelLink;

// Hands a task's results over: predicted curves into the song model, replies
// into the reply cache and, for singing, the decoded wave into the track's
// AI-singer node. Results of fragments no longer current are dropped.
class WRDeliveryTaskPlugin : public WRPluginInterface {
public:
    static constexpr const char* kName = "wr_delivery_task_plugin";
    static constexpr int kAudioRefusedError = 11;

    WRDeliveryTaskPlugin(AudioEngineLink* engine, SongModelLink* model);

    // Returns true when the results were delivered; `error_code` becomes 11 when
    // the engine refused the wave. Only a delivered fragment may be announced.
    bool DeliveryTask(int type, const FragmentTable& table, std::map<std::uint64_t, FragmentPtr>& running,
                      ReplyCache& cache, FragmentFeature& fragment, int& error_code);

    void ApplyBaseReply(const FragmentFeature& fragment);
    void ApplyAdditionReply(const FragmentFeature& fragment);
    // The audio fragment id, or -1 (and error code 11) when the engine does not take it.
    std::int64_t DeliverWaveToAudio(const FragmentFeature& fragment, int& error_code);

    // Once the engine holds a fragment's samples, its state keeps a wave reply
    // without bytes: the samples are held once, in the engine (and for a while
    // in the reply cache).
    static void KeepWaveInEngineOnly(FragmentFeature& fragment);
    // A wave reply that carries no bytes stands for audio the engine holds.
    static bool HoldsWaveBytes(const FragmentFeature& fragment);

private:
    AudioEngineLink* engine_;
    SongModelLink* model_;
};

}  // namespace quorvel
