/*
 * Renders a track's chain of nodes into a stereo ring before the device needs it, and plays from
 * that ring. RenderAhead fills it from a worker, Play empties it on the device thread and renders
 * what is missing, and the message thread puts Hold and Resume or Unhold around its changes.
 * Whoever renders owns the claim, except for a device block let in beside a hold. The written and
 * played counters are running frame indices whose low bits give the slot, and a flush from Resume
 * tells the device where to read on.
 */
#include "audio/live/ahead_chain.h"

#include "audio/node/processor_base.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace audio {

namespace {

// Set per thread, so code called by the nodes can ask through RenderingHere whether this chain
// code is running it.
thread_local bool renderingChain = false;

// With a power of two the mask replaces a division: in a ring of 8, index 13 lies in slot 5.
constexpr int64_t kRingMask = AheadChain::kCapacity - 1;
static_assert((AheadChain::kCapacity & kRingMask) == 0, "the ring's size is a power of two");

}  // namespace

AheadChain::AheadChain(ProcessorBase& head_node, ProcessorBase& last_node) : head(head_node), last(last_node) {
    for (std::vector<float>& side : ring) {
        side.assign(kCapacity, 0.0f);
    }
    for (std::vector<float>& side : scratch) {
        side.assign(kMaxChunk, 0.0f);
    }
}

bool AheadChain::RenderingHere() { return renderingChain; }

bool AheadChain::TryClaim() { return claim.TryLock(); }

