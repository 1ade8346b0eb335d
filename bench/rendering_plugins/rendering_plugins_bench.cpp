#include <benchmark/benchmark.h>

#include "models/rendering/plugins/reply_cache.h"

namespace quorvel {
namespace {

// A hit on a full cache: key building, index lookup and move to the front.
void BM_ReplyCacheLookup(benchmark::State& state) {
    ReplyCache cache;
    for (std::uint64_t id = 0; id < 200; ++id) {
        for (int kind = 0; kind < 3; ++kind) {
            cache.Put(ReplyCache::Key(id * 0x9e3779b97f4a7c15ULL, kind), std::make_shared<QV::Singing::MetadataReply>());
        }
    }
    std::uint64_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.GetMetadata((id % 200) * 0x9e3779b97f4a7c15ULL, 1));
        ++id;
    }
}
BENCHMARK(BM_ReplyCacheLookup);

}  // namespace
}  // namespace quorvel
