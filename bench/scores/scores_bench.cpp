// The score path of one long pattern (quantise, split, features and all four
// requests) and the work's rendered-curve caches under a painting reader.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ai/engine/score_util.h"
#include "ai/engine/split_util.h"
#include "ai/engine/synth_util.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

constexpr int kTicksPerSecond = 960;  // 120 bpm

struct Song {
    explicit Song(int patterns, int notes_each, int note_ticks) {
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->AddTone(0, "-");
        work->AddTrack(track);
        for (int p = 0; p < patterns; ++p) {
            auto pattern = std::make_shared<SingPattern>(0, notes_each * note_ticks + kTicksPerSecond);
            for (int n = 0; n < notes_each; ++n) {
                // A short rest after every eighth note, a breath before the next.
                const int gap = n % 8 == 7 ? note_ticks / 3 : 0;
                auto note = std::make_shared<Note>(n * note_ticks, note_ticks - gap, 60 + n % 12);
                note->set_validate_state(Note::kValid);
                note->set_user_sp_len(n % 8 == 0 ? 240 : 0);
                pattern->AddNote(note);
            }
            track->AddPattern(pattern);
            this->patterns.push_back(pattern);
        }
    }
    std::shared_ptr<Work> work = std::make_shared<Work>();
    std::shared_ptr<SingTrack> track = std::make_shared<SingTrack>("#4E7985", "singer");
    std::vector<std::shared_ptr<SingPattern>> patterns;
};

// Replies shaped like the service's for each fragment: one phone per silence or
// breath, three per sung syllable, a value per frame.
void AttachReplies(const std::shared_ptr<FragmentFeature>& fragment) {
    auto base = std::make_shared<QV::Singing::MetadataReply>();
    for (const auto& syllable : fragment->syllables) {
        const int phones = syllable->IsSilenceOrBreath() ? 1 : 3;
        for (int k = 0; k < phones; ++k) {
            auto* phone = base->add_predictedphones();
            phone->set_phonename(std::to_string(syllable->phone_ids.empty() ? 3 : syllable->phone_ids[0]));
            phone->set_starttimeinsec(static_cast<float>(syllable->StartTime() - fragment->StartTime() + 0.01 * k));
        }
    }
    const int n = SentFrameCount(*fragment);
    auto addition = std::make_shared<QV::Singing::MetadataReply>();
    for (int i = 0; i < n; ++i) {
        base->add_f0s(220.0f + i % 50);
        addition->add_breath(0.1f);
        addition->add_energy(0.5f);
    }
    fragment->base_reply = base;
    fragment->addition_reply = addition;
}

void BM_ScorePathOfAFourMinutePattern(benchmark::State& state) {
    // 600 notes of 0.4 s: four minutes.
    Song song(1, 600, 384);
    const auto pattern = song.patterns.front();
    // Replies of the first run, handed to the same fragments of every later run.
    std::vector<std::shared_ptr<FragmentFeature>> templates =
        BuildFragmentFeatures(BuildQuantifiedScore(song.work, pattern),
                              SplitQuantifiedScore(BuildQuantifiedScore(song.work, pattern)));
    for (const auto& fragment : templates) {
        AttachReplies(fragment);
    }
    std::size_t fragments = 0;
    for (auto _ : state) {
        const auto score = BuildQuantifiedScore(song.work, pattern);
        const auto features = BuildFragmentFeatures(score, SplitQuantifiedScore(score));
        fragments = features.size();
        for (std::size_t i = 0; i < features.size() && i < templates.size(); ++i) {
            features[i]->base_reply = templates[i]->base_reply;
            features[i]->addition_reply = templates[i]->addition_reply;
            QV::Singing::SingingBaseMetadataRequest base;
            QV::Singing::RapMetadataRequest rap;
            QV::Singing::SingingAdditionMetadataRequest addition;
            QV::Singing::SingingRequest wave;
            int result = CreateBaseMetadataRequest(base, features[i]);
            result |= CreateRapBaseMetadataRequest(rap, features[i]);
            result |= CreateAdditionMetadataRequest(addition, features[i]);
            result |= CreateSingingRequest(wave, features[i]);
            if (result != kSynthOk) {
                state.SkipWithError("a request failed to build");
                return;
            }
            benchmark::DoNotOptimize(wave.singingparam().energyvalue_size());
        }
    }
    state.counters["fragments"] = static_cast<double>(fragments);
}
BENCHMARK(BM_ScorePathOfAFourMinutePattern)->Unit(benchmark::kMillisecond);

// ResetParams over 8 patterns of 500 notes whose extent changes every round (the
// lists are resized each time), while a second thread reads the caches as the
// piano roll does when painting; the longest single read shows how long the cache
// lock was held against it.
void BM_ResetParamsUnderAPaintingReader(benchmark::State& state) {
    Song song(8, 500, 480);
    song.work->ResetParams();
    std::atomic<bool> stop{false};
    std::atomic<long long> longest_read_ns{0};
    std::thread reader([&] {
        const PatternID id = song.patterns.front()->id;
        int index = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(song.work->CachedCurveValue(id, index % 2, index));
            const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
            if (ns > longest_read_ns.load(std::memory_order_relaxed)) {
                longest_read_ns.store(ns, std::memory_order_relaxed);
            }
            index = (index + 97) % 240000;
        }
    });
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (const auto& pattern : song.patterns) {
            pattern->set_real_dur(500 * 480 + (round % 2 == 0 ? 960 : 1920));
        }
        song.work->ResetParams();
    }
    stop = true;
    reader.join();
    state.counters["longest_read_us"] = static_cast<double>(longest_read_ns.load()) / 1000.0;
}
BENCHMARK(BM_ResetParamsUnderAPaintingReader)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorvel
