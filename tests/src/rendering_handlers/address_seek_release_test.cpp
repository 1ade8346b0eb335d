/*
 * Calls the seek, address change and release handlers directly on the fixture's rendering state,
 * then checks what each one changed and what it left alone. SetUp files one and the same endpoint
 * under three stub keys, so comparing pointers afterwards tells which keys received a new one.
 * Queues, cache and shutdown flag are read straight from `state`, while answers to the user
 * collect in `responses`.
 */
#include <gtest/gtest.h>

#include <grpcpp/create_channel.h>

#include "handler_fixture.h"
#include "log_capture.h"
#include "models/rendering/handlers/wr_change_url_handler.h"
#include "models/rendering/handlers/wr_release_handler.h"
#include "models/rendering/handlers/wr_seek_pos_handler.h"
#include "models/rendering/handlers/wr_singing_handler.h"
#include "models/rendering/rendering_url_table.h"

namespace quorvel {
namespace {

using testing::HandlerFixture;
using testing::LogCapture;
using testing::MakeSpanFragment;

constexpr char kBase[] = "wr_request_base_meta_data_plugin";
constexpr char kAddition[] = "wr_request_addition_meta_data_plugin";
constexpr char kWave[] = "wr_request_wave_data_plugin";

class AddressSeekReleaseTest : public ::testing::Test, public HandlerFixture {
protected:
    void SetUp() override {
        // A gRPC channel connects only when it is used, so no server has to listen on this
        // address.
        auto endpoint = std::make_shared<SynthesisEndpoint>(
            grpc::CreateChannel("127.0.0.1:1", grpc::InsecureChannelCredentials()));
        for (const char* entry : {kBase, kAddition, kWave}) {
            state.stubs[entry] = endpoint;
        }
        // Kept for comparing addresses only; the entries in state.stubs are what keep the endpoint
        // alive.
        old_endpoint = endpoint.get();
    }
    SynthesisEndpoint* old_endpoint = nullptr;
};

// With the play position at 5.0 the fragment from 4.0 to 6.0 comes first, then the later one, and
// the one already passed goes last.
TEST_F(AddressSeekReleaseTest, SeekReordersAroundTheNewOrTheLastPosition) {
    auto early = MakeSpanFragment(0.0, 2.0);
    auto middle = MakeSpanFragment(4.0, 6.0);
    auto late = MakeSpanFragment(8.0, 10.0);
    Waiting(0) = {early, middle, late};
    WRSeekPosHandler seek;
    LogCapture log;
    seek.handle({{"play_pos", 5.0}}, state);
    EXPECT_EQ(Waiting(0), (FragmentList{middle, late, early}));
    // Shuffled again, so that the same order can only come from a second sort; without play_pos
    // the handler falls back on the 5.0 of the previous call.
    Waiting(0) = {late, early, middle};
    seek.handle({}, state);
    EXPECT_EQ(Waiting(0), (FragmentList{middle, late, early}));
    EXPECT_EQ(log.Count("6.0 进度跳转，重新排序等待队列，携带参数："), 2);
    EXPECT_TRUE(responses.empty());
}

// Without clear_cache only the named address gets a new endpoint: the waiting fragment stays
// queued and the shutdown flag stays down.
TEST_F(AddressSeekReleaseTest, ChangingOneAddressLeavesTheOthersAndTheWork) {
    Waiting(0) = {MakeSpanFragment(0.0, 2.0)};
    WRChangeUrlHandler change;
    change.handle({{"wave_url", "127.0.0.1:50051"}}, state);
    EXPECT_EQ(state.stubs[kBase].get(), old_endpoint);
    EXPECT_EQ(state.stubs[kAddition].get(), old_endpoint);
    EXPECT_NE(state.stubs[kWave].get(), old_endpoint);
    EXPECT_EQ(RenderingUrlTable::Instance().Address(kWave), "127.0.0.1:50051");
    EXPECT_FALSE(RenderingUrlTable::Instance().Contains("wr_request_rap_meta_data_plugin"));
    EXPECT_EQ(Waiting(0).size(), 1);
    EXPECT_FALSE(state.shutdown.load());
    EXPECT_TRUE(responses.empty());
}

TEST_F(AddressSeekReleaseTest, ChangingAddressesWithClearCacheEmptiesThePipeline) {
    AddPattern(10);
    WRSingingHandler(std::chrono::milliseconds(0)).handle(Request(0), state);
    CompleteAll();
    // Makes sure the cache holds something, so that a size of 0 further down proves it was
    // emptied.
    state.cache.Put(ReplyCache::Key(1, 0), std::make_shared<QV::Singing::MetadataReply>());
    // Drops the answers of the singing request; the check at the end is about the address change
    // alone.
    responses.clear();
    WRChangeUrlHandler change;
    change.handle({{"base_meta_url", "a:443"}, {"addition_meta_url", "b:443"}, {"wave_url", "c:443"},
                   {"clear_cache", true}},
                  state);
    for (const char* entry : {kBase, kAddition, kWave}) {
        EXPECT_NE(state.stubs[entry].get(), old_endpoint) << entry;
    }
    // Different addresses get separate endpoints, unlike the single one shared since SetUp.
    EXPECT_NE(state.stubs[kBase], state.stubs[kWave]);
    EXPECT_TRUE(state.fragments.empty());
    EXPECT_EQ(state.cache.size(), 0);
    EXPECT_TRUE(state.shutdown.load());
    EXPECT_EQ(engine.removed.size(), 2u);  // the old audio goes with its fragments
    EXPECT_TRUE(responses.empty());
}

// A release that names a track empties the queue and answers with type 3, but leaves the shutdown
// flag down; one without target_track_id raises it.
TEST_F(AddressSeekReleaseTest, ReleaseOfOneTrackKeepsTheShutdownFlagDown) {
    Waiting(0) = {testing::MakeQueuedFragment(1, 10, 1), testing::MakeQueuedFragment(2, 20, 2)};
    WRReleaseHandler release;
    LogCapture log;
    release.handle({{"target_track_id", qint64(1)}}, state);
    EXPECT_FALSE(state.shutdown.load());
    EXPECT_TRUE(Waiting(0).isEmpty());
    EXPECT_EQ(ResponseTypes(), (std::vector<int>{3}));
    EXPECT_EQ(log.Count("10.0 释放 Work Rendering 资源..."), 1);
}

}  // namespace
}  // namespace quorvel
