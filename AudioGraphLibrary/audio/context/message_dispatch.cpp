#include "audio/context/message_dispatch.h"

#include <juce_events/juce_events.h>

namespace juce {
// JUCE's own per-platform dispatch step; its message loop is not run here, the
// host's event loop is.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace audio {

int DispatchEngineMessages(int max_messages) {
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr) {
        return 0;
    }
    int dispatched = 0;
    while (dispatched < max_messages && juce::dispatchNextMessageOnSystemQueue(true)) {
        ++dispatched;
    }
    return dispatched;
}

}  // namespace audio
