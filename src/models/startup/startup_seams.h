#pragma once

#include <functional>

namespace quorvel {

// Start-up reaches a few services that are built elsewhere (the audio facade, the
// pronunciation loaders). Each is one hook here, set by the service when it
// exists; the defaults keep start-up going.
struct StartupSeams {
    // Stage 3, on a pool thread: load the phone map, the phone set and the
    // character dictionary.
    std::function<void()> load_pronunciation;
    // First show of the start page: create and start the audio engine; false when
    // no output device can be opened.
    std::function<bool()> start_audio_engine;
    // Quitting: stop and destroy the audio engine if it exists.
    std::function<void()> stop_audio_engine;

    static StartupSeams& Get();
};

}  // namespace quorvel
