#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace audio {

// A singing track's singer and reverb, rendered ahead of the export on a
// helper thread of the writer: they take nothing from the rest of the graph,
// so the tracks' reverbs run side by side, and many blocks ahead so that no
// thread waits for another at every block. The graph's pass on the writer
// thread takes the blocks in order (ProcessorBase::replayPrerendered): the
// singer passes nothing on, the reverb its rendered block, so the file is the
// same as if the graph had rendered them in turn. A setting changed during
// the export reaches the file up to kAhead blocks later than on the device.
class ChainPrerender {
public:
    using NodePtr = juce::AudioProcessorGraph::Node::Ptr;
    // About 1.5 s of sound, a few milliseconds of a hall chain's work and
    // 512 KB a chain: on a loaded machine a helper is taken off its core for
    // whole scheduler slices, and with 16 blocks in hand the writer, and every
    // other chain behind it, stood still until it came back.
    static constexpr int kAhead = 256;

    // The chain's nodes in signal order, each a ProcessorBase; the last one's
    // output is what the graph's pass takes.
    explicit ChainPrerender(std::vector<NodePtr> chain);
    ~ChainPrerender();
    ChainPrerender(const ChainPrerender&) = delete;
    ChainPrerender& operator=(const ChainPrerender&) = delete;

    // True on a thread while it renders a chain's nodes itself.
    static bool RenderingHere();

    // Routes the nodes' graph passes here, or back to their own rendering.
    void Attach();
    void Detach();
    // Helper thread: renders the next block if there is room and no one
    // else renders the chain; false when it did not.
    bool RenderAhead();
    // Writer thread: the next block into buffer, rendered here if need be.
    void Take(juce::AudioBuffer<float>& buffer);

private:
    bool TryClaim();
    void Release();
    // The claim holder: the next block into the ring.
    void RenderNext();

    std::vector<NodePtr> nodes;
    std::array<juce::AudioBuffer<float>, kAhead> ring;
    juce::MidiBuffer midi;
    std::atomic<int64_t> produced{0};
    std::atomic<int64_t> consumed{0};
    std::atomic<bool> claimed{false};
};

}  // namespace audio
