/*
 * Supplies the rate for fragment ids, treating a null engine as closed.
 */
#include "models/rendering/plugins/audio_engine_link.h"

namespace quorvel {

int HashSampleRate(const AudioEngineLink* engine) {
    return engine == nullptr || engine->IsClosed() ? 0 : engine->OutputSampleRate();
}

}  // namespace quorvel
