// The synthesis stand-in run as its own process and called through our client stub.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpSocket>

#include <chrono>
#include <cmath>
#include <thread>

#include "ai/engine/fastspeech_stub.h"
#include "synthesis_requests.h"
#include "synthesis_standin.h"
#include "util/pinyin/pinyin.h"

namespace {

using quorvel::NewFastspeechStub;
using quorvel::SetSynthesisCallDeadline;
using quorvel::standin::SynthesisStandin;
using namespace synthesis_test;

// A 5 ms frame is 220.5 samples at this rate, so sample positions are computed as frames * rate /
// 200, multiplying first to keep the half samples.
constexpr int kRate = 44100;

// Head silence at frame 100, one sung syllable (consonant, vowel, tail) from frame
// 260 to the tail silence at frame 460.
QV::Singing::Fragment OneNote(int pitch = 69) { return MakeFragment(100, {{260, pitch, {20, 30, 0}}}, 460); }

// A gRPC client context serves one call and cannot be reused, so each call makes its own. Written
// as Context().get() inside a call, the temporary lives until the end of that full expression,
// which covers a blocking call.
std::unique_ptr<grpc::ClientContext> Context(std::chrono::milliseconds timeout = quorvel::kSynthesisCallDeadline) {
    auto context = std::make_unique<grpc::ClientContext>();
    SetSynthesisCallDeadline(*context, timeout);
    return context;
}

class SynthesisStandinTest : public ::testing::Test {
protected:
    // A test may call this again with other flags; the stub is then remade for the new channel. A
    // failed assertion here returns from this helper only, not from the test.
    void Start(const QStringList& flags = {}) {
        ASSERT_TRUE(standin_.Start(flags));
        stub_ = NewFastspeechStub(standin_.NewChannel());
    }
    // Sends the same one-note score each time, for tests that care about the status or the faults
    // rather than the music.
    grpc::Status Base(QV::Singing::MetadataReply* reply, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        auto context = Context(timeout);
        return stub_->FetchBaseMetadataInput(context.get(), BaseRequest(OneNote()), reply);
    }

    // Declared before the stub, so it is destroyed after it and the stub never outlives the
    // process it talks to.
    SynthesisStandin standin_;
    std::shared_ptr<QV::Singing::FastspeechSinging::Stub> stub_;
};

TEST_F(SynthesisStandinTest, RecordsEveryMethodWithItsPathAndMetadata) {
    Start();
    const auto fragment = OneNote();
    QV::Singing::MetadataReply base;
    QV::Singing::MetadataReply addition;
    QV::Singing::WaveReply wave;
    QV::Singing::RapMetadataReply rap;
    // A fresh context for each of the four calls, with the same three metadata entries.
    auto with_metadata = [] {
        auto context = Context();
        context->AddMetadata("authorization", "Bearer tok");
        context->AddMetadata("trace-id", "req-1");
        context->AddMetadata("partner-id", "075");
        return context;
    };
    ASSERT_TRUE(stub_->FetchBaseMetadataInput(with_metadata().get(), BaseRequest(fragment), &base).ok());
    ASSERT_TRUE(stub_->FetchAdditionMetadata(with_metadata().get(), AdditionRequest(fragment, base), &addition).ok());
    ASSERT_TRUE(stub_->FetchWave(with_metadata().get(), WaveRequest(fragment, base, addition), &wave).ok());
    QV::Singing::RapMetadataRequest rap_request;
    ASSERT_TRUE(stub_->FetchRapMetadata(with_metadata().get(), rap_request, &rap).ok());

    const auto calls = standin_.Calls();
    ASSERT_EQ(calls.size(), 4);
    const char* paths[] = {"/QV.Singing.FastspeechSinging/FetchBaseMetadataInput",
                           "/QV.Singing.FastspeechSinging/FetchAdditionMetadata",
                           "/QV.Singing.FastspeechSinging/FetchWave",
                           "/QV.Singing.FastspeechSinging/FetchRapMetadata"};
    // Records are expected in the order the calls were made.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].value("method").toString(), paths[i]);
        const QJsonObject metadata = calls[i].value("metadata").toObject();
        // By default the token is masked and the scheme kept: "Bearer tok" is recorded as "Bearer
        // ***".
        EXPECT_EQ(metadata.value("authorization").toString(), "Bearer ***");
        EXPECT_EQ(metadata.value("trace-id").toString(), "req-1");
        EXPECT_EQ(metadata.value("partner-id").toString(), "075");
        // Each call ends before the next begins, so no more than one was ever in flight.
        EXPECT_EQ(calls[i].value("peak_in_flight").toInt(), 1);
    }
}

