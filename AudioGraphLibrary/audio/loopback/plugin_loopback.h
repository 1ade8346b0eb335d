#pragma once

#include <cstdlib>

#include "audio/loopback/ipc_server.h"
#include "audio/loopback/vst_connection.h"

namespace audio {

class PeakLimiterNode;

// The DAW plug-in's way into the engine, living as long as the limiter node it
// serves: the plug-in's commands go to the limiter, the limiter's master blocks go
// to the plug-in, and the shared plug-in state follows the connection.
class PluginLoopback {
public:
    // Where the DAW plug-in looks for the editor.
    static constexpr int kPort = 52714;
    // Names another port for this process; 0 lets the system choose a free one,
    // as the test programs do, so that they neither take the port from a running
    // editor nor fail each other.
    static constexpr const char* kPortVariable = "QUORVEL_PLUGIN_PORT";

    // The port `setting` (the variable's text, null when unset) names: 0 to
    // 65535, else kPort.
    static int PortFromSetting(const char* setting);
    static int ConfiguredPort() { return PortFromSetting(std::getenv(kPortVariable)); }

    // Message thread. Without a free port the engine runs without the loopback.
    explicit PluginLoopback(PeakLimiterNode& limiter, int port = kPort);
    ~PluginLoopback();
    PluginLoopback(const PluginLoopback&) = delete;
    PluginLoopback& operator=(const PluginLoopback&) = delete;

    bool isListening() const { return server.isListening(); }
    // The port listened on; 0 while not listening.
    int port() const { return server.boundPort(); }

private:
    PeakLimiterNode& limiter;
    VstConnection connection;
    IpcServer server;
};

}  // namespace audio
