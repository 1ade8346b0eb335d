// Singing tracks' chains rendered ahead of the device on worker threads,
// against the same graph rendering every node in its own pass.
#include "audio/live/ahead_chain.h"
#include "audio/live/ahead_renderer.h"

#include "audio/node/ai_singer_node.h"
#include "audio/node/panorama_node.h"
#include "audio/reverb/preset_reverb_node.h"
#include "../nodes/node_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Graph = juce::AudioProcessorGraph;
using NodePtr = Graph::Node::Ptr;
constexpr int kRate = 44100;
constexpr int kLongestBlock = 8192;

std::vector<float> Noise(unsigned seed, int length) {
    std::vector<float> values(static_cast<size_t>(length));
    for (float& value : values) {
        seed = seed * 1664525u + 1013904223u;
        value = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) - 0.5f;
    }
    return values;
}

// A singer that, once closed, holds a worker inside its block until opened:
// a worker that lost its core in the middle of the chain.
class GatedSinger : public audio::AISingerNode {
public:
    explicit GatedSinger(std::thread::id device) : device_(device) {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override {
        if (closed_.load() && std::this_thread::get_id() != device_) {
            stalled_.store(true);
            while (closed_.load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        AISingerNode::processBlock(buffer, midi);
    }
    void Close() { closed_.store(true); }
    void Open() { closed_.store(false); }
    bool Stalled() const { return stalled_.load(); }

private:
    const std::thread::id device_;
    std::atomic<bool> closed_{false};
    std::atomic<bool> stalled_{false};
};

// Singing tracks (singer, hall reverb, panorama) summed into the output,
// played block by block on the test's thread, which stands for the device.
// Without workers (-1) the graph renders every node in its pass.
class Session {
public:
    explicit Session(int workers) {
        if (workers >= 0) renderer = std::make_unique<audio::AheadRenderer>(workers);
        graph.setPlayConfigDetails(0, 2, kRate, kLongestBlock);
        graph.prepareToPlay(kRate, kLongestBlock);
        output = graph.addNode(std::make_unique<Graph::AudioGraphIOProcessor>(
                                   Graph::AudioGraphIOProcessor::audioOutputNode),
                               {}, Graph::UpdateKind::sync);
    }
    // The workers go before the nodes they render.
    ~Session() { renderer.reset(); }

    struct Track {
        NodePtr head, reverb, panorama;
        std::shared_ptr<audio::AheadChain> chain;
        audio::AISingerNode* singer() const { return dynamic_cast<audio::AISingerNode*>(head->getProcessor()); }
        audio::PresetReverbNode* hall() const { return dynamic_cast<audio::PresetReverbNode*>(reverb->getProcessor()); }
        audio::PanoramaNode* fader() const { return dynamic_cast<audio::PanoramaNode*>(panorama->getProcessor()); }
    };

    // A started singer sounding noise of its own from `start` samples on.
    Track& AddTrack(unsigned seed, std::unique_ptr<audio::AISingerNode> singer = nullptr, int start = 0,
                    bool reverb_on = true) {
        if (singer == nullptr) singer = std::make_unique<audio::AISingerNode>();
        const int64_t pattern = singer->addPattern(0.0, 20.0, 0.0, 20.0);
        singer->addFragment(pattern, nodes_test::MakeFragment(2000, Noise(seed, 4 * kRate)));
        singer->setPosition(start);
        singer->start();
        auto reverb = std::make_unique<audio::PresetReverbNode>(static_cast<float>(kRate));
        reverb->setPreset(0, -6.0f);
        reverb->setOn(reverb_on ? 1 : 0);
        Track track;
        if (renderer != nullptr) {
            track.chain = std::make_shared<audio::AheadChain>(*singer, *reverb);
            singer->setAheadChain(track.chain, false);
            reverb->setAheadChain(track.chain, true);
        }
        track.head = graph.addNode(std::move(singer), {}, Graph::UpdateKind::sync);
        track.reverb = graph.addNode(std::move(reverb), {}, Graph::UpdateKind::sync);
        track.panorama = graph.addNode(std::make_unique<audio::PanoramaNode>(), {}, Graph::UpdateKind::sync);
        for (int side = 0; side < 2; ++side) {
            graph.addConnection({{track.head->nodeID, side}, {track.reverb->nodeID, side}}, Graph::UpdateKind::sync);
            graph.addConnection({{track.reverb->nodeID, side}, {track.panorama->nodeID, side}},
                                Graph::UpdateKind::sync);
            graph.addConnection({{track.panorama->nodeID, side}, {output->nodeID, side}}, Graph::UpdateKind::sync);
        }
        if (renderer != nullptr) renderer->Add(track.chain);
        tracks.push_back(track);
        return tracks.back();
    }

    void RemoveTrack(size_t index) {
        if (renderer != nullptr) renderer->Remove(tracks[index].chain);
        for (const NodePtr& node : {tracks[index].head, tracks[index].reverb, tracks[index].panorama}) {
            graph.removeNode(node->nodeID, Graph::UpdateKind::sync);
        }
        tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(index));
    }

    // A transport change: the chains start afresh from the nodes' new state.
    template <typename Change>
    void Transport(Change change) {
        audio::AheadRenderer::Hold hold(renderer.get());
        change();
    }

    // Appends the block's output to `out`. Unless told otherwise, first lets
    // the workers top every ring up and go to sleep, so none is late for the
    // block or inside a chain whose ring lacks it (a block longer than the
    // look-ahead, which the device renders itself).
    void Play(int frames, std::vector<float>& out, bool wait_for_workers = true) {
        if (renderer != nullptr && wait_for_workers) WaitForWorkers();
        juce::AudioBuffer<float> buffer(2, frames);
        juce::MidiBuffer midi;
        if (renderer != nullptr) renderer->BeginBlock(frames);
        graph.processBlock(buffer, midi);
        if (renderer != nullptr) renderer->EndBlock();
        for (int c = 0; c < 2; ++c) {
            out.insert(out.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + frames);
        }
    }

    std::unique_ptr<audio::AheadRenderer> renderer;
    std::vector<Track> tracks;

private:
    void WaitForWorkers() {
        // The bound only ends a failing wait; a loaded machine may starve the workers for seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!renderer->workersAsleep() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    Graph graph;
    NodePtr output;
};

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The chains rendered ahead mix as the graph alone does, bit for bit, for
// steady and changing block lengths (longer than a chunk, or than the
// look-ahead), and the faders, pans and mutes after the chains act in the
// same block as in the graph alone.
TEST(AheadRendererTest, ChainsRenderedAheadMixAsTheGraphAlone) {
    const std::vector<std::vector<int>> length_tables = {{512}, {64}, {1024}, {512, 100, 4096, 5000, 1, 333}};
    for (int workers : {1, 3}) {
        for (const std::vector<int>& lengths : length_tables) {
            SCOPED_TRACE(::testing::Message() << workers << " workers, first block " << lengths[0]);
            Session alone(-1), ahead(workers);
            for (Session* session : {&alone, &ahead}) {
                for (unsigned t = 0; t < 8; ++t) session->AddTrack(t + 1);
            }
            std::vector<float> expected, actual;
            for (int block = 0; block < 90; ++block) {
                if (block == 30) {
                    for (Session* session : {&alone, &ahead}) {
                        session->tracks[1].fader()->setGain(0.25f);
                        session->tracks[2].fader()->setPan(-6.0f);
                        session->tracks[3].fader()->setMute(true);
                    }
                }
                const int frames = lengths[static_cast<size_t>(block) % lengths.size()];
                alone.Play(frames, expected);
                ahead.Play(frames, actual);
            }
            ASSERT_EQ(ahead.renderer->silentBlocks(), 0);
            // A block longer than the look-ahead after a short one finds its
            // ring short: the device renders the rest itself, no worker inside.
            if (lengths.size() > 1) EXPECT_GT(ahead.renderer->deviceRenderedBlocks(), 0);
            ASSERT_TRUE(SameBits(expected, actual));
            // Stopped, the singers are where the device played them to.
            for (Session* session : {&alone, &ahead}) {
                session->Transport([&] {
                    for (const Session::Track& track : session->tracks) track.singer()->stop();
                });
            }
            for (size_t t = 0; t < alone.tracks.size(); ++t) {
                EXPECT_EQ(alone.tracks[t].singer()->getPosition(), ahead.tracks[t].singer()->getPosition());
            }
        }
    }
}

// A track leaving stops being rendered at once; one joining while the song
// plays renders ahead from its first blocks.
TEST(AheadRendererTest, TracksJoiningAndLeavingMixAsTheGraphAlone) {
    Session alone(-1), ahead(2);
    for (Session* session : {&alone, &ahead}) {
        for (unsigned t = 0; t < 6; ++t) session->AddTrack(t + 1);
    }
    std::vector<float> expected, actual;
    for (int block = 0; block < 60; ++block) {
        if (block == 20) {
            for (Session* session : {&alone, &ahead}) session->RemoveTrack(2);
        }
        if (block == 30) {
            for (Session* session : {&alone, &ahead}) session->AddTrack(99, nullptr, 30 * 512);
        }
        alone.Play(512, expected);
        ahead.Play(512, actual);
    }
    ASSERT_TRUE(SameBits(expected, actual));
    EXPECT_TRUE(ahead.tracks.back().chain->rendersAhead());
}

// Stop, seek and play again drop what was rendered ahead: the singers go on
// from where the device stopped or was sent, in step with the graph alone
// (dry, as the reverbs heard the dropped frames). The keyboard is played in
// the device's block.
TEST(AheadRendererTest, TransportChangesStartTheChainsAfresh) {
    Session alone(-1), ahead(2);
    for (Session* session : {&alone, &ahead}) {
        for (unsigned t = 0; t < 4; ++t) session->AddTrack(t + 1, nullptr, 0, false);
    }
    std::vector<float> expected, actual;
    const auto play = [&](int blocks) {
        for (int block = 0; block < blocks; ++block) {
            alone.Play(512, expected);
            ahead.Play(512, actual);
        }
    };
    const auto all = [](Session& session, auto action) {
        session.Transport([&] {
            for (const Session::Track& track : session.tracks) action(*track.singer());
        });
    };
    play(25);
    for (Session* session : {&alone, &ahead}) all(*session, [](audio::AISingerNode& singer) { singer.stop(); });
    EXPECT_FALSE(ahead.tracks[0].chain->rendersAhead());
    play(5);
    for (Session* session : {&alone, &ahead}) all(*session, [](audio::AISingerNode& singer) { singer.start(); });
    EXPECT_TRUE(ahead.tracks[0].chain->rendersAhead());
    play(25);
    for (Session* session : {&alone, &ahead}) all(*session, [](audio::AISingerNode& singer) { singer.seek(0.3); });
    play(25);
    ASSERT_TRUE(SameBits(expected, actual));

    all(ahead, [](audio::AISingerNode& singer) { singer.setMidiRecordMode(1); });
    EXPECT_FALSE(ahead.tracks[0].chain->rendersAhead());
}

// A worker held inside a chain past the look-ahead does not silence its
// track: the device waits for the worker's chunk and renders what is still
// missing itself, in step with the graph alone.
TEST(AheadRendererTest, ALateWorkerDelaysItsTrackButNeverSilencesIt) {
    Session alone(-1), ahead(1);
    alone.AddTrack(1, nullptr, 0, false);
    alone.AddTrack(2, nullptr, 0, false);
    auto gated = std::make_unique<GatedSinger>(std::this_thread::get_id());
    GatedSinger* gate = gated.get();
    gate->Close();
    ahead.AddTrack(1, std::move(gated), 0, false);
    ahead.AddTrack(2, nullptr, 0, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!gate->Stalled() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(gate->Stalled());

    // Twice the look-ahead's time, so the ring runs dry while the worker is held.
    std::thread opener([gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate->Open();
    });
    std::vector<float> expected, actual;
    for (int block = 0; block < 20; ++block) {
        alone.Play(512, expected);
        ahead.Play(512, actual, false);
    }
    opener.join();
    for (int block = 0; block < 20; ++block) {
        alone.Play(512, expected);
        ahead.Play(512, actual);
    }
    EXPECT_EQ(ahead.renderer->silentBlocks(), 0);
    EXPECT_TRUE(SameBits(expected, actual));
}

// A transport change that starts while the device waits for a late worker
// does not keep the device behind it (the change may wait for the device's
// pass itself): the track plays silent for the blocks the hold lasts.
TEST(AheadRendererTest, ADeviceWaitingForALateWorkerGivesWayToATransportChange) {
    Session ahead(1);
    std::atomic<bool> go{false}, done{false};
    std::vector<float> out;
    std::thread device([&] {
        while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int block = 0; block < 12; ++block) ahead.Play(512, out, false);
        done.store(true);
    });
    auto gated = std::make_unique<GatedSinger>(device.get_id());
    GatedSinger* gate = gated.get();
    gate->Close();
    ahead.AddTrack(1, std::move(gated), 0, false);
    const auto stall_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!gate->Stalled() && std::chrono::steady_clock::now() < stall_deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(gate->Stalled());

    go.store(true);
    // The device plays the ring dry and waits for the worker.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Waits for the worker's claim, which the gate keeps.
    std::thread change([&] { ahead.Transport([] {}); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done.load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done.load());
    gate->Open();
    change.join();
    device.join();
    EXPECT_GT(ahead.renderer->silentBlocks(), 0);
}

}  // namespace
