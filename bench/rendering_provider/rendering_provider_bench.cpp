// Rendering 60 fragments of 5 s through the synthesis stand-in on loopback: the
// provider's scheduler with six fragments in flight against one caller doing the
// same calls in turn, and the scheduler's own cost per fragment when every reply
// is already at hand (no service call, only pick, task start and delivery).
// The argument is the stand-in's delay per call in ms: 0 measures the machine's
// own synthesis speed, 100 a remote service whose latency dominates, where six in
// flight should approach six times the serial rate.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "ai/engine/fastspeech_stub.h"
#include "models/rendering/plugins/wr_request_addition_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_base_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_wave_data_plugin.h"
#include "models/rendering/work_rendering_provider.h"
#include "rendering_plugins/fragment_fixture.h"
#include "synthesis_standin.h"

namespace {

using namespace quorvel;
using quorvel::testing::FakeEngine;
using quorvel::testing::FakeModel;
using quorvel::testing::MakeSpanFragment;

constexpr int kFragments = 60;
constexpr double kFragmentSeconds = 5.0;

// One stand-in per call delay, started on first use and kept for the run.
quorvel::standin::SynthesisStandin& Standin(int delay_ms) {
    static std::map<int, std::unique_ptr<quorvel::standin::SynthesisStandin>> standins;
    auto& standin = standins[delay_ms];
    if (standin == nullptr) {
        standin = std::make_unique<quorvel::standin::SynthesisStandin>();
        if (!standin->Start({QStringLiteral("--delay-ms"), QString::number(delay_ms)})) {
            std::fprintf(stderr, "the synthesis stand-in did not start\n");
            std::exit(1);
        }
    }
    return *standin;
}

FragmentList MakeFragments(int count, std::uint64_t first_id) {
    FragmentList fragments;
    const int frames = MakeSpanFragment(0.0, kFragmentSeconds)->FrameCount();
    for (int i = 0; i < count; ++i) {
        auto fragment = MakeSpanFragment(0.0, kFragmentSeconds, 60 + i % 12, frames);
        fragment->SetHashId(first_id + static_cast<std::uint64_t>(i));
        fragment->SetPatternId(PatternID{1, 1, 1, 1});
        fragment->SetText(QStringLiteral("啦"));
        fragments.append(fragment);
    }
    return fragments;
}

// A provider on its own scheduler, pointed at the stand-in, with fake engine and
// model so only the pipeline and the service are measured.
struct ProviderRun {
    explicit ProviderRun(int delay_ms) {
        qputenv("QUORVEL_SYNTHESIS_URL", QByteArray::fromStdString(Standin(delay_ms).Address()));
        provider = std::make_unique<WorkRenderingProvider>(std::make_unique<FakeEngine>(), std::make_unique<FakeModel>());
        provider->SlThreadInit();
    }

    // Queues the fragments as singing work and returns when all are delivered.
    void Render(const FragmentList& fragments) {
        RenderingState& state = provider->State();
        {
            std::lock_guard<std::mutex> guard(state.lock);
            state.fragments.clear();
            state.fragments[fragments.first()->PatternId()] = fragments;
            state.waiting[0] = fragments;
        }
        state.wake.notify_all();
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(state.lock);
                if (state.waiting[0].isEmpty() && state.running[0].empty()) {
                    return;
                }
            }
            QThread::usleep(200);
        }
    }

    std::unique_ptr<WorkRenderingProvider> provider;
};

std::uint64_t next_id = 1;

void BM_RenderSixInFlight(benchmark::State& state) {
    ProviderRun run(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const FragmentList fragments = MakeFragments(kFragments, next_id);
        next_id += kFragments;
        state.ResumeTiming();
        run.Render(fragments);
    }
    state.counters["fragments_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kFragments), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSixInFlight)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_RenderSerial(benchmark::State& state) {
    const StubPtr stub = NewFastspeechStub(Standin(static_cast<int>(state.range(0))).NewChannel());
    WRRequestBaseMetaDataPlugin base;
    WRRequestAdditionMetaDataPlugin addition;
    WRRequestWaveDataPlugin wave;
    for (auto _ : state) {
        state.PauseTiming();
        const FragmentList fragments = MakeFragments(kFragments, next_id);
        next_id += kFragments;
        state.ResumeTiming();
        for (const FragmentPtr& fragment : fragments) {
            int error = 0;
            int code = 0;
            QString text;
            base.RequestBaseMetaData(QStringLiteral("bench"), stub, fragment, error, code, text);
            addition.RequestAdditionMetaData(QStringLiteral("bench"), stub, fragment, error, code, text);
            wave.RequestWaveData(QStringLiteral("bench"), stub, fragment, error, code, text);
            if (error != 0) {
                state.SkipWithError("a call failed");
                return;
            }
        }
    }
    state.counters["fragments_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kFragments), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSerial)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SchedulerOverheadPerFragment(benchmark::State& state) {
    constexpr int kBatch = 600;
    ProviderRun run(0);
    auto base_reply = std::make_shared<QV::Singing::MetadataReply>();
    auto addition_reply = std::make_shared<QV::Singing::MetadataReply>();
    auto wave_reply = std::make_shared<QV::Singing::WaveReply>();
    wave_reply->set_wavedata("RIFF");
    for (auto _ : state) {
        state.PauseTiming();
        const FragmentList fragments = MakeFragments(kBatch, next_id);
        next_id += kBatch;
        for (const FragmentPtr& fragment : fragments) {
            fragment->base_reply = base_reply;
            fragment->addition_reply = addition_reply;
            fragment->wave_reply = wave_reply;
        }
        state.ResumeTiming();
        run.Render(fragments);
    }
    state.counters["us_per_fragment"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kBatch),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SchedulerOverheadPerFragment)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.5"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
