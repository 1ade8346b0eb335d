/*
 * Defines the process-wide plug-in flags, all false at the start.
 */
#include "audio/limiter/plugin_state.h"

namespace audio {

std::atomic<bool> pluginConnected{false};
std::atomic<bool> pluginStateChanged{false};
std::atomic<bool> pluginPlaying{false};

}  // namespace audio