// On true the caller owns the claim and must release it.
bool AheadChain::WaitForWorker() {
    // In short waits: a hold that starts meanwhile may go on to wait for the
    // device's pass, which waits here. A worker that never leaves its chunk
    // (a fault) costs this track its block, not the device all of them.
    constexpr int kLongestWaitMs = 500;
    for (int waited_ms = 0; waited_ms < kLongestWaitMs && !holdWanted.load(std::memory_order_seq_cst); ++waited_ms) {
        if (claim.LockWithin(std::chrono::milliseconds(1))) {
            waited.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

void AheadChain::Release() { claim.Unlock(); }

// The view writes straight into the caller's channels, the last node working on what the head left
// there. The nodes and the midi buffer are shared, so two threads must never be in here together.
void AheadChain::RenderInto(float* const* out, int frames) {
    juce::AudioBuffer<float> view(out, 2, frames);
    renderingChain = true;
    head.processBlock(view, midi);
    last.processBlock(view, midi);
    renderingChain = false;
}

// Needs the claim, which makes the caller the only writer of written. It does not check for room:
// the caller makes sure that no frame still to be played is overwritten.
void AheadChain::RenderToRing(int frames) {
    float* parts[2] = {scratch[0].data(), scratch[1].data()};
    while (frames > 0) {
        const int count = std::min(frames, kMaxChunk);
        RenderInto(parts, count);
        const int64_t at = written.load(std::memory_order_relaxed);
        const int64_t slot = at & kRingMask;
        // In a ring of 8 with written at 14, 5 frames start at slot 6: two go to slots 6 and 7,
        // three to slots 0 to 2.
        const int first = static_cast<int>(std::min<int64_t>(count, kCapacity - slot));
        for (int c = 0; c < 2; ++c) {
            std::copy(parts[c], parts[c] + first, ring[static_cast<size_t>(c)].begin() + slot);
            std::copy(parts[c] + first, parts[c] + count, ring[static_cast<size_t>(c)].begin());
        }
        // Stored after the samples, so a thread that reads the new index also sees the frames
        // below it.
        written.store(at + count, std::memory_order_release);
        frames -= count;
    }
}

void AheadChain::CopyOut(int64_t from, float* const* out, int frames) const {
    const int64_t slot = from & kRingMask;
    const int first = static_cast<int>(std::min<int64_t>(frames, kCapacity - slot));
    for (size_t c = 0; c < 2; ++c) {
        const float* side = ring[c].data();
        std::copy(side + slot, side + slot + first, out[c]);
        std::copy(side, side + (frames - first), out[c] + first);
    }
}

// After blocks played as silence the device may be past the last rendered frame. With written at
// 1000 and reading at 1512, the head skips 512 frames and the track stays in time; the skipped
// slots are never read. Needs the claim.
void AheadChain::CatchUp(int64_t read_index) {
    const int64_t at = written.load(std::memory_order_relaxed);
    if (read_index > at) {
        head.setPosition(head.getPosition() + static_cast<int>(read_index - at));
        written.store(read_index, std::memory_order_release);
    }
}

// Only the device thread writes played, so a flush it has not adopted yet leaves that value
// outdated. Until then the index inside the flush is the one that counts.
int64_t AheadChain::NextPlayed() const {
    const uint64_t last_flush = flush.load(std::memory_order_acquire);
    if (adoptedEpoch.load(std::memory_order_acquire) != last_flush >> kEpochShift) {
        return static_cast<int64_t>(last_flush & kIndexMask);
    }
    return played.load(std::memory_order_acquire);
}

void AheadChain::AdoptFlush() {
    const uint64_t last_flush = flush.load(std::memory_order_acquire);
    const uint64_t epoch = last_flush >> kEpochShift;
    if (epoch != adoptedEpoch.load(std::memory_order_relaxed)) {
        // The index goes before the epoch: a thread that sees the new epoch in NextPlayed then
        // also sees an index at least as new.
        played.store(static_cast<int64_t>(last_flush & kIndexMask), std::memory_order_relaxed);
        adoptedEpoch.store(epoch, std::memory_order_release);
    }
}

int64_t AheadChain::framesAhead() const { return written.load(std::memory_order_acquire) - NextPlayed(); }

void AheadChain::Play(juce::AudioBuffer<float>& buffer) {
    const int total = buffer.getNumSamples();
    if (buffer.getNumChannels() < 2) {
        buffer.clear();
        return;
    }
    // Longer blocks than the chunks are played in parts.
    for (int offset = 0; offset < total; offset += kMaxChunk) {
        float* out[2] = {buffer.getWritePointer(0, offset), buffer.getWritePointer(1, offset)};
        PlayPart(out, std::min(kMaxChunk, total - offset));
    }
}

// Tries the cheapest way first: copying finished frames without the claim, then rendering with it
// or beside a hold, then waiting for the worker, and silence as the last resort.
void AheadChain::PlayPart(float* const* out, int frames) {
    AdoptFlush();
    if (gated.load(std::memory_order_acquire) && ahead.load(std::memory_order_acquire)) {
        // Filling before the song starts: the track has not begun.
        for (int c = 0; c < 2; ++c) {
            std::fill(out[c], out[c] + frames, 0.0f);
        }
        return;
    }
    int64_t from = played.load(std::memory_order_relaxed);
    // Rendering only appends to the ring, so frames below written can be copied while a worker
    // goes on.
    if (ahead.load(std::memory_order_acquire) && written.load(std::memory_order_acquire) - from >= frames) {
        CopyOut(from, out, frames);
        played.store(from + frames, std::memory_order_release);
        return;
    }
    if (!TryClaim()) {
        if (RenderBesideHold(out, frames)) {
            return;
        }
        if (!WaitForWorker()) {
            // The transport is changing the nodes (or the worker is stuck): the
            // track keeps time in silence and skips the frames once it is free.
            for (int c = 0; c < 2; ++c) {
                std::fill(out[c], out[c] + frames, 0.0f);
            }
            // Moving played without rendering keeps the song's time; CatchUp later moves the nodes
            // by the same amount.
            if (ahead.load(std::memory_order_acquire)) {
                played.store(from + frames, std::memory_order_release);
                silent.fetch_add(1, std::memory_order_relaxed);
            }
            return;
        }
    }
    // Checked again under the claim, as the mode may have changed while waiting. Without rendering
    // ahead the block goes directly to the output and the ring's indices stay as they are.
    if (retired.load(std::memory_order_relaxed) || !ahead.load(std::memory_order_relaxed)) {
        RenderInto(out, frames);
        Release();
        return;
    }
    // The message thread may have flushed before we took the claim.
    AdoptFlush();
    from = played.load(std::memory_order_relaxed);
    CatchUp(from);
    // From 1000 with 512 frames and written at 1300, the ring supplies 300 and 212 are rendered
    // now. CatchUp has ruled out a gap, so this is never more than the block itself.
    const int64_t missing = from + frames - written.load(std::memory_order_relaxed);
    if (missing > 0) {
        RenderToRing(static_cast<int>(missing));
        deviceRendered.fetch_add(1, std::memory_order_relaxed);
    }
    CopyOut(from, out, frames);
    played.store(from + frames, std::memory_order_release);
    Release();
}

// Renders at most one chunk and returns whether it did. The first test avoids taking the claim for
// nothing, and the conditions are tested again once it is held. The lead may pass the target by up
// to one chunk less a frame.
bool AheadChain::RenderAhead(int chunk, int target) {
    if (!ahead.load(std::memory_order_acquire) ||
        written.load(std::memory_order_acquire) - NextPlayed() >= target || !TryClaim()) {
        return false;
    }
    bool rendered = false;
    if (ahead.load(std::memory_order_relaxed) && !retired.load(std::memory_order_relaxed)) {
        const int64_t next = NextPlayed();
        CatchUp(next);
        const int64_t at = written.load(std::memory_order_relaxed);
        // The device may still be copying out the frames from its last index.
        const int64_t oldest = std::min(next, played.load(std::memory_order_acquire));
        chunk = std::clamp(chunk, 1, kMaxChunk);
        if (at - next < target && at + chunk - oldest <= kCapacity) {
            RenderToRing(chunk);
            rendered = true;
        }
    }
    Release();
    return rendered;
}

bool AheadChain::RenderBesideHold(float* const* out, int frames) {
    // Raised before the flags are read, while Resume sets ahead before it looks at deviceInside.
    // With this order on both sides, either the device sees the new mode and stays out, or Resume
    // sees the device and waits for it.
    deviceInside.store(true, std::memory_order_seq_cst);
    const bool serial = heldByMessageThread.load(std::memory_order_seq_cst) &&
                        !ahead.load(std::memory_order_seq_cst) && !retired.load(std::memory_order_relaxed);
    if (serial) {
        RenderInto(out, frames);
    }
    deviceInside.store(false, std::memory_order_release);
    return serial;
}

// Blocks until the claim is free and keeps it, so each Hold needs one Unhold or Resume. The wish
// is announced first, which makes a device waiting for the worker give up early.
void AheadChain::Hold(bool device_may_render) {
    holdWanted.store(true, std::memory_order_seq_cst);
    // A worker's chunk takes some tens of microseconds.
    claim.Lock();
    heldByMessageThread.store(device_may_render, std::memory_order_seq_cst);
}

void AheadChain::WaitForDeviceBesideHold() const {
    while (deviceInside.load(std::memory_order_seq_cst)) {
        std::this_thread::yield();
    }
}

void AheadChain::Unhold() {
    // A block the device renders beside the hold ends before anyone else
    // may render the chain.
    WaitForDeviceBesideHold();
    heldByMessageThread.store(false, std::memory_order_relaxed);
    holdWanted.store(false, std::memory_order_seq_cst);
    Release();
}

// The nodes stand where rendering has got to, ahead of what is heard. With base position 48000 at
// base index 10000 and 10960 to be played next, the head returns to 48960. Meant for use inside a
// hold, before Resume sets a new base.
void AheadChain::RewindToPlayed() {
    if (ahead.load(std::memory_order_relaxed)) {
        head.setPosition(basePosition + static_cast<int>(NextPlayed() - baseIndex));
    }
}

void AheadChain::Resume(bool allowed, bool gate) {
    gated.store(gate, std::memory_order_release);
    ahead.store(allowed && head.playsAhead() && !retired.load(std::memory_order_relaxed), std::memory_order_seq_cst);
    WaitForDeviceBesideHold();
    // The ring fills from here: read once no block renders beside the hold.
    baseIndex = written.load(std::memory_order_relaxed);
    basePosition = head.getPosition();
    // A new epoch marks a flush even if the index is unchanged. If the device has missed earlier
    // ones, only the latest matters.
    const uint64_t epoch = (flush.load(std::memory_order_relaxed) >> kEpochShift) + 1;
    flush.store(epoch << kEpochShift | static_cast<uint64_t>(baseIndex), std::memory_order_release);
    Unhold();
}

// Waits out a running chunk, then turns rendering ahead off. Resume tests retired and cannot turn
// it on again, and from then on the device renders its blocks directly.
void AheadChain::Retire() {
    Hold();
    retired.store(true, std::memory_order_release);
    ahead.store(false, std::memory_order_seq_cst);
    Unhold();
}

}  // namespace audio
