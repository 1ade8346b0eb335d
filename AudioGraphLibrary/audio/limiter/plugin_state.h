#pragma once

#include <atomic>

namespace audio {

// The DAW plug-in's connection as the audio thread sees it: written by the
// connection's callbacks on the message thread, read once per block by the
// limiter node. One set for the process, as only one plug-in is served.
extern std::atomic<bool> pluginConnected;
// Raised when a plug-in connects, so the next block reports the plug-in's state.
extern std::atomic<bool> pluginStateChanged;
// The last state the plug-in announced; kept when it disconnects.
extern std::atomic<bool> pluginPlaying;

}  // namespace audio