// With the flag the value is recorded as sent. The second value has no token after the scheme, and
// its trailing space must survive.
TEST_F(SynthesisStandinTest, RecordsTheTokenOnlyWhenAsked) {
    Start({"--record-authorization"});
    for (const char* value : {"Bearer tok", "Bearer "}) {
        auto context = Context();
        context->AddMetadata("authorization", value);
        QV::Singing::MetadataReply reply;
        ASSERT_TRUE(stub_->FetchBaseMetadataInput(context.get(), BaseRequest(OneNote()), &reply).ok());
    }
    const auto calls = standin_.Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].value("metadata").toObject().value("authorization").toString(), "Bearer tok");
    EXPECT_EQ(calls[1].value("metadata").toObject().value("authorization").toString(), "Bearer ");
}

TEST_F(SynthesisStandinTest, PredictsPhonesAndPitchFromTheScore) {
    Start();
    QV::Singing::MetadataReply reply;
    ASSERT_TRUE(Base(&reply).ok());

    // One phone for each silence, three for the sung syllable, seconds from the head.
    ASSERT_EQ(reply.predictedphones_size(), 5);
    // Phone names are the ids sent in the score, as decimal text, in score order with the two
    // silences around them.
    const char* names[] = {"3", "20", "30", "0", "3"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(reply.predictedphones(i).phonename(), names[i]);
    }
    EXPECT_FLOAT_EQ(reply.predictedphones(0).starttimeinsec(), 0.0f);
    // The vowel, not the consonant, sits on the note's start: (260 - 100) / 200 = 0.8 s. The
    // consonant is placed before it, within the last 0.1 s of the head silence.
    EXPECT_FLOAT_EQ(reply.predictedphones(2).starttimeinsec(), 0.8f);
    EXPECT_LT(reply.predictedphones(1).starttimeinsec(), 0.8f);
    EXPECT_GT(reply.predictedphones(1).starttimeinsec(), 0.7f);
    EXPECT_GT(reply.predictedphones(3).starttimeinsec(), 0.8f);
    // The tail silence starts at (460 - 100) / 200 = 1.8 s.
    EXPECT_FLOAT_EQ(reply.predictedphones(4).starttimeinsec(), 1.8f);

    // Frame count 361 + 60 tail frames, plus 3; the note sounds from frame 160 to
    // 360, scooping up into it (nothing before it), on its pitch but for a few
    // cents of drift at its middle, with a vibrato later on.
    ASSERT_EQ(reply.f0s_size(), 424);
    // Distance in cents from A4, which is pitch 69. It is meaningful only for sounding frames,
    // since an unvoiced frame holds 0 Hz.
    auto cents = [&reply](int frame) { return 1200 * std::log2(reply.f0s(frame) / 440.0); };
    EXPECT_EQ(reply.f0s(159), 0.0f);
    EXPECT_NEAR(cents(160), -60.0, 5.0);
    EXPECT_NEAR(cents(260), 0.0, 5.0);
    // The wider tolerance leaves room for the vibrato, which may be anywhere in its cycle at this
    // last sounding frame.
    EXPECT_NEAR(cents(359), 0.0, 40.0);
    EXPECT_EQ(reply.f0s(360), 0.0f);

    QV::Singing::MetadataReply addition;
    auto context = Context();
    ASSERT_TRUE(stub_->FetchAdditionMetadata(context.get(), AdditionRequest(OneNote(), reply), &addition).ok());
    // Energy and breath must have one value per pitch frame, because the wave request sends them
    // beside the pitch curve under a single frame count.
    ASSERT_EQ(addition.energy_size(), 424);
    ASSERT_EQ(addition.breath_size(), 424);
    // Frame 100 lies in the head silence and frame 260 in the middle of the note.
    EXPECT_EQ(addition.energy(100), 0.0f);
    EXPECT_GT(addition.energy(260), 0.5f);
}

