#include "audio/audio/audio_read_ahead.h"

#include <algorithm>

namespace audio {

namespace {

// How often the thread tops the rings up while nothing wakes it.
constexpr auto kRound = std::chrono::milliseconds(20);
// The file's pages behind the playhead are handed back a second or so at a time.
constexpr int64_t kReleaseStep = 1 << 16;

int RingCapacity(int64_t frames) {
    int capacity = AudioReadAhead::kChunkFrames;
    while (capacity < AudioReadAhead::kRingFrames && capacity < frames) {
        capacity *= 2;
    }
    return capacity;
}

}  // namespace

AudioReadAhead::AudioReadAhead()
    : left(static_cast<size_t>(kChunkFrames)), right(static_cast<size_t>(kChunkFrames)), thread([this] { Run(); }) {}

AudioReadAhead::~AudioReadAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    wake.notify_all();
    thread.join();
}

void AudioReadAhead::Add(const std::shared_ptr<ReadAheadTrack>& track) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        track->direct.store(direct);
        tracks.push_back(track);
    }
    Wake();
}

void AudioReadAhead::SetDirect(bool on) {
    std::lock_guard<std::mutex> lock(mutex);
    direct = on;
    for (const auto& weak : tracks) {
        if (auto track = weak.lock()) {
            track->direct.store(on);
        }
    }
    wake.notify_all();
}

bool AudioReadAhead::WaitPrimed(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    const uint64_t asked = ++requested;
    wake.notify_all();
    return primedChanged.wait_for(lock, timeout, [&] { return primedUpTo >= asked || quit; });
}

void AudioReadAhead::Wake() {
    std::lock_guard<std::mutex> lock(mutex);
    ++requested;
    wake.notify_all();
}

int64_t AudioReadAhead::missingBlocks() const {
    std::lock_guard<std::mutex> lock(mutex);
    int64_t sum = 0;
    for (const auto& weak : tracks) {
        if (auto track = weak.lock()) {
            sum += track->missingBlocks.load(std::memory_order_relaxed);
        }
    }
    return sum;
}

std::vector<std::shared_ptr<ReadAheadTrack>> AudioReadAhead::LiveTracks() {
    std::lock_guard<std::mutex> lock(mutex);
    tracks.erase(std::remove_if(tracks.begin(), tracks.end(), [](const auto& weak) { return weak.expired(); }),
                 tracks.end());
    std::vector<std::shared_ptr<ReadAheadTrack>> live;
    for (const auto& weak : tracks) {
        if (auto track = weak.lock()) {
            live.push_back(std::move(track));
        }
    }
    return live;
}

void AudioReadAhead::Run() {
    for (;;) {
        uint64_t asked = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (quit) {
                return;
            }
            asked = requested;
        }
        bool primed = true;
        const bool more = Pass(primed);
        std::unique_lock<std::mutex> lock(mutex);
        if (primed && primedUpTo < asked) {
            primedUpTo = asked;
            primedChanged.notify_all();
        }
        if (!more) {
            wake.wait_for(lock, kRound, [&] { return quit || requested != asked; });
        }
    }
}

bool AudioReadAhead::Pass(bool& primed) {
    bool more = false;
    for (const auto& track : LiveTracks()) {
        for (const auto& pattern : track->patterns.Patterns()) {
            bool ready = true;
            more = Fill(*track, *pattern, ready) || more;
            primed = primed && ready;
        }
    }
    return more;
}

bool AudioReadAhead::Fill(ReadAheadTrack& track, RawAudioPattern& pattern, bool& primed) {
    RingSlot& slot = pattern.readAheadSlot();
    const std::shared_ptr<const CachedAudio> audio = pattern.AudioForReadAhead();
    if (track.direct.load() || audio == nullptr || !audio->onDisk()) {
        FreeRing(track, slot);
        return false;
    }
    // The content frames the next seconds of the timeline play.
    const int64_t playhead = track.playhead.load();
    const int64_t content = pattern.realStart();
    const int64_t first = std::max({playhead, static_cast<int64_t>(pattern.playStart()), content});
    const int64_t last = std::min({static_cast<int64_t>(pattern.playEnd()), content + audio->frames(),
                                   playhead + kRingFrames});
    if (first >= last) {
        FreeRing(track, slot);
        return false;
    }
    const int64_t from = first - content;
    AudioRing* ring = slot.owned.get();
    if (ring == nullptr) {
        slot.owned = std::make_unique<AudioRing>(RingCapacity(audio->frames()));
        ring = slot.owned.get();
        ring->Reset(audio, from);
        slot.visible.store(ring);
    } else if (ring->owner() != audio.get() || from < ring->start() || from > ring->end()) {
        ring->Reset(audio, from);
    } else {
        ring->DropBefore(from);
    }
    slot.releasedBefore = std::min(slot.releasedBefore, from);
    if (from - slot.releasedBefore >= kReleaseStep) {
        audio->ReleasePages(slot.releasedBefore, from);
        slot.releasedBefore = from;
    }
    const int64_t limit = std::min(last - content, ring->start() + ring->capacity());
    const auto ready = [&] { return ring->end() - from >= std::min<int64_t>(kPrimeFrames, limit - from); };
    if (ring->end() < limit) {
        const int count = static_cast<int>(std::min<int64_t>(kChunkFrames, limit - ring->end()));
        audio->Read(0, ring->end(), count, left.data());
        audio->Read(1, ring->end(), count, right.data());
        ring->Append(left.data(), right.data(), count);
    }
    primed = ready();
    return ring->end() < limit;
}

void AudioReadAhead::FreeRing(const ReadAheadTrack& track, RingSlot& slot) {
    if (slot.owned == nullptr) {
        return;
    }
    // The device takes a ring only inside its block: once it is out, no block
    // can reach this one any more.
    slot.visible.store(nullptr);
    while (track.deviceInside.load()) {
        std::this_thread::yield();
    }
    slot.owned.reset();
}

}  // namespace audio
