// The stand-in's voices on a 10-second fragment, in-process: the CPU time of one
// wave, for the singer beside the tone. The target is 0.25 s of CPU for the
// singer (40 times real time), so that six fragments in flight keep ahead of
// playback.
#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <cstdlib>

#include "phone_singer.h"
#include "singing_predictor.h"
#include "synthesis_requests.h"
#include "tone_voice.h"
#include "util/pinyin/pinyin.h"

namespace {

using namespace synthesis_test;
using quorvel::standin::SingingPredictor;

constexpr int kRate = 44100;
constexpr int kSyllables = 20;
constexpr int kSyllableFrames = 100;  // 0.5 s each: 10 s of singing
constexpr int kFirstFrame = 60;

// A line of lyrics sung up and down a scale, as the editor would ask for it.
QV::Singing::SingingRequest TenSecondsOfSinging() {
    static const char* kLyrics[] = {"wo", "men", "yi", "qi", "chang", "ge", "ni", "hao", "shi", "jie"};
    static const int kScale[] = {60, 62, 64, 65, 67, 69, 71, 72};
    std::vector<SungNote> notes;
    for (int i = 0; i < kSyllables; ++i) {
        const quorvel::PhoneIds ids = quorvel::PinyinToPhoneIds(QString::fromLatin1(kLyrics[i % 10]));
        notes.push_back({kFirstFrame + i * kSyllableFrames, kScale[i % 8], {ids.begin(), ids.end()}});
    }
    const auto fragment = MakeFragment(0, notes, kFirstFrame + kSyllables * kSyllableFrames);
    QV::Singing::MetadataReply base;
    QV::Singing::MetadataReply addition;
    if (!SingingPredictor::PredictBase(BaseRequest(fragment), &base) ||
        !SingingPredictor::PredictAddition(AdditionRequest(fragment, base), &addition)) {
        std::fprintf(stderr, "the predictions failed\n");
        std::exit(1);
    }
    return WaveRequest(fragment, base, addition);
}

const QV::Singing::SingingRequest& Request() {
    static const QV::Singing::SingingRequest request = TenSecondsOfSinging();
    return request;
}

template <typename Voice>
void BM_TenSecondWave(benchmark::State& state) {
    const Voice voice(kRate);
    const auto& param = Request().singingparam();
    for (auto _ : state) {
        const std::string wave = voice.Sing(param);
        benchmark::DoNotOptimize(wave.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("one wave of 10 s at 44.1 kHz");
}
BENCHMARK_TEMPLATE(BM_TenSecondWave, quorvel::standin::PhoneSinger)
    ->Unit(benchmark::kMillisecond)
    ->Threads(1)
    ->Threads(6);
BENCHMARK_TEMPLATE(BM_TenSecondWave, quorvel::standin::ToneVoice)
    ->Unit(benchmark::kMillisecond)
    ->Threads(1)
    ->Threads(6);

}  // namespace
