#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace audio {

class AudioReadAhead;

// Holds the whole transport after a locate or a start until the read-ahead's
// rings hold the new place's first frames: the device plays silence and no
// node moves on meanwhile, so every track goes on together once the rings
// are ready, and the editor never waits for the disk. A disk slower than the
// limit gets the song anyway, its missing frames silent (and counted).
class TransportGate {
public:
    explicit TransportGate(const AudioReadAhead& read_ahead) : readAhead(read_ahead) {}
    TransportGate(const TransportGate&) = delete;
    TransportGate& operator=(const TransportGate&) = delete;

    // Message thread: from the next block on the transport waits, at most
    // `limit`, until Await names the rings' generation it waits for. Returns
    // once no block plays any more (a block under way ends first, a matter
    // of the graph's work), so the nodes' places may change.
    void Close(std::chrono::milliseconds limit);
    // Message thread, after Close: the read-ahead generation
    // (AudioReadAhead::Prime) that opens the gate.
    void Await(uint64_t generation);
    // Message thread: nothing to wait for any more (a stop).
    void Open();

    // Device thread, once a block: true when the block plays (then EndBlock
    // after the graph's pass), false when it is to be silence with the graph
    // left as it is. Never waits.
    bool Passes();
    void EndBlock() { playingBlock.store(false, std::memory_order_seq_cst); }

    bool closed() const { return awaited.load(std::memory_order_acquire) != 0; }
    // Blocks the device played silent so far waiting for the rings.
    int64_t heldBlocks() const { return held.load(std::memory_order_relaxed); }

private:
    static int64_t Now();

    const AudioReadAhead& readAhead;
    // The generation waited for; 0 while open.
    std::atomic<uint64_t> awaited{0};
    std::atomic<int64_t> deadline{0};  // steady clock, ns
    std::atomic<int64_t> held{0};
    std::atomic<bool> playingBlock{false};
};

}  // namespace audio
