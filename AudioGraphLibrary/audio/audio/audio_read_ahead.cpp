/*
 * Runs reader threads that fill one ring per on-disk pattern from the playhead onwards. Each
 * thread loops in Run: it notes the generation asked for, lets Pass prefetch and then read one
 * chunk per ring, and records the generation as primed if its rings have their first frames. The
 * lowest generation among the readers is the one published. The mutex guards the track list, the
 * requests and the progress, but is not held while files are read. Rings are handed over and
 * withdrawn through the slot's visible pointer.
 */
#include "audio/audio/audio_read_ahead.h"

#include <algorithm>

#include "audio/util/usable_cores.h"

#if defined(__linux__)
#include <pthread.h>
#endif

namespace audio {

namespace {

// How often a reader tops the rings up while nothing wakes it.
constexpr auto kRound = std::chrono::milliseconds(20);
// The file's pages behind the playhead are handed back a second or so at a time.
constexpr int64_t kReleaseStep = 1 << 16;
// Readers wait for the disk, not for a core: a few keep several requests in
// the disk's queue without crowding the machine.
constexpr int kMaxReaders = 4;

// Doubles from one chunk until the audio fits or the maximum is reached: 40000 frames get a ring
// of 65536, and anything above 65536 gets 131072.
int RingCapacity(int64_t frames) {
    int capacity = AudioReadAhead::kChunkFrames;
    while (capacity < AudioReadAhead::kRingFrames && capacity < frames) {
        capacity *= 2;
    }
    return capacity;
}

// The content frames [from, to) of the pattern that the next seconds of its
// track's timeline play; empty when none.
struct Stretch {
    int64_t from = 0;
    int64_t to = 0;
    bool empty() const { return from >= to; }
};

// Clips the ring's reach to the play range and the audio, then subtracts the content start. With
// the playhead at 50000 and content starting at 8000, reading begins at content frame 42000 and
// goes no further than 173072. A playhead past the play end gives an empty stretch.
Stretch Ahead(const ReadAheadTrack& track, const RawAudioPattern& pattern, const CachedAudio& audio) {
    const int64_t playhead = track.playhead.load();
    const int64_t content = pattern.realStart();
    const int64_t first = std::max({playhead, static_cast<int64_t>(pattern.playStart()), content});
    const int64_t last = std::min({static_cast<int64_t>(pattern.playEnd()), content + audio.frames(),
                                   playhead + AudioReadAhead::kRingFrames});
    return {first - content, last - content};
}

}  // namespace

int AudioReadAhead::DefaultReaderCount() { return std::clamp(UsableCores() - 1, 1, kMaxReaders); }

AudioReadAhead::AudioReadAhead(int count) {
    const int made = std::clamp(count, 1, kMaxReaders);
    // The vector is complete before the first thread starts, because Run indexes it and scans all
    // of it; growing it meanwhile would move elements under a running reader.
    for (int i = 0; i < made; ++i) {
        readers.push_back(std::make_unique<Reader>());
    }
    for (size_t i = 0; i < readers.size(); ++i) {
        readers[i]->thread = std::thread([this, i] { Run(i); });
    }
}

AudioReadAhead::~AudioReadAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex so that a reader between its check and its wait cannot miss it. The
        // joins come after the unlock, since a reader needs the mutex to see the flag.
        quit = true;
    }
    wake.notify_all();
    primedChanged.notify_all();
    for (const auto& reader : readers) {
        reader->thread.join();
    }
}

void AudioReadAhead::Add(const std::shared_ptr<ReadAheadTrack>& track) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Takes over the current mode, so a track added while SetDirect is on starts out direct as
        // well.
        track->direct.store(direct);
        // To the reader with the fewest tracks, for good.
        std::vector<int> load(readers.size(), 0);
        for (const Entry& entry : tracks) {
            ++load[entry.reader];
        }
        // A tie goes to the lowest index: loads of 2, 1, 1 pick reader 1.
        const auto least = std::min_element(load.begin(), load.end()) - load.begin();
        tracks.push_back({track, static_cast<size_t>(least)});
    }
    // Outside the block above because Prime locks the same mutex, which is not recursive.
    Prime();
}

void AudioReadAhead::SetDirect(bool on) {
    std::lock_guard<std::mutex> lock(mutex);
    direct = on;
    for (const Entry& entry : tracks) {
        if (auto track = entry.track.lock()) {
            track->direct.store(on);
        }
    }
    wake.notify_all();
}

