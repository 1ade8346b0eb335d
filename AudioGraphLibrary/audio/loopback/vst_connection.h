#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace audio {

// The one connection to the DAW plug-in. The wire format is the plug-in's: each
// message is a little-endian magic number, a little-endian payload length and the
// payload. Frames are read here rather than by JUCE's interprocess connection so
// that a length is checked before anything is allocated for it; a peer that sends
// a bad magic number or an oversized frame is dropped. The connection object is
// reused for every peer; its callbacks are delivered on the JUCE message thread.
class VstConnection : private juce::Thread {
public:
    static constexpr uint32_t kMagic = 0xF2B49E2Cu;
    static constexpr int kHeaderBytes = 8;
    // Commands are a few bytes; nothing the plug-in sends comes near this.
    static constexpr uint32_t kMaxPayloadBytes = 64 * 1024;

    struct Handlers {
        std::function<void()> connectionMade;
        std::function<void()> connectionLost;
        std::function<void(const juce::MemoryBlock&)> messageReceived;
    };

    explicit VstConnection(Handlers handlers);
    ~VstConnection() override;

    // Server thread: drops the current peer (its lost callback is queued first),
    // then serves the new one.
    void Attach(std::unique_ptr<juce::StreamingSocket> socket);
    // Closes the peer's socket and waits for the reader to end.
    void Disconnect();
    // Any thread; writes are serialised. False when no peer is attached or the
    // write failed.
    bool sendMessage(const juce::MemoryBlock& payload);
    bool isConnected() const;

private:
    void run() override;
    bool ReadExactly(juce::StreamingSocket& socket, void* destination, int bytes);
    void Deliver(std::function<void(Handlers&)> call);

    // Deliveries queued on the message thread hold it weakly, so none runs after
    // the connection is gone.
    std::shared_ptr<Handlers> handlers_;
    mutable std::mutex socketMutex_;  // guards socket_ (not held while writing)
    std::shared_ptr<juce::StreamingSocket> socket_;
    std::mutex writeMutex_;
    std::shared_ptr<juce::StreamingSocket> reading_;  // the reader thread's peer
};

}  // namespace audio
