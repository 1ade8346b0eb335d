#pragma once

#include "audio/live/inheriting_lock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace audio {

class ProcessorBase;

// A singing track's singer and reverb, rendered ahead of the device into a
// ring of frames while the song plays, so the device's pass only copies the
// track's next frames (the track's fader, pan and mute come after, on the
// device). Whoever renders the chain holds its claim: a worker for one chunk
// at a time, the device thread for a block the ring lacks, the message
// thread (Hold) while the transport changes the nodes. A ring a late worker
// left short the device tops up itself; if that worker is inside the chain,
// the device waits for its chunk, the worker running at the device's
// priority meanwhile (InheritingLock): the chain's state is in one place, so
// silence would be the only other answer. While the message thread holds a
// chain that renders ahead, the device plays the track silent (counted) and
// catches up later. A chain that renders nothing ahead the device renders
// even while the message thread holds it, as the graph alone would.
//
// While the singer is stopped (or plays the keyboard) nothing is rendered
// ahead: the device renders the chain in its own block, so live notes and
// the reverb's tail after a stop sound at once.
class AheadChain {
public:
    static constexpr int kCapacity = 16384;  // frames, a power of two
    // The longest chunk rendered at once; longer blocks are rendered in parts.
    static constexpr int kMaxChunk = 4096;

    // The nodes the graph runs, each a ProcessorBase: the head's output
    // feeds the last node and nothing else.
    AheadChain(ProcessorBase& head, ProcessorBase& last);
    AheadChain(const AheadChain&) = delete;
    AheadChain& operator=(const AheadChain&) = delete;

    // True on a thread while it renders a chain's nodes itself.
    static bool RenderingHere();

    // Device thread, in the graph's pass at the last node: the block's output.
    void Play(juce::AudioBuffer<float>& buffer);

    // Worker: renders one chunk if the ring holds less than `target` frames
    // and no one else holds the chain; true when it rendered.
    bool RenderAhead(int chunk, int target);

    // Message thread. Hold waits for the chain's renderer to finish its
    // chunk and keeps everyone else off; Resume drops what was rendered
    // ahead, so the device plays the nodes' new state from its next block.
    // Unless told otherwise, a chain that renders nothing ahead goes on
    // sounding on the device meanwhile (a reverb's tail, the keyboard).
    void Hold(bool device_may_render = true);
    // Puts the singer back to the frames the device has played.
    void RewindToPlayed();
    // Renders ahead from here if allowed and the head plays (playsAhead).
    // A gated chain fills its ring while the device plays it silent and
    // stays put, until Open.
    void Resume(bool allowed, bool gate = false);
    void Open() { gated.store(false, std::memory_order_release); }
    // The nodes leave the graph: nothing renders them from here on.
    void Retire();

    bool isRetired() const { return retired.load(std::memory_order_acquire); }
    bool rendersAhead() const { return ahead.load(std::memory_order_acquire); }
    int64_t framesAhead() const;
    // Blocks the device rendered itself, or played silent during a transport
    // change, while rendering ahead.
    int64_t deviceRenderedBlocks() const { return deviceRendered.load(std::memory_order_relaxed); }
    int64_t silentBlocks() const { return silent.load(std::memory_order_relaxed); }
    // Blocks in which the device waited for a worker inside the chain.
    int64_t waitedBlocks() const { return waited.load(std::memory_order_relaxed); }

private:
    static constexpr int kEpochShift = 48;
    static constexpr uint64_t kIndexMask = (uint64_t{1} << kEpochShift) - 1;

    void PlayPart(float* const* out, int frames);
    bool TryClaim();
    // Device thread: waits for the worker inside the chain; false when the
    // message thread holds it or is about to, or the worker stays inside for
    // half a second.
    bool WaitForWorker();
    void Release();
    void Unhold();
    void WaitForDeviceBesideHold() const;
    // Device thread, while the message thread holds a chain that renders
    // nothing ahead: the block is rendered as if the hold came after it.
    bool RenderBesideHold(float* const* out, int frames);
    // The claim holder: the chain's next frames into out (two channels).
    void RenderInto(float* const* out, int frames);
    // The claim holder: frames into the ring at the write index.
    void RenderToRing(int frames);
    // The claim holder: frames the device passed over while silent are not
    // rendered; the singer skips them.
    void CatchUp(int64_t read_index);
    // The first frame the device is to play after the last flush.
    int64_t NextPlayed() const;
    void AdoptFlush();
    void CopyOut(int64_t from, float* const* out, int frames) const;

    ProcessorBase& head;
    ProcessorBase& last;
    std::array<std::vector<float>, 2> ring;
    std::array<std::vector<float>, 2> scratch;
    juce::MidiBuffer midi;

    InheritingLock claim;
    // The message thread holds the claim or waits for it.
    std::atomic<bool> holdWanted{false};
    std::atomic<bool> ahead{false};
    std::atomic<bool> retired{false};
    std::atomic<bool> gated{false};
    std::atomic<bool> heldByMessageThread{false};
    std::atomic<bool> deviceInside{false};
    // Frames rendered into the ring, and frames the device has played (it
    // runs past `written` while the track is silent during a hold).
    std::atomic<int64_t> written{0};
    std::atomic<int64_t> played{0};
    // The last flush: epoch << 48 | the write index the device goes on from.
    std::atomic<uint64_t> flush{0};
    std::atomic<uint64_t> adoptedEpoch{0};
    // Message thread: the singer's position at the last flush's index.
    int64_t baseIndex = 0;
    int basePosition = 0;

    std::atomic<int64_t> deviceRendered{0};
    std::atomic<int64_t> silent{0};
    std::atomic<int64_t> waited{0};
};

}  // namespace audio
