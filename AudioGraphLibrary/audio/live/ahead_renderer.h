#pragma once

#include "audio/live/wake_bell.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#if defined(__unix__)
#include <time.h>
#endif

namespace audio {

class AheadChain;

// The worker threads that render the singing tracks' chains ahead of the
// device (see AheadChain). Made once; they sleep on a futex the device rings
// after each block in which some chain played from its ring, wake to top
// every ring up to the look-ahead, chunk by chunk, and sleep again. They take
// on the device thread's scheduling and floating-point modes.
//
// The look-ahead is what a setting that passes through a chain (reverb,
// source volume, a new fragment) waits before it is heard; the track's fader,
// pan and mute and the master act at once, after the chains.
class AheadRenderer {
public:
    // 4 blocks of 512 frames, 46 ms at 44.1 kHz.
    static constexpr int kDefaultAheadBlocks = 4;

    static int DefaultWorkerCount();

    explicit AheadRenderer(int workers = DefaultWorkerCount(), int ahead_blocks = kDefaultAheadBlocks);
    ~AheadRenderer();
    AheadRenderer(const AheadRenderer&) = delete;
    AheadRenderer& operator=(const AheadRenderer&) = delete;

    // Message thread: a chain joins (rendering nothing ahead until the next
    // Hold ends), or retires and leaves.
    void Add(std::shared_ptr<AheadChain> chain);
    void Remove(const std::shared_ptr<AheadChain>& chain);
    // Message thread: off, no chain renders ahead (the export renders them).
    void SetEnabled(bool on);

    // Message thread, around a change of the chains' nodes that what was
    // rendered ahead must not outlive (transport, rate, keyboard mode): the
    // chains stop, the singers go back to what the device played, and at
    // the end each chain starts again from its nodes' new state, rendering
    // ahead if its head plays. Holds nest.
    class Hold {
    public:
        // A priming hold starts the chains gated (see OpenWhenPrimed).
        explicit Hold(AheadRenderer* renderer, bool prime = false);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        AheadRenderer* renderer;
    };

    // Message thread, after a priming hold, just before the rest of the
    // transport starts: waits (a few milliseconds) until the workers have
    // filled the rings, so the song's first blocks need nothing from the
    // device, and lets the device play them.
    void OpenWhenPrimed();

    // Device thread, around the graph's pass of a block.
    void BeginBlock(int frames);
    void EndBlock();

    int workerCount() const { return static_cast<int>(threads.size()); }
    // Any thread; from the workers' next round on.
    void setAheadBlocks(int blocks) { aheadBlocks.store(std::max(blocks, 1), std::memory_order_relaxed); }
    int aheadFrames() const;
    // Summed over the chains present: blocks the device rendered itself
    // because a ring lacked them, and blocks a track played silent.
    int64_t deviceRenderedBlocks() const;
    int64_t silentBlocks() const;
    // Summed likewise: blocks in which the device waited for a late worker.
    int64_t waitedBlocks() const;
    // Every worker sleeps on the bell as it is now, the rings topped up for
    // the last block: none takes a chain before the device's next block or a
    // transport change rings the bell again. Lets a test play a block that no
    // worker can be inside.
    bool workersAsleep() const;
    // The workers' CPU time so far, summed (0 where the system does not tell).
    double workerCpuSeconds() const;

private:
    using ChainList = std::vector<std::shared_ptr<AheadChain>>;

    // Over the chains present.
    int64_t Sum(int64_t (AheadChain::*count)() const) const;
    void Work(size_t index);
    void Publish();
    void HoldAll(bool prime);
    void ResumeAll();
    void NoteModes();
    void FollowDevicePriority(int& applied) const;

    std::atomic<int> aheadBlocks;
    ChainList chains;  // message thread
    int holdDepth = 0;
    bool priming = false;
    bool enabled = true;
    // The workers' copy of the list, swapped whole.
    std::shared_ptr<const ChainList> published = std::make_shared<const ChainList>();

    std::atomic<int> blockFrames{512};
    std::atomic<intptr_t> fpModes{0};
    std::atomic<bool> fpKnown{false};
    // policy << 8 | priority of the device thread; -1 until known.
    std::atomic<int> devicePriority{-1};
    std::thread::id deviceThread;
    // Per worker: the bell's value it sleeps on, or kAwake.
    static constexpr int64_t kAwake = -1;
    std::vector<std::atomic<int64_t>> parkedOn;
    // Some chain renders ahead: only then do the device's blocks wake the workers.
    std::atomic<bool> anyAhead{false};
    WakeBell bell;
    std::atomic<bool> quit{false};
    std::vector<std::thread> threads;
#if defined(__unix__)
    std::vector<clockid_t> workerClocks;
#endif
};

}  // namespace audio