// A singer holds a long note on its vowel and closes on the coda only at its
// end; a short note is shared between them.
TEST_F(SynthesisStandinTest, ALongNoteHoldsItsVowelAndClosesOnItsCodaAtTheEnd) {
    Start();
    struct Row {
        int frames;       // from the vowel to the tail silence
        int tail_offset;  // expected start of the coda after the vowel
    };
    // The expected offsets give the coda 30% of the note, but at most 30 frames (150 ms): 60
    // frames leave 18 for the coda, so it starts at 42; at 100 frames both limits give 70; from
    // there on it starts 30 frames before the end.
    for (const Row& row : {Row{60, 42}, Row{100, 70}, Row{200, 170}, Row{800, 770}, Row{2000, 1970}}) {
        SCOPED_TRACE(row.frames);
        const auto fragment = MakeFragment(100, {{260, 69, {20, 30, 31}}}, 260 + row.frames);
        QV::Singing::MetadataReply reply;
        auto context = Context();
        ASSERT_TRUE(stub_->FetchBaseMetadataInput(context.get(), BaseRequest(fragment), &reply).ok());
        ASSERT_EQ(reply.predictedphones_size(), 5);
        EXPECT_EQ(reply.predictedphones(3).phonename(), "31");
        // The vowel lies 160 frames after the head, so the 60-frame row expects its coda at (160 +
        // 42) / 200 = 1.01 s.
        EXPECT_NEAR(reply.predictedphones(3).starttimeinsec(), (160 + row.tail_offset) / 200.0, 1e-4);
    }
}

// Rap notes carry times in seconds instead of frames, and the reply adds control values beside
// phones and pitch.
TEST_F(SynthesisStandinTest, PredictsRapWithOnePhoneForABreath) {
    Start();
    QV::Singing::RapMetadataRequest request;
    request.set_headsilleninsec(0.8f);
    request.set_tailsilleninsec(0.18f);
    auto* sung = request.add_rapnotes();
    sung->set_lyric("说");
    sung->set_starttimeinsec(1.0f);
    sung->set_endtimeinsec(1.5f);
    sung->set_tone(1);
    // The sung note goes out with -1 for both pitches, and the reply is expected to hold a
    // positive left pitch in its place.
    sung->mutable_rapctrlinfo()->set_leftpitch(-1);
    sung->mutable_rapctrlinfo()->set_rightpitch(-1);
    for (int id : {40, 50, 0}) {
        sung->add_phoneids(id);
    }
    auto* breath = request.add_rapnotes();
    breath->set_starttimeinsec(1.5f);
    breath->set_endtimeinsec(1.7f);
    // Creates the control message with its default values, so the field is present although
    // nothing in it is set.
    breath->mutable_rapctrlinfo();
    breath->add_phoneids(4);

    QV::Singing::RapMetadataReply reply;
    auto context = Context();
    ASSERT_TRUE(stub_->FetchRapMetadata(context.get(), request, &reply).ok());
    // Head silence, three phones, the breath, the tail silence; one control per syllable.
    ASSERT_EQ(reply.predictedphones_size(), 6);
    EXPECT_EQ(reply.predictedphones(4).phonename(), "4");
    // Reply times count from the start of the head silence. That silence lasts 0.8 s and the note
    // begins at 1.0 s, so the origin is 0.2 s and the vowel falls at 0.8 s.
    EXPECT_FLOAT_EQ(reply.predictedphones(2).starttimeinsec(), 0.8f);
    // The two silences have controls too, so index 1 is the sung note and index 2 the breath,
    // which has no pitch.
    ASSERT_EQ(reply.ctrlinfos_size(), 4);
    EXPECT_GT(reply.ctrlinfos(1).leftpitch(), 0.0f);
    EXPECT_EQ(reply.ctrlinfos(2).leftpitch(), 0.0f);
    ASSERT_GT(reply.f0s_size(), 260);
    // From that origin the note sounds from 0.8 s to 1.3 s, frames 160 to 260: frame 200 is inside
    // it and frame 150 before it.
    EXPECT_GT(reply.f0s(200), 0.0f);  // 1.0 s after the fragment's start
    EXPECT_EQ(reply.f0s(150), 0.0f);
}

