#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quorvel {

// What the rendering pipeline needs of the audio engine: whether it runs, its
// output rate, and adding and removing decoded fragments on an AI-singer node.
// The pipeline talks to the engine only through this, so its steps can be driven
// against a stand-in engine. Implementations look the node up and use it under
// one hold (the engine's lock or a handle that keeps the node alive), because the
// GUI may remove a track while a rendering thread calls in; a missing node is
// reported like a missing pattern.
class AudioEngineLink {
public:
    virtual ~AudioEngineLink() = default;

    // True before the engine starts and after it is destroyed.
    virtual bool IsClosed() const = 0;
    virtual int OutputSampleRate() const = 0;
    // Decodes `wave` and adds it to the node's pattern; returns the audio fragment
    // id, or -1 when the node, the pattern or the audio is unusable.
    virtual std::int64_t AddFragment(std::int32_t node_id, std::int64_t pattern_key, const std::string& wave,
                                     double start, double end, double fade_in_start, double fade_in_end,
                                     double fade_out_start, double fade_out_end) = 0;
    virtual bool RemoveFragment(std::int32_t node_id, std::int64_t pattern_key, std::int64_t fragment_id) = 0;
};

// The rate the fragment ids are computed with: 0 while the engine is closed.
int HashSampleRate(const AudioEngineLink* engine);

}  // namespace quorvel
