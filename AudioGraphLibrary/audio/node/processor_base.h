#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace audio {

class AheadChain;
class ChainPrerender;

// Base of every node of the engine's graph: a JUCE processor with a small transport
// state (playing flag, timeline position in samples, meter ids, sample rate). The
// transport operations come from the message thread while the device thread renders,
// so the state is atomic and a change takes effect from the next block.
class ProcessorBase : public juce::AudioProcessor {
public:
    ProcessorBase();
    explicit ProcessorBase(const BusesProperties& buses);

    const juce::String getName() const override { return {}; }
    void prepareToPlay(double sample_rate, int maximum_block_size) override;
    void releaseResources() override {}
    void reset() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    virtual void seek(double seconds);
    virtual int getPosition();
    virtual void setPosition(int samples);
    virtual void start();
    virtual void stop();
    virtual void setNodeId(int id);
    virtual void setMeterId(int id);
    virtual void setSampleRate(int rate);

    bool isPlaying() const { return playing.load(std::memory_order_relaxed); }
    int getNodeId() const { return nodeId.load(std::memory_order_relaxed); }
    int getMeterId() const { return meterId.load(std::memory_order_relaxed); }
    int getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }

    // Export only (see ChainPrerender): while set, the graph's passes on the
    // writer thread take the node's blocks from the chain rendered ahead, the
    // last node's rendered output and silence for the others.
    void setPrerender(ChainPrerender* chain, bool last);
    // True when the block came from the chain (writer thread), or, in the
    // graph's other passes, from the live chain rendered ahead (AheadChain).
    bool replayPrerendered(juce::AudioBuffer<float>& buffer);
    // Before the node joins the graph: its blocks come from the chain, the
    // last node's output and silence for the others.
    void setAheadChain(std::shared_ptr<AheadChain> chain, bool last);
    // A head whose chain may be rendered ahead: what it renders follows only
    // from its state, not from the moment of the block (a live keyboard does not).
    virtual bool playsAhead() const { return isPlaying(); }

protected:
    static BusesProperties StereoBuses();
    // Keeps the position at the same time when the rate changes to `new_rate`.
    void RescalePosition(int new_rate);

    std::atomic<int> position{0};
    std::atomic<bool> playing{false};
    std::atomic<int> nodeId{0};
    std::atomic<int> meterId{0};
    std::atomic<int> sampleRate{44100};

private:
    std::atomic<ChainPrerender*> prerender{nullptr};
    std::atomic<bool> prerenderLast{false};
    std::shared_ptr<AheadChain> aheadChain;
    bool aheadLast = false;
};

}  // namespace audio
