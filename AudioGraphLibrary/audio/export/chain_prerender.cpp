#include "audio/export/chain_prerender.h"

#include "audio/export/file_writer_node.h"
#include "audio/node/processor_base.h"

namespace audio {

namespace {

ProcessorBase& Processor(const ChainPrerender::NodePtr& node) {
    return dynamic_cast<ProcessorBase&>(*node->getProcessor());
}

}  // namespace

ChainPrerender::ChainPrerender(std::vector<NodePtr> chain)
    : nodes(std::move(chain)), block(2, FileWriterNode::kBlockSize) {}

// A block the graph never took (the export ended or was cancelled) must not
// reach the next playback.
ChainPrerender::~ChainPrerender() {
    for (const NodePtr& node : nodes) {
        Processor(node).discardPrerendered();
    }
}

void ChainPrerender::Render(int samples) {
    block.setSize(2, samples, false, false, true);
    block.clear();
    for (const NodePtr& node : nodes) {
        ProcessorBase& processor = Processor(node);
        // Not yet taken by a graph pass (one skipped while the graph was being
        // rebuilt): the node renders afresh, as it would have.
        processor.discardPrerendered();
        processor.processBlock(block, midi);
        processor.holdPrerendered(block);
    }
}

}  // namespace audio
