// A singing track's chain rendered ahead for the export, against the graph
// rendering its nodes in turn.
#include "audio/export/chain_prerender.h"
#include "audio/export/file_writer_node.h"

#include "audio/node/ai_singer_node.h"
#include "audio/reverb/preset_reverb_node.h"
#include "node_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using ExportGraph = juce::AudioProcessorGraph;
constexpr int kExportRate = 44100;
constexpr int kWriterBlock = audio::FileWriterNode::kBlockSize;

// Singer into hall reverb into the output, played on the writer's thread.
struct PrerenderTrack {
    PrerenderTrack() {
        graph.setPlayConfigDetails(0, 2, kExportRate, kWriterBlock);
        graph.prepareToPlay(kExportRate, kWriterBlock);
        auto singer = std::make_unique<audio::AISingerNode>();
        std::vector<float> tone(static_cast<size_t>(kExportRate));
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = (i % 97 < 48) ? 0.3f : -0.3f;
        const int64_t pattern = singer->addPattern(0.0, 20.0, 0.0, 20.0);
        singer->addFragment(pattern, nodes_test::MakeFragment(300, tone));
        singer->start();
        auto reverb = std::make_unique<audio::PresetReverbNode>(static_cast<float>(kExportRate));
        reverb->setPreset(0, -6.0f);
        reverb->setOn(1);
        const ExportGraph::Node::Ptr head = graph.addNode(std::move(singer), {}, ExportGraph::UpdateKind::sync);
        const ExportGraph::Node::Ptr last = graph.addNode(std::move(reverb), {}, ExportGraph::UpdateKind::sync);
        const ExportGraph::Node::Ptr output = graph.addNode(
            std::make_unique<ExportGraph::AudioGraphIOProcessor>(ExportGraph::AudioGraphIOProcessor::audioOutputNode), {},
            ExportGraph::UpdateKind::sync);
        for (int side = 0; side < 2; ++side) {
            graph.addConnection({{head->nodeID, side}, {last->nodeID, side}}, ExportGraph::UpdateKind::sync);
            graph.addConnection({{last->nodeID, side}, {output->nodeID, side}}, ExportGraph::UpdateKind::sync);
        }
        chain = {head, last};
    }

    std::vector<float> Play(int blocks) {
        const audio::FileWriterNode::WriterThreadScope writer_thread;
        std::vector<float> out;
        juce::MidiBuffer midi;
        for (int block = 0; block < blocks; ++block) {
            juce::AudioBuffer<float> buffer(2, kWriterBlock);
            buffer.clear();
            graph.processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c) out.insert(out.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + kWriterBlock);
        }
        return out;
    }

    ExportGraph graph;
    std::vector<ExportGraph::Node::Ptr> chain;
};

// With no helper rendering ahead (one that lost its core), the writer renders
// the blocks itself rather than waiting for them, and the file's samples are
// the graph's own.
TEST(ChainPrerenderTest, TheWriterRendersTheBlocksNoHelperRendered) {
    PrerenderTrack in_turn, prerendered;
    audio::ChainPrerender chain(prerendered.chain);
    chain.Attach();
    // Two blocks ready from a helper, then none.
    ASSERT_TRUE(chain.RenderAhead());
    ASSERT_TRUE(chain.RenderAhead());
    const std::vector<float> expected = in_turn.Play(60);
    const std::vector<float> actual = prerendered.Play(60);
    chain.Detach();
    ASSERT_EQ(expected.size(), actual.size());
    EXPECT_EQ(std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(float)), 0);
}

}  // namespace