TEST_F(SynthesisStandinTest, WaveOfAOneSecondNoteSingsItsPitch) {
    // The tone voice makes no consonant noise, so the time before the note can be checked for
    // silence.
    Start({"--sample-rate", QString::number(kRate), "--voice", "tone"});
    // With the head at frame 0, the note runs from 0.8 s to 1.8 s in the finished audio.
    const auto fragment = MakeFragment(0, {{160, 69, {20, 30, 0}}}, 360);
    QV::Singing::MetadataReply base;
    QV::Singing::MetadataReply addition;
    QV::Singing::WaveReply wave;
    ASSERT_TRUE(stub_->FetchBaseMetadataInput(Context().get(), BaseRequest(fragment), &base).ok());
    ASSERT_TRUE(stub_->FetchAdditionMetadata(Context().get(), AdditionRequest(fragment, base), &addition).ok());
    ASSERT_TRUE(stub_->FetchWave(Context().get(), WaveRequest(fragment, base, addition), &wave).ok());
    ASSERT_EQ(wave.wavedata().compare(0, 4, "RIFF"), 0);

    const std::vector<float> samples = DecodeWithFfmpeg(wave.wavedata(), kRate);
    // The whole fragment: 421 frames + 3 of 5 ms.
    ASSERT_EQ(samples.size(), static_cast<size_t>(424 * kRate / 200));
    // Loudness of a stretch of the audio given in seconds. The stretch must not be empty, as its
    // length is the divisor.
    auto rms = [&samples](double from_s, double to_s) {
        double sum = 0;
        const size_t a = static_cast<size_t>(from_s * kRate), b = static_cast<size_t>(to_s * kRate);
        for (size_t i = a; i < b; ++i) {
            sum += samples[i] * samples[i];
        }
        return std::sqrt(sum / (b - a));
    };
    // The silent stretches stop 10 ms short of the note's edges, so a sample or two of rounding
    // there does not matter.
    EXPECT_LT(rms(0.0, 0.79), 1e-4);  // silent before the note
    EXPECT_GT(rms(0.9, 1.7), 0.05);
    EXPECT_LT(rms(1.81, 2.1), 1e-4);  // and after it
    // Leaves out 0.1 s at each end, and with it the scoop into the note; what remains is steady
    // enough for one period to fit it. Drift and vibrato are why the result may be 2 Hz off.
    const std::vector<float> steady(samples.begin() + static_cast<long>(0.9 * kRate),
                                    samples.begin() + static_cast<long>(1.7 * kRate));
    EXPECT_NEAR(Fundamental(steady, kRate), 440.0, 2.0);
}

TEST_F(SynthesisStandinTest, HangingServiceEndsTheCallAtItsDeadline) {
    Start({"--hang"});
    QV::Singing::MetadataReply reply;
    const auto started = std::chrono::steady_clock::now();
    const grpc::Status status = Base(&reply, std::chrono::milliseconds(300));
    EXPECT_EQ(status.error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);
    // Slightly less than the 300 ms asked for, to allow for timer granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(290));
    EXPECT_EQ(reply.ByteSizeLong(), 0u);
    const auto calls = standin_.Calls();
    ASSERT_EQ(calls.size(), 1);
    // The call is recorded although it was never answered.
    EXPECT_TRUE(calls[0].value("hang").toBool());
}

TEST_F(SynthesisStandinTest, ConcurrentWavesOnOneStubGetTheirOwnReplies) {
    // The delay applies to waves alone. It holds each one open for 300 ms so that the two overlap,
    // while the preparing calls return at once.
    Start({"--delay-ms", "300", "--fault-method", "FetchWave"});
    QV::Singing::MetadataReply base;
    QV::Singing::MetadataReply addition;
    ASSERT_TRUE(Base(&base).ok());
    ASSERT_TRUE(stub_->FetchAdditionMetadata(Context().get(), AdditionRequest(OneNote(), base), &addition).ok());

    // Two requests that differ in length, sent at the same time.
    QV::Singing::SingingRequest requests[2] = {WaveRequest(OneNote(), base, addition),
                                               WaveRequest(OneNote(), base, addition)};
    // Only the frame count differs, which is enough because the length of the audio follows from
    // it.
    requests[1].mutable_singingparam()->set_framecount(600);
    QV::Singing::WaveReply replies[2];
    grpc::Status statuses[2];
    // Each thread writes its own status and reply, so no lock is needed; join() must come before
    // either result of the second call is read.
    std::thread second([&] { statuses[1] = stub_->FetchWave(Context().get(), requests[1], &replies[1]); });
    statuses[0] = stub_->FetchWave(Context().get(), requests[0], &replies[0]);
    second.join();

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(statuses[i].ok()) << statuses[i].error_message();
        const int frames = requests[i].singingparam().framecount();
        // A 44-byte WAV header and two bytes for each mono sample: 424 frames give 93492 samples
        // and 187028 bytes, 600 frames give 264644. A swapped reply would show as the wrong size.
        EXPECT_EQ(replies[i].wavedata().size(), 44u + 2u * static_cast<size_t>(frames * 44100 / 200));
    }
    const auto waves = standin_.CallsTo("FetchWave");
    ASSERT_EQ(waves.size(), 2);
    // Only the later record is checked, since the first call may have arrived while it was still
    // alone.
    EXPECT_EQ(waves[1].value("peak_in_flight").toInt(), 2);
}

