#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace audio {

// A singing track's singer and reverb, rendered for the coming export block on
// one of the writer's helper threads: they take nothing from the rest of the
// graph, so the tracks' reverbs run side by side. Each node keeps its block
// for the graph's pass on the writer thread, which passes it on unchanged
// (ProcessorBase::replayPrerendered), so the file is the same as if the graph
// had rendered them in turn.
class ChainPrerender {
public:
    using NodePtr = juce::AudioProcessorGraph::Node::Ptr;

    // The chain's nodes in signal order, each a ProcessorBase.
    explicit ChainPrerender(std::vector<NodePtr> chain);
    ~ChainPrerender();
    ChainPrerender(const ChainPrerender&) = delete;
    ChainPrerender& operator=(const ChainPrerender&) = delete;

    void Render(int samples);

private:
    std::vector<NodePtr> nodes;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
};

}  // namespace audio
