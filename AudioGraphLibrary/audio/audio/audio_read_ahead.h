#pragma once

#include "audio/audio/raw_audio_pattern.h"
#include "audio/util/pattern_list.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {

// What an imported-audio track shares with the read-ahead thread: its
// patterns, where the device (or the last locate) put it, and whether the
// device is inside its block just now.
struct ReadAheadTrack {
    PatternList<RawAudioPattern> patterns;
    // Timeline frame of the track's next block.
    std::atomic<int64_t> playhead{0};
    std::atomic<bool> deviceInside{false};
    // Read the files on the spot instead of the rings: while nothing reads
    // ahead (a track of its own, an export driving the graph faster than
    // real time), where waiting for the disk breaks no deadline.
    std::atomic<bool> direct{true};
    // Blocks in which some pattern's frames were not in its ring and the
    // track played silence there.
    std::atomic<int64_t> missingBlocks{0};
};

// The thread that keeps the next seconds of every sounding pattern of the
// imported-audio tracks in memory, so the device copies from rings and never
// waits for a page of a decoded file (a busy disk can hold a page fault for a
// second). It follows each track's playhead, a locate included: the rings
// start again where the playhead lands, and the locate waits (briefly) until
// they hold the first part of a second. Behind the playhead it hands the
// file's pages back to the system, so playing a long song does not fill the
// page cache or the program's memory with it. Reads in chunks, round the
// patterns in turn, so every ring has something before any is full.
class AudioReadAhead {
public:
    // Frames a ring holds at most (about 3 s at 44.1 kHz), read per turn, and
    // held before a locate or a start counts as ready.
    static constexpr int kRingFrames = 1 << 17;
    static constexpr int kChunkFrames = 1 << 14;
    static constexpr int kPrimeFrames = 1 << 15;

    AudioReadAhead();
    ~AudioReadAhead();
    AudioReadAhead(const AudioReadAhead&) = delete;
    AudioReadAhead& operator=(const AudioReadAhead&) = delete;

    // Message thread. The track plays from its rings from here on.
    void Add(const std::shared_ptr<ReadAheadTrack>& track);
    // Message thread: every track reads its files itself (an export) or
    // from the rings again.
    void SetDirect(bool direct);
    // Message thread, after a locate or before a start: wakes the thread and
    // waits until every ring holds its first frames at the playhead, at most
    // `timeout`; false when it ran out.
    bool WaitPrimed(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    // Any thread.
    void Wake();

    // Over the tracks present.
    int64_t missingBlocks() const;

private:
    void Run();
    // One chunk for every ring that wants more; true while some ring does.
    // `primed` ends false when a ring lacks its first frames.
    bool Pass(bool& primed);
    std::vector<std::shared_ptr<ReadAheadTrack>> LiveTracks();
    bool Fill(ReadAheadTrack& track, RawAudioPattern& pattern, bool& primed);
    static void FreeRing(const ReadAheadTrack& track, RingSlot& slot);

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable primedChanged;
    std::vector<std::weak_ptr<ReadAheadTrack>> tracks;  // under mutex
    bool direct = false;                                 // under mutex
    uint64_t requested = 0;                              // under mutex
    uint64_t primedUpTo = 0;                             // under mutex
    bool quit = false;                                   // under mutex
    std::vector<float> left;                             // the thread's
    std::vector<float> right;
    std::thread thread;
};

}  // namespace audio
