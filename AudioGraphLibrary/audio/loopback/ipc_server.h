#pragma once

#include <juce_core/juce_core.h>

namespace audio {

class VstConnection;

// Accepts plug-in peers on the loopback interface and hands each to the one
// connection, which drops the peer it served before.
class IpcServer : private juce::Thread {
public:
    explicit IpcServer(VstConnection& connection);
    ~IpcServer() override;

    // Listens on 127.0.0.1 only; port 0 takes a free one. False (and no server)
    // when the port cannot be bound.
    bool beginWaitingForSocket(int port);
    void stop();
    bool isListening() const { return listening; }
    // The port listened on; 0 while not listening.
    int boundPort() const;

private:
    void run() override;

    VstConnection& connection;
    juce::StreamingSocket listener;
    bool listening = false;
};

}  // namespace audio