// The caller holds the mutex. The atomic copy lets Pass notice a newer generation between reads
// without locking.
uint64_t AudioReadAhead::NextGenerationLocked() {
    ++requested;
    requestedNow.store(requested, std::memory_order_release);
    wake.notify_all();
    return requested;
}

uint64_t AudioReadAhead::Prime() {
    std::lock_guard<std::mutex> lock(mutex);
    return NextGenerationLocked();
}

bool AudioReadAhead::WaitPrimed(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    // Asked for under the lock that the wait then releases, so the notification for this
    // generation cannot slip in before the wait begins.
    const uint64_t asked = NextGenerationLocked();
    return primedChanged.wait_for(lock, timeout, [&] { return primedGeneration() >= asked || quit; });
}

int64_t AudioReadAhead::missingBlocks() const {
    std::lock_guard<std::mutex> lock(mutex);
    int64_t sum = 0;
    for (const Entry& entry : tracks) {
        if (auto track = entry.track.lock()) {
            sum += track->missingBlocks.load(std::memory_order_relaxed);
        }
    }
    return sum;
}

// Returning shared pointers keeps the tracks alive for the whole pass. Expired entries of other
// readers are erased too, which moves no track to another reader because each entry stores its
// reader's index.
std::vector<std::shared_ptr<ReadAheadTrack>> AudioReadAhead::LiveTracks(size_t index) {
    std::lock_guard<std::mutex> lock(mutex);
    tracks.erase(std::remove_if(tracks.begin(), tracks.end(), [](const Entry& entry) { return entry.track.expired(); }),
                 tracks.end());
    std::vector<std::shared_ptr<ReadAheadTrack>> live;
    for (const Entry& entry : tracks) {
        if (entry.reader != index) {
            continue;
        }
        if (auto track = entry.track.lock()) {
            live.push_back(std::move(track));
        }
    }
    return live;
}

void AudioReadAhead::Run(size_t index) {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "audio read");
#endif
    Reader& reader = *readers[index];
    for (;;) {
        uint64_t asked = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (quit) {
                return;
            }
            // Read before the pass, so only a generation whose playheads the pass could see is
            // credited; one asked for meanwhile needs another pass.
            asked = requested;
        }
        bool primed = true;
        const bool more = Pass(reader, index, asked, primed);
        std::unique_lock<std::mutex> lock(mutex);
        if (primed && reader.primedUpTo < asked) {
            reader.primedUpTo = asked;
            uint64_t least = reader.primedUpTo;
            for (const auto& each : readers) {
                least = std::min(least, each->primedUpTo);
            }
            // Only the slowest reader moves the published value: with readers at 5, 5 and 4, it
            // goes from 4 to 5 when the last one reaches 5. A reader without tracks finishes its
            // pass primed and holds nobody back.
            if (least > primedAll.load(std::memory_order_relaxed)) {
                primedAll.store(least, std::memory_order_release);
                primedChanged.notify_all();
            }
        }
        // While some ring wants more, the next pass starts at once. Otherwise the predicate
        // catches a request made during the pass, which would be lost by waiting for a
        // notification alone.
        if (!more) {
            wake.wait_for(lock, kRound, [&] { return quit || requested != asked; });
        }
    }
}

bool AudioReadAhead::Pass(Reader& reader, size_t index, uint64_t asked, bool& primed) {
    const std::vector<std::shared_ptr<ReadAheadTrack>> live = LiveTracks(index);
    for (const auto& track : live) {
        for (const auto& pattern : track->patterns.Patterns()) {
            PrefetchStart(*track, *pattern);
        }
    }
    bool more = false;
    for (const auto& track : live) {
        for (const auto& pattern : track->patterns.Patterns()) {
            if (requestedNow.load(std::memory_order_acquire) != asked) {
                // A locate since: its place comes first.
                primed = false;
                return true;
            }
            bool ready = true;
            // Fill stands on the left so that an earlier true cannot short-circuit it and leave
            // this ring unserved.
            more = Fill(reader, *track, *pattern, ready) || more;
            primed = primed && ready;
        }
    }
    return more;
}

