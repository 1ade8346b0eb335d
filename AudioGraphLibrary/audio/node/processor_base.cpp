/*
 * Keeps the transport state nodes share and can fill a node's block from a chain rendered
 * beforehand. Control calls write atomics that rendering reads. For replay, an export chain takes
 * precedence over a live ahead chain; in both, the last node delivers the sound and the others
 * deliver silence.
 */
#include "audio/node/processor_base.h"

#include "audio/export/chain_prerender.h"
#include "audio/export/file_writer_node.h"
#include "audio/live/ahead_chain.h"

#include <algorithm>
#include <cstdint>

namespace audio {

ProcessorBase::ProcessorBase() : ProcessorBase(StereoBuses()) {}

ProcessorBase::ProcessorBase(const BusesProperties& buses) : juce::AudioProcessor(buses) {}

juce::AudioProcessor::BusesProperties ProcessorBase::StereoBuses() {
    return BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

void ProcessorBase::prepareToPlay(double sample_rate, int) {
    sampleRate.store(static_cast<int>(sample_rate), std::memory_order_relaxed);
}

void ProcessorBase::processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

void ProcessorBase::seek(double seconds) {
    // The position is in samples at the current rate, cut to a whole sample: 1.5 s at 44100 Hz is
    // 66150.
    position.store(static_cast<int>(getSampleRate() * seconds), std::memory_order_relaxed);
}

int ProcessorBase::getPosition() { return position.load(std::memory_order_relaxed); }

void ProcessorBase::setPosition(int samples) { position.store(samples, std::memory_order_relaxed); }

void ProcessorBase::start() { playing.store(true, std::memory_order_relaxed); }

void ProcessorBase::stop() { playing.store(false, std::memory_order_relaxed); }

void ProcessorBase::setNodeId(int id) { nodeId.store(id, std::memory_order_relaxed); }

void ProcessorBase::setMeterId(int id) { meterId.store(id, std::memory_order_relaxed); }

// Reads the old rate from sampleRate and does not store the new one, so it must run before the
// rate is updated. Position 441000 at 44100 Hz becomes 480000 at 48000 Hz; the product needs 64
// bits, and the floor of 1 prevents a division by zero.
void ProcessorBase::RescalePosition(int new_rate) {
    const int64_t old_rate = std::max(getSampleRate(), 1);
    position.store(static_cast<int>(static_cast<int64_t>(position.load()) * new_rate / old_rate));
}

void ProcessorBase::setSampleRate(int rate) { sampleRate.store(rate, std::memory_order_relaxed); }

void ProcessorBase::setPrerender(ChainPrerender* chain, bool last) {
    // The flag is stored before the pointer, so a block that sees the new chain also sees its
    // flag.
    prerenderLast.store(last);
    prerender.store(chain);
}

void ProcessorBase::setAheadChain(std::shared_ptr<AheadChain> chain, bool last) {
    aheadChain = std::move(chain);
    aheadLast = last;
}

// False means the buffer is untouched and the node must render the block itself. While an export
// chain is set, the ahead chain is not consulted, even when this returns false.
bool ProcessorBase::replayPrerendered(juce::AudioBuffer<float>& buffer) {
    ChainPrerender* chain = prerender.load();
    if (chain != nullptr) {
        // The export's helpers, or the writer for a block they are late
        // with, render the chain through the nodes themselves.
        if (!FileWriterNode::OnWriterThread() || ChainPrerender::RenderingHere()) {
            return false;
        }
        if (prerenderLast.load()) {
            chain->Take(buffer);
        } else {
            buffer.clear();
        }
    } else if (aheadChain != nullptr && !AheadChain::RenderingHere() && !aheadChain->isRetired()) {
        if (aheadLast) {
            aheadChain->Play(buffer);
        } else {
            buffer.clear();
        }
    } else {
        return false;
    }
    // clear() leaves the buffer flagged as empty, which lets JUCE skip work on it; the flag is
    // dropped here.
    buffer.setNotClear();
    return true;
}

}  // namespace audio
