/*
 * Renders a chain of nodes into a ring of blocks and hands them out in order. Two counters that
 * only grow link both sides: produced minus consumed is the number of blocks waiting. Whoever
 * holds the claim renders, helper or writer, so the nodes' state advances on one thread at a time.
 */
#include "audio/export/chain_prerender.h"

#include "audio/export/file_writer_node.h"
#include "audio/node/processor_base.h"

#include <thread>

namespace audio {

namespace {

// Per thread, because the writer may replay one chain while a helper renders another.
thread_local bool renderingChain = false;

ProcessorBase& Processor(const ChainPrerender::NodePtr& node) {
    return dynamic_cast<ProcessorBase&>(*node->getProcessor());
}

}  // namespace

ChainPrerender::ChainPrerender(std::vector<NodePtr> chain) : nodes(std::move(chain)) {
    for (juce::AudioBuffer<float>& block : ring) {
        block.setSize(2, FileWriterNode::kBlockSize);
    }
}

ChainPrerender::~ChainPrerender() { Detach(); }

bool ChainPrerender::RenderingHere() { return renderingChain; }

void ChainPrerender::Attach() {
    for (const NodePtr& node : nodes) {
        Processor(node).setPrerender(this, node == nodes.back());
    }
}

void ChainPrerender::Detach() {
    for (const NodePtr& node : nodes) {
        Processor(node).setPrerender(nullptr, false);
    }
}

// The plain load spares a failed try the write; the acquiring exchange shows the new holder what
// the last one left in the nodes.
bool ChainPrerender::TryClaim() {
    return !claimed.load(std::memory_order_relaxed) && !claimed.exchange(true, std::memory_order_acquire);
}

void ChainPrerender::Release() { claimed.store(false, std::memory_order_release); }

// Needs the claim and a free slot: with produced 256 and consumed 0, 256 % 256 would overwrite the
// unread slot 0.
void ChainPrerender::RenderNext() {
    const int64_t next = produced.load(std::memory_order_relaxed);
    // Whole blocks: the writer's shorter last block takes the first samples,
    // which are the same, as every node renders sample by sample in order.
    juce::AudioBuffer<float>& block = ring[static_cast<size_t>(next % kAhead)];
    block.clear();
    renderingChain = true;
    for (const NodePtr& node : nodes) {
        node->getProcessor()->processBlock(block, midi);
    }
    renderingChain = false;
    produced.store(next + 1, std::memory_order_release);
}

bool ChainPrerender::RenderAhead() {
    const auto full = [this] {
        return produced.load(std::memory_order_relaxed) - consumed.load(std::memory_order_acquire) >= kAhead;
    };
    if (full() || !TryClaim()) {
        return false;
    }
    // Checked again under the claim, as another thread may have filled the last slot since the
    // first check.
    const bool room = !full();
    if (room) {
        RenderNext();
    }
    Release();
    return room;
}

void ChainPrerender::Take(juce::AudioBuffer<float>& buffer) {
    const int64_t next = consumed.load(std::memory_order_relaxed);
    while (produced.load(std::memory_order_acquire) <= next) {
        if (TryClaim()) {
            // A helper may have finished this block just before the claim succeeded.
            if (produced.load(std::memory_order_relaxed) <= next) {
                RenderNext();
            }
            Release();
        } else {
            // A helper is inside the block.
            std::this_thread::yield();
        }
    }
    const juce::AudioBuffer<float>& block = ring[static_cast<size_t>(next % kAhead)];
    const int samples = std::min(buffer.getNumSamples(), block.getNumSamples());
    for (int c = 0; c < std::min(buffer.getNumChannels(), 2); ++c) {
        buffer.copyFrom(c, 0, block, c, 0, samples);
    }
    // Only after the copy, since this lets a helper overwrite the slot.
    consumed.store(next + 1, std::memory_order_release);
}

}  // namespace audio
