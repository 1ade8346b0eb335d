#include "audio/loopback/plugin_loopback.h"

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
    handlers.messageReceived = [&limiter](const juce::MemoryBlock& message) { limiter.messageReceived(message); };
    return handlers;
}

}  // namespace

PluginLoopback::PluginLoopback(PeakLimiterNode& limiter, int port)
    : limiter(limiter), connection(HandlersFor(limiter)), server(connection) {
    limiter.pluginAudio().SetSend([this](const juce::MemoryBlock& payload) { connection.sendMessage(payload); });
    server.beginWaitingForSocket(port);
}

PluginLoopback::~PluginLoopback() {
    limiter.pluginAudio().SetSend(nullptr);
    server.stop();
    connection.Disconnect();
    // The lost callback queued by the disconnect is dropped with the connection.
    pluginConnected.store(false);
}

}  // namespace audio
