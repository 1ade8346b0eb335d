/*
 * Pins down how cached replies are keyed, evicted and fetched by type. Two bounds are at work: a
 * number of entries, where the least recently used one goes first, and a total of wave bytes,
 * which pushes out waves but no other replies. Lookups count as use, so the order of Get and Put
 * calls in these tests decides which entry is evicted next.
 */
#include "models/rendering/plugins/reply_cache.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

ReplyCache::Reply Wave(const std::string& data) {
    auto reply = std::make_shared<QV::Singing::WaveReply>();
    reply->set_wavedata(data);
    return reply;
}

TEST(ReplyCache, KeysAreDecimalIdsWithKindSuffix) {
    // The largest 64-bit id must print as unsigned, not as -1. A kind outside 0 to 2, as in the
    // last check, gets no suffix.
    EXPECT_EQ(ReplyCache::Key(18446744073709551615ULL, 0), "18446744073709551615param_meta_data");
    EXPECT_EQ(ReplyCache::Key(7, 1), "7param_addition_meta");
    EXPECT_EQ(ReplyCache::Key(7, 2), "7param_wave");
    EXPECT_EQ(ReplyCache::Key(7, 3), "7");
}

TEST(ReplyCache, FullCacheEvictsExactlyTheLeastRecentlyUsed) {
    ReplyCache cache;
    // 600 entries fill a cache built with default bounds exactly, so nothing has been evicted yet.
    for (int i = 0; i < 600; ++i) {
        cache.Put(QString::number(i), Wave("x"));
    }
    ASSERT_EQ(cache.size(), 600);
    // A lookup protects entry 0; entry 1 is then the oldest.
    ASSERT_NE(cache.Get("0"), nullptr);
    cache.Put("new", Wave("y"));
    EXPECT_EQ(cache.size(), 600);
    EXPECT_NE(cache.Get("0"), nullptr);
    EXPECT_EQ(cache.Get("1"), nullptr);
    EXPECT_NE(cache.Get("2"), nullptr);
    EXPECT_NE(cache.Get("new"), nullptr);
}

TEST(ReplyCache, ReplacingAKeyEvictsNothing) {
    ReplyCache cache(3);
    cache.Put("a", Wave("1"));
    cache.Put("b", Wave("1"));
    cache.Put("c", Wave("1"));
    const auto replacement = Wave("2");
    // The key is already present, so the count stays at 3 and the full cache needs no eviction.
    cache.Put("a", replacement);
    EXPECT_EQ(cache.size(), 3);
    EXPECT_EQ(cache.Get("a"), replacement);
    // "a" moved to the front, so "b" goes next.
    cache.Put("d", Wave("3"));
    EXPECT_EQ(cache.Get("b"), nullptr);
    EXPECT_NE(cache.Get("c"), nullptr);
}

TEST(ReplyCache, WavesBeyondTheByteBoundEvictTheOldestWavesOnly) {
    ReplyCache cache(600, 10);
    auto base = std::make_shared<QV::Singing::MetadataReply>();
    cache.Put("old wave", Wave("1234"));
    cache.Put("base", base);
    cache.Put("wave", Wave("5678"));
    // 4 + 4 bytes, within the bound of 10; the metadata reply is not counted.
    EXPECT_EQ(cache.waveBytes(), 8);
    cache.Put("new wave", Wave("abcd"));  // 12 bytes: the oldest wave goes
    EXPECT_EQ(cache.Get("old wave"), nullptr);
    // This entry is older than "wave", yet it stays, since dropping it would free no wave bytes.
    EXPECT_EQ(cache.Get("base"), base);
    EXPECT_NE(cache.Get("wave"), nullptr);
    EXPECT_EQ(cache.waveBytes(), 8);
    // A wave larger than the bound stays alone; replacing and clearing keep the count.
    cache.Put("huge", Wave(std::string(20, 'x')));
    EXPECT_EQ(cache.waveBytes(), 20);
    EXPECT_NE(cache.Get("huge"), nullptr);
    EXPECT_EQ(cache.Get("base"), base);
    // What is left is "base" and "huge"; both smaller waves were evicted without getting under the
    // bound.
    EXPECT_EQ(cache.size(), 2);
    // Replacing takes off the old 20 bytes before adding the new 2.
    cache.Put("huge", Wave("12"));
    EXPECT_EQ(cache.waveBytes(), 2);
    cache.Clear();
    EXPECT_EQ(cache.waveBytes(), 0);
}

TEST(ReplyCache, TypedGettersRefuseOtherMessageTypes) {
    ReplyCache cache;
    auto base = std::make_shared<QV::Singing::MetadataReply>();
    cache.Put(ReplyCache::Key(42, 0), base);
    // The entry exists under this very key, but it holds another message type, so the typed getter
    // reports a miss.
    EXPECT_EQ(cache.GetRapMetadata(42, 0), nullptr);
    EXPECT_EQ(cache.GetWave(42, 0), nullptr);
    EXPECT_EQ(cache.GetMetadata(42, 0), base);
    EXPECT_EQ(cache.GetMetadata(42, 1), nullptr);

    auto rap = std::make_shared<QV::Singing::RapMetadataReply>();
    cache.Put(ReplyCache::Key(43, 0), rap);
    EXPECT_EQ(cache.GetMetadata(43, 0), nullptr);
    EXPECT_EQ(cache.GetRapMetadata(43, 0), rap);
}

TEST(ReplyCache, ClearEmptiesEverything) {
    ReplyCache cache;
    cache.Put("a", Wave("1"));
    cache.Clear();
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(cache.Get("a"), nullptr);
    cache.Put("a", Wave("2"));
    EXPECT_EQ(cache.size(), 1);
}

}  // namespace
}  // namespace quorvel
