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

int IpcServer::boundPort() const { return listening ? listener.getBoundPort() : 0; }

void IpcServer::stop() {
    signalThreadShouldExit();
    if (listening) {
        // Wakes the blocked accept. The socket's own wake-up on closing calls the
        // port it was asked for, which is 0 when the system chose the port.
        juce::StreamingSocket waker;
        waker.connect("127.0.0.1", listener.getBoundPort(), 1000);
    }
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
