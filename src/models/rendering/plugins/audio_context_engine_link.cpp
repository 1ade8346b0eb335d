/*
 * Passes the pipeline's calls on to the process-wide AudioContext and answers with 0, -1 or false
 * while the engine is closed. Each call that needs the context tests IsClosed first, and only then
 * fetches the instance. Sung audio is decoded into a Fragment here before the context receives it.
 */
#include "models/rendering/plugins/audio_context_engine_link.h"

#include <memory>

#include "audio/ai/fragment.h"
#include "audio/context/audio_context.h"
#include "audio/engine_hooks.h"

namespace quorvel {

bool AudioContextEngineLink::IsClosed() const {
    return audio::AudioEngineClosed.load() || !audio::AudioContext::Exists();
}

int AudioContextEngineLink::OutputSampleRate() const {
    return IsClosed() ? 0 : audio::AudioContext::GetInstance()->getSampleRate();
}

// A result of -1 covers a closed engine, a negative id and audio that did not decode; otherwise
// the context's own answer is returned. The fragment is built with the context's sample rate, not
// with one from the caller.
std::int64_t AudioContextEngineLink::AddFragment(std::int32_t node_id, std::int64_t pattern_key,
                                                 const std::string& wave, double start, double end,
                                                 double fade_in_start, double fade_in_end, double fade_out_start,
                                                 double fade_out_end) {
    if (IsClosed() || node_id < 0 || pattern_key < 0) {
        return -1;
    }
    audio::AudioContext* context = audio::AudioContext::GetInstance();
    auto fragment = std::make_shared<audio::Fragment>(wave.data(), static_cast<std::int64_t>(wave.size()), start, end,
                                                      fade_in_start, fade_in_end, fade_out_start, fade_out_end,
                                                      context->getSampleRate());
    // This test must come before the std::move below, which leaves the local pointer empty.
    if (fragment->samples == nullptr) {
        // Silence in place of bytes that did not decode would let the fragment
        // pass as sung; the delivery reports it as refused instead.
        return -1;
    }
    return context->addAISingerFragment(node_id, pattern_key, std::move(fragment));
}

bool AudioContextEngineLink::RemoveFragment(std::int32_t node_id, std::int64_t pattern_key,
                                            std::int64_t fragment_id) {
    if (IsClosed()) {
        return false;
    }
    return audio::AudioContext::GetInstance()->removeAISingerFragment(node_id, pattern_key, fragment_id);
}

}  // namespace quorvel
