// The four synthesis calls for one 10-second fragment through the stand-in on
// loopback, one caller and six at once (the rendering pipeline's limit), and the
// client's share of the time spent encoding requests and decoding replies.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "ai/engine/fastspeech_stub.h"
#include "synthesis_requests.h"
#include "synthesis_standin.h"

namespace {

using namespace synthesis_test;

constexpr int kSyllables = 20;
constexpr int kSyllableFrames = 100;  // 0.5 s each: 10 s of singing
constexpr int kFirstFrame = 160;

struct Fixture {
    quorvel::standin::SynthesisStandin standin;
    std::shared_ptr<QV::Singing::FastspeechSinging::Stub> stub;
    QV::Singing::RapMetadataRequest rap;
    QV::Singing::SingingBaseMetadataRequest base;
    QV::Singing::SingingAdditionMetadataRequest addition;
    QV::Singing::SingingRequest wave;
    // One reply of each kind, for the decoding cost.
    QV::Singing::RapMetadataReply rap_reply;
    QV::Singing::MetadataReply base_reply, addition_reply;
    QV::Singing::WaveReply wave_reply;

    Fixture() {
        if (!standin.Start()) {
            std::fprintf(stderr, "the synthesis stand-in did not start\n");
            std::exit(1);
        }
        stub = quorvel::NewFastspeechStub(standin.NewChannel());
        static const int kScale[] = {60, 62, 64, 65, 67, 69, 71, 72};
        std::vector<SungNote> notes;
        rap.set_headsilleninsec(0.8f);
        rap.set_tailsilleninsec(0.18f);
        for (int i = 0; i < kSyllables; ++i) {
            const int start = kFirstFrame + i * kSyllableFrames;
            notes.push_back({start, kScale[i % 8], {20 + i % 5, 30 + i % 7, 0}});
            auto* note = rap.add_rapnotes();
            note->set_lyric("啦");
            note->set_starttimeinsec(start / 200.0f);
            note->set_endtimeinsec((start + kSyllableFrames) / 200.0f);
            note->set_tone(1 + i % 4);
            note->mutable_rapctrlinfo()->set_leftpitch(-1);
            note->mutable_rapctrlinfo()->set_rightpitch(-1);
            note->add_phoneids(20);
            note->add_phoneids(30);
            note->add_phoneids(0);
        }
        const auto fragment = MakeFragment(0, notes, kFirstFrame + kSyllables * kSyllableFrames);
        // Each round's replies feed the next round's later requests.
        base = BaseRequest(fragment);
        bool ok = Call(2);
        addition = AdditionRequest(fragment, base_reply);
        ok = ok && Call(3);
        wave = WaveRequest(fragment, base_reply, addition_reply);
        if (!ok || !Call(4)) {
            std::fprintf(stderr, "the stand-in refused the fragment\n");
            std::exit(1);
        }
    }

    // The first `count` of the four calls, keeping their replies.
    bool Call(int count) {
        grpc::ClientContext contexts[4];
        for (auto& context : contexts) {
            quorvel::SetSynthesisCallDeadline(context);
        }
        return stub->FetchRapMetadata(&contexts[0], rap, &rap_reply).ok() &&
               stub->FetchBaseMetadataInput(&contexts[1], base, &base_reply).ok() &&
               (count < 3 || stub->FetchAdditionMetadata(&contexts[2], addition, &addition_reply).ok()) &&
               (count < 4 || stub->FetchWave(&contexts[3], wave, &wave_reply).ok());
    }
};

// Started before the benchmarks run, on the main thread, which outlives them all.
Fixture& fixture = *new Fixture();

void BM_FourCallsRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        QV::Singing::RapMetadataReply rap;
        QV::Singing::MetadataReply base, addition;
        QV::Singing::WaveReply wave;
        auto context = [] {
            auto c = std::make_unique<grpc::ClientContext>();
            quorvel::SetSynthesisCallDeadline(*c);
            return c;
        };
        const bool ok = fixture.stub->FetchRapMetadata(context().get(), fixture.rap, &rap).ok() &&
                        fixture.stub->FetchBaseMetadataInput(context().get(), fixture.base, &base).ok() &&
                        fixture.stub->FetchAdditionMetadata(context().get(), fixture.addition, &addition).ok() &&
                        fixture.stub->FetchWave(context().get(), fixture.wave, &wave).ok();
        if (!ok) {
            state.SkipWithError("a call failed");
            break;
        }
        benchmark::DoNotOptimize(wave.wavedata().data());
    }
    state.SetItemsProcessed(state.iterations() * 4);  // items = calls
    state.SetLabel("10 s fragment, 4 calls per iteration");
}
BENCHMARK(BM_FourCallsRoundTrip)->Threads(1)->Threads(6)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the client alone spends on the wire format of one round of four calls:
// encoding the requests and decoding the replies.
void BM_ClientSerialisation(benchmark::State& state) {
    const std::string replies[] = {fixture.rap_reply.SerializeAsString(), fixture.base_reply.SerializeAsString(),
                                   fixture.addition_reply.SerializeAsString(),
                                   fixture.wave_reply.SerializeAsString()};
    size_t bytes = 0;
    for (auto _ : state) {
        std::string wire;
        fixture.rap.SerializeToString(&wire);
        bytes += wire.size();
        fixture.base.SerializeToString(&wire);
        bytes += wire.size();
        fixture.addition.SerializeToString(&wire);
        bytes += wire.size();
        fixture.wave.SerializeToString(&wire);
        bytes += wire.size();
        QV::Singing::RapMetadataReply rap;
        QV::Singing::MetadataReply base, addition;
        QV::Singing::WaveReply wave;
        rap.ParseFromString(replies[0]);
        base.ParseFromString(replies[1]);
        addition.ParseFromString(replies[2]);
        wave.ParseFromString(replies[3]);
        bytes += replies[0].size() + replies[1].size() + replies[2].size() + replies[3].size();
        benchmark::DoNotOptimize(wave.wavedata().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ClientSerialisation)->Unit(benchmark::kMicrosecond);

}  // namespace
