/*
 * Ties a loopback connection to the limiter node: the peer's messages go to the limiter, and the
 * limiter's plug-in audio leaves through the same connection. Peers coming and going set the
 * shared flag and reach PluginConnectionCallback, if there is one.
 */
#include "audio/loopback/plugin_loopback.h"

#include <glog/logging.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "audio/engine_hooks.h"
#include "audio/limiter/peak_limiter_node.h"
#include "audio/limiter/plugin_state.h"

namespace audio {

namespace {

VstConnection::Handlers HandlersFor(PeakLimiterNode& limiter) {
    VstConnection::Handlers handlers;
    handlers.connectionMade = [] {
        pluginConnected.store(true);
        pluginStateChanged.store(true);
        if (PluginConnectionCallback) PluginConnectionCallback(true);
    };
    handlers.connectionLost = [] {
        pluginConnected.store(false);
        if (PluginConnectionCallback) PluginConnectionCallback(false);
    };
    // The limiter is captured by reference, so it must outlive the connection.
    handlers.messageReceived = [&limiter](const juce::MemoryBlock& message) { limiter.messageReceived(message); };
    return handlers;
}

}  // namespace

int PluginLoopback::PortFromSetting(const char* setting) {
    if (setting == nullptr || *setting == '\0') {
        return kPort;
    }
    const std::string text(setting);
    // Five digits at most keep std::stoi within int: "65536" is parsed and fails the range check,
    // while "-1" or "123456" becomes -1 unparsed. "0" passes.
    const bool digits = text.size() <= 5 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isdigit(c) != 0;
    });
    const int port = digits ? std::stoi(text) : -1;
    if (port < 0 || port > 65535) {
        LOG(WARNING) << kPortVariable << "=" << text << " is no port; the plug-in listener takes " << kPort;
        return kPort;
    }
    return port;
}

PluginLoopback::PluginLoopback(PeakLimiterNode& limiter, int port)
    : limiter(limiter), connection(HandlersFor(limiter)), server(connection) {
    limiter.pluginAudio().SetSend([this](const juce::MemoryBlock& payload) { connection.sendMessage(payload); });
    server.beginWaitingForSocket(port);
}

PluginLoopback::~PluginLoopback() {
    limiter.pluginAudio().SetSend(nullptr);
    // Before the disconnect, since the server's thread could otherwise attach another peer after
    // it.
    server.stop();
    connection.Disconnect();
    // The lost callback queued by the disconnect is dropped with the connection.
    pluginConnected.store(false);
}

}  // namespace audio
