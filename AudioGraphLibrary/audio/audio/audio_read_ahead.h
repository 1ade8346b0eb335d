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

// What an imported-audio track shares with the read-ahead threads: its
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

// The threads that keep the next seconds of every sounding pattern of the
// imported-audio tracks in memory, so the device copies from rings and never
// waits for a page of a decoded file (a busy disk can hold a page fault for a
// second). They follow each track's playhead, a locate included: the rings
// start again where the playhead lands, and a generation asked for with
// Prime counts as primed once every ring holds its first frames there (the
// transport waits for that, see TransportGate, not the caller). Behind the
// playhead they hand the file's pages back to the system, so playing a long
// song does not fill the page cache or the program's memory with it.
//
// Each track belongs to one reader thread, so every ring has one writer; the
// readers wait for the disk side by side. A reader reads in chunks, round its
// patterns in turn, so every ring has something before any is full: after a
// locate first the stretch a start needs, for every ring, and the disk is
// asked for those stretches all at once before the first is read.
class AudioReadAhead {
public:
    // Frames a ring holds at most (about 3 s at 44.1 kHz), read per turn, and
    // held at the playhead before a locate or a start counts as ready.
    static constexpr int kRingFrames = 1 << 17;
    static constexpr int kChunkFrames = 1 << 14;
    static constexpr int kPrimeFrames = 1 << 14;

    static int DefaultReaderCount();

    explicit AudioReadAhead(int readers = DefaultReaderCount());
    ~AudioReadAhead();
    AudioReadAhead(const AudioReadAhead&) = delete;
    AudioReadAhead& operator=(const AudioReadAhead&) = delete;

    // Message thread. The track plays from its rings from here on.
    void Add(const std::shared_ptr<ReadAheadTrack>& track);
    // Message thread: every track reads its files itself (an export) or
    // from the rings again.
    void SetDirect(bool direct);
    // Any thread, after a locate or before a start: the readers start over
    // from the playheads as they are now. Returns the generation that
    // primedGeneration reaches once every ring holds its first frames there.
    uint64_t Prime();
    // Any thread, the device's included: never waits.
    uint64_t primedGeneration() const { return primedAll.load(std::memory_order_acquire); }
    // A thread that may wait (not the editor's, nor the device's): Prime,
    // then wait until that generation is primed, at most `timeout`; false
    // when it ran out.
    bool WaitPrimed(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

    // Over the tracks present.
    int64_t missingBlocks() const;
    int readerCount() const { return static_cast<int>(readers.size()); }

private:
    struct Entry {
        std::weak_ptr<ReadAheadTrack> track;
        size_t reader = 0;
    };
    // One thread's scratch and progress.
    struct Reader {
        std::vector<float> left = std::vector<float>(static_cast<size_t>(kChunkFrames));
        std::vector<float> right = std::vector<float>(static_cast<size_t>(kChunkFrames));
        uint64_t primedUpTo = 0;  // under mutex
        std::thread thread;
    };

    void Run(size_t index);
    // One chunk for every ring of the reader that wants more; true while
    // some ring does, or when a newer generation cut the pass short.
    // `primed` ends false when a ring lacks its first frames.
    bool Pass(Reader& reader, size_t index, uint64_t asked, bool& primed);
    std::vector<std::shared_ptr<ReadAheadTrack>> LiveTracks(size_t index);
    bool Fill(Reader& reader, ReadAheadTrack& track, RawAudioPattern& pattern, bool& primed);
    // Asks the disk for what the pattern's ring lacks of its first frames.
    static void PrefetchStart(const ReadAheadTrack& track, RawAudioPattern& pattern);
    static void FreeRing(const ReadAheadTrack& track, RingSlot& slot);
    uint64_t NextGenerationLocked();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable primedChanged;
    std::vector<Entry> tracks;                   // under mutex
    bool direct = false;                         // under mutex
    uint64_t requested = 0;                      // under mutex
    bool quit = false;                           // under mutex
    std::atomic<uint64_t> requestedNow{0};       // `requested`, read between reads
    std::atomic<uint64_t> primedAll{0};          // the least of the readers' primedUpTo
    std::vector<std::unique_ptr<Reader>> readers;
};

}  // namespace audio
