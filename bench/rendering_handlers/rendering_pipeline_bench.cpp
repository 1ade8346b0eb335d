// From a one-note edit to the re-rendered fragment handed to the audio engine
// and decoded there, through the whole pipeline against the synthesis stand-in
// on loopback; runs any number of repetitions in one process. The
// reported time is the pipeline's own share: the same three calls for the same
// fragment, made directly on a stub, are timed and taken off (counters show both).
// Target: under 10 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <grpcpp/client_context.h>

#include "ai/engine/fastspeech_stub.h"
#include "ai/engine/score_util.h"
#include "ai/engine/split_util.h"
#include "ai/engine/synth_util.h"
#include "handler_fixture.h"
#include "pipeline_fixture.h"

namespace {

using namespace quorvel;
using Clock = std::chrono::steady_clock;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "rendering_pipeline_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

struct Fixture : testing::HandlerFixture {
    standin::SynthesisStandin standin;
    std::unique_ptr<testing::RunningPipeline> pipeline;
    std::shared_ptr<SingPattern> pattern;
    StubPtr stub;

    Fixture() {
        App();
        RegisterFragmentFeatureMetaTypes();
        if (!standin.Start()) {
            std::fprintf(stderr, "the synthesis stand-in did not start\n");
            std::exit(1);
        }
        stub = NewFastspeechStub(standin.NewChannel());
        pattern = AddPattern(10);
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(42, work);
        pipeline = std::make_unique<testing::RunningPipeline>(standin, true);
        SendRenderingRequest(0);
        pipeline->WaitForResponse(6, 0);
    }

    // The three calls the pipeline makes for the edited fragment, on a stub.
    double ServiceSeconds() {
        auto snapshot = WorkSnapshot::Take(work, false);
        auto score = BuildQuantifiedScore(snapshot->timing(), snapshot->patterns().front().copy);
        auto fragments = BuildFragmentFeatures(score, SplitQuantifiedScore(score));
        auto fragment = fragments.back();
        QV::Singing::SingingBaseMetadataRequest base;
        CreateBaseMetadataRequest(base, fragment);
        auto base_reply = std::make_shared<QV::Singing::MetadataReply>();
        double seconds = Call([&](grpc::ClientContext* c) { return stub->FetchBaseMetadataInput(c, base, base_reply.get()); });
        fragment->base_reply = base_reply;
        QV::Singing::SingingAdditionMetadataRequest addition;
        CreateAdditionMetadataRequest(addition, fragment);
        auto addition_reply = std::make_shared<QV::Singing::MetadataReply>();
        seconds += Call([&](grpc::ClientContext* c) {
            return stub->FetchAdditionMetadata(c, addition, addition_reply.get());
        });
        fragment->addition_reply = addition_reply;
        QV::Singing::SingingRequest wave;
        CreateSingingRequest(wave, fragment);
        QV::Singing::WaveReply wave_reply;
        seconds += Call([&](grpc::ClientContext* c) { return stub->FetchWave(c, wave, &wave_reply); });
        return seconds;
    }

    template <class F>
    static double Call(F call) {
        grpc::ClientContext context;
        SetSynthesisCallDeadline(context);
        const auto start = Clock::now();
        call(&context);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

// Small enough for 40 repetitions of a one-second note; large enough to change
// the quantised score.
constexpr int kWidthStep = 24;

void BM_OneNoteEditToDeliveredFragment(benchmark::State& state) {
    static Fixture fixture;
    // Counted on across repetitions: every round sings the fragment anew.
    static int round = 0;
    const std::shared_ptr<Note> last = fixture.pattern->notes().back();
    const int width = last->width();
    double total_sum = 0.0;
    double service_sum = 0.0;
    for (auto _ : state) {
        const int delivered = fixture.pipeline->Count(4);
        const auto start = Clock::now();
        // A key and length the fragment was never sung with, so the reply cache
        // cannot answer.
        last->set_key_index(61 + round % 30);  // the first render sang 60
        last->set_width(width - kWidthStep * (round / 30));
        ++round;
        fixture.pattern->is_dirty = true;
        SendRenderingRequest(0);
        if (!testing::RunningPipeline::WaitUntil([&] { return fixture.pipeline->Count(4) > delivered; })) {
            state.SkipWithError("the edited fragment was not delivered");
            break;
        }
        const double total = std::chrono::duration<double>(Clock::now() - start).count();
        fixture.pipeline->WaitForResponse(6, 0);
        const double service = fixture.ServiceSeconds();
        total_sum += total;
        service_sum += service;
        state.SetIterationTime(std::max(0.0, total - service));
    }
    last->set_width(width);
    state.counters["edit_to_delivered_ms"] = benchmark::Counter(total_sum * 1e3 / state.iterations());
    state.counters["standin_calls_ms"] = benchmark::Counter(service_sum * 1e3 / state.iterations());
}
BENCHMARK(BM_OneNoteEditToDeliveredFragment)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
