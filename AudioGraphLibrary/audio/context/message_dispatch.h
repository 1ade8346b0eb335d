#pragma once

namespace audio {

// The engine's JUCE messages (device-change broadcasts, the plug-in connection's
// callbacks, export completion) wait in JUCE's queue until the message thread runs
// them. The host's event loop calls this regularly on that thread (the GUI thread,
// from a timer); it runs what is pending without waiting and gives the count.
int DispatchEngineMessages(int max_messages = 256);

}  // namespace audio
