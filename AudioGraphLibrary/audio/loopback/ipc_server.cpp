#include "audio/loopback/ipc_server.h"

#include "audio/loopback/vst_connection.h"

namespace audio {

IpcServer::IpcServer(VstConnection& connection) : juce::Thread("JUCE IPC server"), connection(connection) {}

IpcServer::~IpcServer() { stop(); }

bool IpcServer::beginWaitingForSocket(int port) {
    stop();
    if (!listener.createListener(port, "127.0.0.1")) {
        return false;
    }
    listening = true;
    startThread();
    return true;
}

void IpcServer::stop() {
    signalThreadShouldExit();
    // Closing a listener also connects to it once, which wakes the blocked accept.
    listener.close();
    stopThread(-1);
    listening = false;
}

void IpcServer::run() {
    while (!threadShouldExit()) {
        std::unique_ptr<juce::StreamingSocket> peer(listener.waitForNextConnection());
        if (threadShouldExit()) {
            break;
        }
        if (peer != nullptr) {
            connection.Attach(std::move(peer));
        }
    }
}

}  // namespace audio
