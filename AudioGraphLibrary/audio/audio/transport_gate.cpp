#include "audio/audio/transport_gate.h"

#include "audio/audio/audio_read_ahead.h"

#include <limits>
#include <thread>

namespace audio {

int64_t TransportGate::Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TransportGate::Close(std::chrono::milliseconds limit) {
    // The deadline first: a block that sees the gate closed sees its deadline.
    deadline.store(Now() + std::chrono::duration_cast<std::chrono::nanoseconds>(limit).count(),
                   std::memory_order_relaxed);
    awaited.store(std::numeric_limits<uint64_t>::max(), std::memory_order_seq_cst);
    // A block that saw the gate open before this would end with the nodes'
    // old places over the new ones.
    while (playingBlock.load(std::memory_order_seq_cst)) {
        std::this_thread::yield();
    }
}

void TransportGate::Await(uint64_t generation) {
    uint64_t closed = std::numeric_limits<uint64_t>::max();
    awaited.compare_exchange_strong(closed, generation, std::memory_order_acq_rel);
}

void TransportGate::Open() { awaited.store(0, std::memory_order_release); }

bool TransportGate::Passes() {
    playingBlock.store(true, std::memory_order_seq_cst);
    uint64_t wanted = awaited.load(std::memory_order_seq_cst);
    if (wanted == 0) {
        return true;
    }
    if (readAhead.primedGeneration() >= wanted || Now() >= deadline.load(std::memory_order_relaxed)) {
        // A locate that came meanwhile keeps the gate closed for its own generation.
        awaited.compare_exchange_strong(wanted, 0, std::memory_order_acq_rel);
        return true;
    }
    held.fetch_add(1, std::memory_order_relaxed);
    playingBlock.store(false, std::memory_order_seq_cst);
    return false;
}

}  // namespace audio
