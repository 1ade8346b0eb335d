#pragma once

#include "models/rendering/plugins/audio_engine_link.h"

namespace quorvel {

// The pipeline's view of the process's audio engine. It never creates the
// engine: before the engine exists, and after it is destroyed, it counts as
// closed. Safe from the rendering threads; the engine keeps a track's node alive
// for the length of a call even when the GUI removes the track meanwhile.
class AudioContextEngineLink : public AudioEngineLink {
public:
    AudioContextEngineLink() = default;

    bool IsClosed() const override;
    int OutputSampleRate() const override;
    std::int64_t AddFragment(std::int32_t node_id, std::int64_t pattern_key, const std::string& wave, double start,
                             double end, double fade_in_start, double fade_in_end, double fade_out_start,
                             double fade_out_end) override;
    bool RemoveFragment(std::int32_t node_id, std::int64_t pattern_key, std::int64_t fragment_id) override;
};

}  // namespace quorvel