void AudioReadAhead::PrefetchStart(const ReadAheadTrack& track, RawAudioPattern& pattern) {
    const std::shared_ptr<const CachedAudio> audio = pattern.AudioForReadAhead();
    if (track.direct.load() || audio == nullptr || !audio->onDisk()) {
        return;
    }
    const Stretch ahead = Ahead(track, pattern, *audio);
    if (ahead.empty()) {
        return;
    }
    int64_t held = ahead.from;
    const AudioRing* ring = pattern.readAheadSlot().owned.get();
    // What the ring already holds from the playhead on is not asked for again: with the playhead
    // at 42000 and a ring covering 40000 to 50000, only 50000 to 58384 is requested.
    if (ring != nullptr && ring->owner() == audio.get() && ring->start() <= ahead.from && ahead.from <= ring->end()) {
        held = ring->end();
    }
    const int64_t wanted = std::min(ahead.to, ahead.from + kPrimeFrames);
    if (held < wanted) {
        audio->Prefetch(held, wanted);
    }
}

bool AudioReadAhead::Fill(Reader& reader, ReadAheadTrack& track, RawAudioPattern& pattern, bool& primed) {
    RingSlot& slot = pattern.readAheadSlot();
    const std::shared_ptr<const CachedAudio> audio = pattern.AudioForReadAhead();
    if (track.direct.load() || audio == nullptr || !audio->onDisk()) {
        // The caller's primed flag stays true on this path, so a pattern that needs no ring does
        // not delay the generation.
        FreeRing(track, slot);
        return false;
    }
    const Stretch ahead = Ahead(track, pattern, *audio);
    if (ahead.empty()) {
        FreeRing(track, slot);
        return false;
    }
    const int64_t from = ahead.from;
    AudioRing* ring = slot.owned.get();
    if (ring == nullptr) {
        slot.owned = std::make_unique<AudioRing>(RingCapacity(audio->frames()));
        ring = slot.owned.get();
        ring->Reset(audio, from);
        // Made visible only after the reset, so the device cannot meet a ring without audio and
        // position.
        slot.visible.store(ring);
    } else if (ring->owner() != audio.get() || from < ring->start() || from > ring->end()) {
        // Nothing held is of use for other audio or a playhead outside the ring. A jump that lands
        // inside it takes the branch below and keeps the frames from there on.
        ring->Reset(audio, from);
    } else {
        ring->DropBefore(from);
    }
    // Follows the playhead back after a backward locate; otherwise pages read again from the
    // earlier place would not be released until playback passed the old mark.
    slot.releasedBefore = std::min(slot.releasedBefore, from);
    if (from - slot.releasedBefore >= kReleaseStep) {
        audio->ReleasePages(slot.releasedBefore, from);
        slot.releasedBefore = from;
    }
    const int64_t limit = std::min(ahead.to, ring->start() + ring->capacity());
    // Capped by the limit, so a pattern with only 5000 frames left counts as primed once it holds
    // those.
    const int64_t start_needs = std::min<int64_t>(from + kPrimeFrames, limit);
    // Until every ring holds what a start needs, no ring reads beyond it.
    const int64_t target = ring->end() < start_needs ? start_needs : limit;
    if (ring->end() < target) {
        // At most one chunk per call, which is what makes the rings take turns.
        const int count = static_cast<int>(std::min<int64_t>(kChunkFrames, target - ring->end()));
        audio->Read(0, ring->end(), count, reader.left.data());
        audio->Read(1, ring->end(), count, reader.right.data());
        ring->Append(reader.left.data(), reader.right.data(), count);
        // The disk reads the next chunk while the other rings are served.
        if (ring->end() < limit) {
            audio->Prefetch(ring->end(), std::min<int64_t>(limit, ring->end() + kChunkFrames));
        }
    }
    primed = ring->end() >= start_needs;
    return ring->end() < limit;
}

void AudioReadAhead::FreeRing(const ReadAheadTrack& track, RingSlot& slot) {
    if (slot.owned == nullptr) {
        return;
    }
    // The device takes a ring only inside its block: once it is out, no block
    // can reach this one any more.
    slot.visible.store(nullptr);
    // Both operations use the default sequentially consistent order; with a weaker one the flag
    // could be read before the null pointer is visible, and the ring freed while a block still
    // uses it.
    while (track.deviceInside.load()) {
        std::this_thread::yield();
    }
    slot.owned.reset();
}

}  // namespace audio