// The singer by default: six equal requests at once get equal bytes, as the
// pipeline's cache expects, and the tone voice answers otherwise.
TEST_F(SynthesisStandinTest, DefaultSingerAnswersEqualRequestsAtOnceWithEqualBytes) {
    Start();
    // Real syllables here, because the test listens for the s; the made-up ids used elsewhere
    // would not promise a hiss.
    const quorvel::PhoneIds sa = quorvel::PinyinToPhoneIds(QStringLiteral("sa"));
    const quorvel::PhoneIds la = quorvel::PinyinToPhoneIds(QStringLiteral("la"));
    const auto fragment =
        MakeFragment(0, {{60, 62, {sa.begin(), sa.end()}}, {160, 66, {la.begin(), la.end()}}}, 260);
    QV::Singing::MetadataReply base;
    QV::Singing::MetadataReply addition;
    ASSERT_TRUE(stub_->FetchBaseMetadataInput(Context().get(), BaseRequest(fragment), &base).ok());
    ASSERT_TRUE(stub_->FetchAdditionMetadata(Context().get(), AdditionRequest(fragment, base), &addition).ok());
    const QV::Singing::SingingRequest request = WaveRequest(fragment, base, addition);

    constexpr int kCalls = 6;
    QV::Singing::WaveReply replies[kCalls];
    grpc::Status statuses[kCalls];
    std::vector<std::thread> callers;
    for (int i = 0; i < kCalls; ++i) {
        // The index is captured by value, as the loop changes it while the threads run. The
        // request is shared, which works because the calls only read it.
        callers.emplace_back([&, i] { statuses[i] = stub_->FetchWave(Context().get(), request, &replies[i]); });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    for (int i = 0; i < kCalls; ++i) {
        ASSERT_TRUE(statuses[i].ok()) << statuses[i].error_message();
        EXPECT_EQ(replies[i].wavedata(), replies[0].wavedata()) << "call " << i;
    }
    // Anything above one proves an overlap; how many of the six meet depends on scheduling.
    EXPECT_GT(standin_.CallsTo("FetchWave").last().value("peak_in_flight").toInt(), 1);

    // The s is hiss, which the tone voice has none of.
    const std::vector<float> sung = DecodeWithFfmpeg(replies[0].wavedata(), kRate);
    // Phone 0 is the head silence, phone 1 the s and phone 2 its vowel, so the stretch between the
    // last two starts is the consonant alone.
    const size_t hiss_from = static_cast<size_t>(request.singingparam().phones(1).startframeindex()) * kRate / 200;
    const size_t hiss_to = static_cast<size_t>(request.singingparam().phones(2).startframeindex()) * kRate / 200;
    double hiss = 0;
    for (size_t i = hiss_from; i < hiss_to; ++i) {
        hiss += sung[i] * sung[i];
    }
    EXPECT_GT(std::sqrt(hiss / static_cast<double>(hiss_to - hiss_from)), 0.01);
    // Replaces the singer with a tone voice and sends it the same request: the length must match,
    // since the frame count is equal, but not the bytes.
    Start({"--voice", "tone"});
    QV::Singing::WaveReply tone;
    ASSERT_TRUE(stub_->FetchWave(Context().get(), request, &tone).ok());
    EXPECT_EQ(tone.wavedata().size(), replies[0].wavedata().size());
    EXPECT_NE(tone.wavedata(), replies[0].wavedata());
}

// Status codes per call for a run of four base calls under each fault setting.
TEST(SynthesisStandinFaults, InjectedStatusesFollowTheirCount) {
    struct Case {
        QStringList flags;
        std::vector<int> codes;
    };
    // Without --fail-count every call fails. --fault-method confines the fault to the methods
    // named, separated by commas, so a fault on FetchWave leaves these base calls at 0.
    const std::vector<Case> cases = {
        {{"--fail-status", "9", "--fail-count", "1"}, {9, 0, 0, 0}},
        {{"--fail-status", "14", "--fail-count", "2"}, {14, 14, 0, 0}},
        {{"--fail-status", "16", "--fail-count", "always"}, {16, 16, 16, 16}},
        {{"--fail-status", "3"}, {3, 3, 3, 3}},
        {{"--fail-status", "11", "--fault-method", "FetchWave"}, {0, 0, 0, 0}},
        {{"--fail-status", "7", "--fault-method", "FetchAdditionMetadata,FetchBaseMetadataInput"}, {7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.join(' ').toStdString());
        // A new process for each row, so the count of failures starts again from zero.
        SynthesisStandin standin;
        ASSERT_TRUE(standin.Start(c.flags));
        auto stub = NewFastspeechStub(standin.NewChannel());
        for (size_t i = 0; i < c.codes.size(); ++i) {
            QV::Singing::MetadataReply reply;
            const grpc::Status status = stub->FetchBaseMetadataInput(Context().get(), BaseRequest(OneNote()), &reply);
            EXPECT_EQ(status.error_code(), c.codes[i]) << "call " << i;
        }
        const auto calls = standin.Calls();
        ASSERT_EQ(calls.size(), static_cast<int>(c.codes.size()));
        // Where nothing was injected toInt() yields 0, for a missing value as well, so the row
        // that expects 0 needs no special case.
        EXPECT_EQ(calls[0].value("injected_status").toInt(), c.codes[0]);
    }
}

// --fail-count limits malformed replies just as it limits failing statuses: the first reply has 3
// of its 5 phones and the second is complete. Both calls still end with an OK status.
TEST_F(SynthesisStandinTest, MalformedPhonesLeaveOutTheLastTwo) {
    Start({"--malformed", "phones", "--fail-count", "1"});
    QV::Singing::MetadataReply spoiled;
    QV::Singing::MetadataReply normal;
    ASSERT_TRUE(Base(&spoiled).ok());
    ASSERT_TRUE(Base(&normal).ok());
    EXPECT_EQ(spoiled.predictedphones_size(), 3);
    EXPECT_EQ(normal.predictedphones_size(), 5);
    EXPECT_EQ(standin_.Calls()[0].value("malformed").toString(), "phones");
}

TEST_F(SynthesisStandinTest, MalformedWaveDoesNotDecode) {
    Start({"--malformed", "wave"});
    QV::Singing::MetadataReply base;
    QV::Singing::MetadataReply addition;
    QV::Singing::WaveReply wave;
    ASSERT_TRUE(Base(&base).ok());
    EXPECT_EQ(base.predictedphones_size(), 5);  // only waves are spoiled
    ASSERT_TRUE(stub_->FetchAdditionMetadata(Context().get(), AdditionRequest(OneNote(), base), &addition).ok());
    ASSERT_TRUE(stub_->FetchWave(Context().get(), WaveRequest(OneNote(), base, addition), &wave).ok());
    // The reply must hold bytes, so that the failed decoding below is not simply that of an empty
    // file.
    EXPECT_FALSE(wave.wavedata().empty());
    EXPECT_TRUE(DecodeWithFfmpeg(wave.wavedata(), kRate).empty());
}

TEST_F(SynthesisStandinTest, RefusesRequestsWithoutAUsableScore) {
    Start();
    QV::Singing::MetadataReply reply;
    // Neither request may be answered: the first has nothing to sing, and the second would last
    // 1000000000 / 200 = 5000000 seconds.
    const std::vector<QV::Singing::SingingBaseMetadataRequest> bad = {
        QV::Singing::SingingBaseMetadataRequest(),                           // no score
        BaseRequest(MakeFragment(0, {{160, 69, {20, 30, 0}}}, 1000000000)),  // far too long
    };
    for (const auto& request : bad) {
        EXPECT_EQ(stub_->FetchBaseMetadataInput(Context().get(), request, &reply).error_code(),
                  grpc::StatusCode::INVALID_ARGUMENT);
    }
    QV::Singing::SingingRequest huge;
    // Still fits a signed 32-bit integer, so the value arrives as sent and must be refused for its
    // size.
    huge.mutable_singingparam()->set_framecount(2000000000);
    QV::Singing::WaveReply wave;
    EXPECT_EQ(stub_->FetchWave(Context().get(), huge, &wave).error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    // The stand-in is still there for the next call.
    EXPECT_TRUE(Base(&reply).ok());
}

TEST_F(SynthesisStandinTest, StopsAfterItsIdleTimeOut) {
    Start({"--idle-timeout", "1"});
    EXPECT_TRUE(standin_.WaitForExit(5000));
}

TEST_F(SynthesisStandinTest, ListensOnLoopbackOnly) {
    Start();
    // Stays null unless the machine has an IPv4 address outside loopback; the first one found is
    // enough.
    QHostAddress outside;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            outside = address;
            break;
        }
    }
    if (outside.isNull()) {
        GTEST_SKIP() << "no address outside loopback on this machine";
    }
    QTcpSocket socket;
    socket.connectToHost(outside, static_cast<quint16>(standin_.Port()));
    // Connecting through an outside address to the same port must fail, which shows that the port
    // is not bound on all interfaces.
    EXPECT_FALSE(socket.waitForConnected(2000));
}

TEST(SynthesisStandinCommandLine, RefusesBadFlags) {
    // Apart from the first two rows, each gives a valid --port 0, so the refusal can only come
    // from what follows it. Status 17 is one past the highest gRPC code, 16.
    const std::vector<QStringList> bad = {
        {},
        {"--port", "x"},
        {"--port", "0", "--fail-status", "17"},
        {"--port", "0", "--fail-count", "often"},
        {"--port", "0", "--malformed", "score"},
        {"--port", "0", "--voice", "choir"},
        {"--port", "0", "--fault-method", "FetchScore"},
        {"--port", "0", "extra"},
    };
    for (const QStringList& arguments : bad) {
        QProcess process;
        process.start(SynthesisStandin::ProgramPath(), arguments);
        ASSERT_TRUE(process.waitForFinished(5000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitCode(), 2) << arguments.join(' ').toStdString();
    }
}

// The stand-in on --port 0 inside a network namespace of its own whose free
// ports are only `first`..`last`; `made` is false where no such namespace can
// be made (it takes root).
struct NarrowedStart {
    bool made = false;
    QString port;
    // Keeps -1 when no namespace could be made and nothing was started.
    int exit_code = -1;
    QByteArray errors;
};

NarrowedStart StartWithFreePorts(int first, int last) {
    NarrowedStart result;
    QProcess probe;
    // Tries the namespace with a harmless command first, so that missing privileges lead to a
    // skipped test and not to a failed one.
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        return result;
    }
    result.made = true;
    const QString script = QStringLiteral(
                               "ip link set lo up && echo '%1 %2' > /proc/sys/net/ipv4/ip_local_port_range && "
                               "exec \"$0\" --port 0 --idle-timeout 5")
                               .arg(first)
                               .arg(last);
    QProcess standin;
    standin.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                              SynthesisStandin::ProgramPath()});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!standin.canReadLine() && standin.state() != QProcess::NotRunning &&
           std::chrono::steady_clock::now() < deadline) {
        standin.waitForReadyRead(100);
    }
    result.port = QString::fromLatin1(standin.readLine()).trimmed();
    standin.terminate();
    standin.waitForFinished(5000);
    result.exit_code = standin.exitCode();
    result.errors = standin.readAllStandardError();
    return result;
}

// The editor secures any address holding ":443" with TLS, which the stand-in
// cannot speak: a free port drawn as 443… is drawn again, and where nothing
// else is free the stand-in says so instead of listening where the editor
// cannot reach it.
TEST(SynthesisStandinPort, NeverListensWhereTheEditorWouldSpeakTls) {
    // Of these five ports 44397 to 44399 begin with 443, which leaves just 44400 and 44401 to
    // settle on.
    const NarrowedStart mixed = StartWithFreePorts(44397, 44401);
    if (!mixed.made) GTEST_SKIP() << "no network namespace of our own here";
    EXPECT_TRUE(mixed.port == "44400" || mixed.port == "44401") << mixed.port.toStdString() << mixed.errors.toStdString();

    const NarrowedStart only_443 = StartWithFreePorts(44390, 44399);
    EXPECT_TRUE(only_443.port.isEmpty()) << only_443.port.toStdString();
    // Distinct from exit code 2, which stands for bad flags.
    EXPECT_EQ(only_443.exit_code, 1);
    EXPECT_TRUE(only_443.errors.contains("only ports beginning with 443 were free")) << only_443.errors.toStdString();
}

}  // namespace
