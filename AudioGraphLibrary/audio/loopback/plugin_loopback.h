#pragma once

#include "audio/loopback/ipc_server.h"
#include "audio/loopback/vst_connection.h"

namespace audio {

class PeakLimiterNode;

// The DAW plug-in's way into the engine, living as long as the limiter node it
// serves: the plug-in's commands go to the limiter, the limiter's master blocks go
// to the plug-in, and the shared plug-in state follows the connection.
class PluginLoopback {
public:
    static constexpr int kPort = 52714;

    // Message thread. Without a free port the engine runs without the loopback.
    explicit PluginLoopback(PeakLimiterNode& limiter, int port = kPort);
    ~PluginLoopback();
    PluginLoopback(const PluginLoopback&) = delete;
    PluginLoopback& operator=(const PluginLoopback&) = delete;

    bool isListening() const { return server.isListening(); }

private:
    PeakLimiterNode& limiter;
    VstConnection connection;
    IpcServer server;
};

}  // namespace audio
