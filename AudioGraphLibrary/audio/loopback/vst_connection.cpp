/*
 * Carries framed messages to and from one socket peer at a time. Attach ends any earlier peer and
 * starts a reader thread, whose run() checks each header, reads the payload and queues it for the
 * message thread through Deliver. socket_ is shared between threads under socketMutex_, while
 * reading_ is set and cleared when no reader runs. Whichever of Disconnect and run() takes the
 * peer out of socket_ closes it.
 */
#include "audio/loopback/vst_connection.h"

#include <juce_events/juce_events.h>

#include <glog/logging.h>

#include <utility>

namespace audio {

namespace {

constexpr int kPollMs = 50;

uint32_t ReadLittleEndian(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void WriteLittleEndian(uint32_t value, uint8_t* bytes) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace

VstConnection::VstConnection(Handlers handlers)
    : juce::Thread("plug-in connection"), handlers_(std::make_shared<Handlers>(std::move(handlers))) {}

VstConnection::~VstConnection() { Disconnect(); }

void VstConnection::Attach(std::unique_ptr<juce::StreamingSocket> socket) {
    // Joins the old reader first, since reading_ is written below without a lock and startThread()
    // starts no second thread beside a running one.
    Disconnect();
    std::shared_ptr<juce::StreamingSocket> peer(std::move(socket));
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        socket_ = peer;
    }
    reading_ = std::move(peer);
    startThread();
}

void VstConnection::Disconnect() {
    std::shared_ptr<juce::StreamingSocket> peer;
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        // Emptying socket_ makes new sends fail from here on and tells run() that the peer is no
        // longer its to close.
        peer = std::move(socket_);
    }
    if (peer != nullptr) {
        // Shutting the socket down also wakes a write blocked on a stalled peer.
        peer->close();
    }
    // -1 waits without a time limit. This runs even when socket_ was empty, since a reader that
    // dropped its own peer may still be finishing.
    stopThread(-1);
    reading_.reset();
}

bool VstConnection::isConnected() const {
    std::lock_guard<std::mutex> lock(socketMutex_);
    return socket_ != nullptr && socket_->isConnected();
}

bool VstConnection::sendMessage(const juce::MemoryBlock& payload) {
    std::shared_ptr<juce::StreamingSocket> peer;
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        // The copy keeps the socket alive after the lock is released, so Disconnect can close it
        // while a write is blocked.
        peer = socket_;
    }
    // Header and payload together must fit an int, the type write() takes: the largest payload is
    // 2147483639 bytes.
    if (peer == nullptr || payload.getSize() > 0x7fffffff - kHeaderBytes) {
        return false;
    }
    const int size = static_cast<int>(payload.getSize());
    juce::MemoryBlock frame(static_cast<size_t>(kHeaderBytes + size));
    auto* bytes = static_cast<uint8_t*>(frame.getData());
    WriteLittleEndian(kMagic, bytes);
    WriteLittleEndian(static_cast<uint32_t>(size), bytes + 4);
    frame.copyFrom(payload.getData(), kHeaderBytes, payload.getSize());
    std::lock_guard<std::mutex> lock(writeMutex_);
    return peer->write(frame.getData(), kHeaderBytes + size) == kHeaderBytes + size;
}

bool VstConnection::ReadExactly(juce::StreamingSocket& socket, void* destination, int bytes) {
    auto* out = static_cast<char*>(destination);
    int got = 0;
    while (got < bytes) {
        if (threadShouldExit()) {
            return false;
        }
        const int ready = socket.waitUntilReady(true, kPollMs);
        if (ready < 0) {
            return false;
        }
        if (ready == 0) {
            continue;
        }
        // A stream may hand over fewer bytes than asked: a header arriving as 3 and then 5 bytes
        // takes two rounds. Zero after a ready signal means the peer has closed.
        const int read = socket.read(out + got, bytes - got, false);
        if (read <= 0) {
            return false;
        }
        got += read;
    }
    return true;
}

void VstConnection::run() {
    std::shared_ptr<juce::StreamingSocket> peer = reading_;
    if (peer == nullptr) {
        return;
    }
    Deliver([](Handlers& handlers) {
        if (handlers.connectionMade) handlers.connectionMade();
    });
    uint8_t header[kHeaderBytes];
    while (ReadExactly(*peer, header, kHeaderBytes)) {
        const uint32_t magic = ReadLittleEndian(header);
        const uint32_t length = ReadLittleEndian(header + 4);
        if (magic != kMagic || length > kMaxPayloadBytes) {
            LOG(WARNING) << "Plug-in peer dropped: frame magic " << magic << ", length " << length;
            break;
        }
        // A frame without a payload is legal and leaves the stream aligned on the next header, but
        // it calls no handler.
        if (length == 0) {
            continue;
        }
        juce::MemoryBlock payload(length);
        if (!ReadExactly(*peer, payload.getData(), static_cast<int>(length))) {
            break;
        }
        Deliver([payload = std::move(payload)](Handlers& handlers) {
            if (handlers.messageReceived) handlers.messageReceived(payload);
        });
    }
    bool dropped_here = false;
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        if (socket_ == peer) {
            socket_.reset();
            dropped_here = true;
        }
    }
    if (dropped_here) {
        peer->close();
    }
    Deliver([](Handlers& handlers) {
        if (handlers.connectionLost) handlers.connectionLost();
    });
}

void VstConnection::Deliver(std::function<void(Handlers&)> call) {
    juce::MessageManager::callAsync([weak = std::weak_ptr<Handlers>(handlers_), call = std::move(call)] {
        if (auto handlers = weak.lock()) {
            call(*handlers);
        }
    });
}

}  // namespace audio
