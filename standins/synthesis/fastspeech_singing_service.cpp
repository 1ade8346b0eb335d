/*
 * Answers four synthesis calls through one shared path, Serve, which counts the call, asks the
 * fault plan what to spoil, records the call, and only then delays, hangs, fails or computes the
 * reply. The RPC methods differ just in the function they hand to Serve: a SingingPredictor
 * function for metadata, the voice for waves. Calls may overlap, so the counters, the activity
 * time and the stop flag are atomics, and the idle check and shutdown read or set them from
 * outside the calls.
 */
#include "fastspeech_singing_service.h"

#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <thread>

#include "call_recorder.h"
#include "fault_plan.h"
#include "frame_curves.h"
#include "singing_predictor.h"

namespace quorvel::standin {

namespace {

constexpr char kServicePath[] = "/QV.Singing.FastspeechSinging/";
constexpr int kDroppedPhones = 2;
constexpr std::chrono::milliseconds kPollInterval{10};

// Keeps the scheme visible so a record still shows whether a bearer token was sent: "Bearer abc"
// becomes "Bearer ***", while a value of another form becomes "***" entirely.
QString MaskAuthorization(const QString& value) {
    const QString bearer = QStringLiteral("Bearer ");
    if (value == bearer || value.isEmpty()) {
        return value;  // no token to hide
    }
    return value.startsWith(bearer) ? bearer + QStringLiteral("***") : QStringLiteral("***");
}

// Not a RIFF/WAVE file, nor anything else a decoder probes successfully.
std::string UndecodableWave() {
    std::string bytes = "RIFF\x10\x00\x00\x00WAVX";
    bytes.append(64, '\0');
    return bytes;
}

// Five phones leave three; a reply with one phone ends up empty, because keep is held at zero and
// the count deleted is what remains after it.
template <typename Reply>
void DropLastPhones(Reply* reply) {
    auto* phones = reply->mutable_predictedphones();
    const int keep = std::max(0, phones->size() - kDroppedPhones);
    phones->DeleteSubrange(keep, phones->size() - keep);
}

}  // namespace

// Construction counts as activity, so a server that has received no call yet still waits the full
// idle time.
FastspeechSingingService::FastspeechSingingService(FaultPlan* faults, CallRecorder* recorder,
                                                   std::unique_ptr<SingingVoice> voice, bool reveal_authorization)
    : faults_(faults),
      recorder_(recorder),
      voice_(std::move(voice)),
      reveal_authorization_(reveal_authorization),
      last_activity_ms_(NowMs()) {}

// Read from the steady clock, so changes to the system time neither trigger nor postpone the idle
// stop.
int64_t FastspeechSingingService::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A call still running, even one that hangs for long, keeps the service from being idle whatever
// the time of last activity.
bool FastspeechSingingService::IdleFor(std::chrono::milliseconds time) const {
    return in_flight_.load() == 0 && NowMs() - last_activity_ms_.load() >= time.count();
}

QJsonObject FastspeechSingingService::RecordedMetadata(const grpc::ServerContext& context,
                                                       bool reveal_authorization) {
    QJsonObject metadata;
    for (const auto& [key_ref, value_ref] : context.client_metadata()) {
        const QString key = QString::fromUtf8(key_ref.data(), static_cast<qsizetype>(key_ref.size()));
        QString value = QString::fromUtf8(value_ref.data(), static_cast<qsizetype>(value_ref.size()));
        // Masked before joining, so each of two tokens sent under the same key is hidden
        // separately.
        if (key == QLatin1String("authorization") && !reveal_authorization) {
            value = MaskAuthorization(value);
        }
        // A key sent twice keeps both values, comma-separated as HTTP/2 would join them.
        const QString earlier = metadata.value(key).toString();
        metadata.insert(key, earlier.isEmpty() ? value : earlier + QLatin1Char(',') + value);
    }
    return metadata;
}

// Polls, since the wait must notice both a cancelled call and the stop flag. A negative time has
// no end and can only return false. A positive one is overshot by up to about one interval: 25 ms
// ends after roughly 30. Cancellation is tested before the deadline.
bool FastspeechSingingService::Wait(grpc::ServerContext* context, std::chrono::milliseconds time) const {
    const auto until = std::chrono::steady_clock::now() + time;
    while (!context->IsCancelled() && !stopping_.load()) {
        if (time.count() >= 0 && std::chrono::steady_clock::now() >= until) {
            return true;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

// The answer is a callable taking the request and the reply, returning false when the request
// cannot be used; that becomes INVALID_ARGUMENT.
template <typename Request, typename Reply, typename Answer>
grpc::Status FastspeechSingingService::Serve(const char* method, grpc::ServerContext* context,
                                             const Request& request, Reply* reply, Answer answer) {
    const int in_flight = ++in_flight_;
    int peak = peak_in_flight_.load();
    // A failed exchange reloads peak, so the loop ends once this call's count is stored or another
    // call has stored one at least as high.
    while (in_flight > peak && !peak_in_flight_.compare_exchange_weak(peak, in_flight)) {
    }
    // Runs on every return path below. The time is stored before the count drops, so IdleFor,
    // which reads the count first, cannot see zero together with the time from before this call.
    struct Leave {
        FastspeechSingingService* service;
        ~Leave() {
            service->last_activity_ms_ = NowMs();
            --service->in_flight_;
        }
    } leave{this};

    const Fault fault = faults_->Decide(method);
    QJsonObject call;
    // Numbered from 1. Overlapping calls may reach the recorder in another order than their
    // numbers.
    call.insert(QStringLiteral("seq"), static_cast<qint64>(++calls_));
    call.insert(QStringLiteral("method"), QString::fromLatin1(kServicePath) + QLatin1String(method));
    call.insert(QStringLiteral("metadata"), RecordedMetadata(*context, reveal_authorization_));
    call.insert(QStringLiteral("in_flight"), in_flight);
    call.insert(QStringLiteral("peak_in_flight"), std::max(in_flight, peak_in_flight_.load()));
    call.insert(QStringLiteral("request_bytes"), static_cast<qint64>(request.ByteSizeLong()));
    call.insert(QStringLiteral("injected_status"), fault.status);
    call.insert(QStringLiteral("delay_ms"), fault.delay_ms);
    call.insert(QStringLiteral("hang"), fault.hang);
    call.insert(QStringLiteral("malformed"), QLatin1String(fault.few_phones ? "phones"
                                                           : fault.bad_wave ? "wave"
                                                                            : ""));
    // Recorded before any waiting, so a call that hangs or is cancelled still leaves its entry.
    recorder_->Record(call);

    // Faults combine in this order: a delay of 100 ms with status 14 waits first and then fails,
    // while a hang keeps the status from being reached.
    if (fault.delay_ms > 0 && !Wait(context, std::chrono::milliseconds(fault.delay_ms))) {
        return grpc::Status(grpc::StatusCode::CANCELLED, "call cancelled while delayed");
    }
    if (fault.hang) {
        Wait(context, std::chrono::milliseconds(-1));
        return grpc::Status(grpc::StatusCode::CANCELLED, "call cancelled while hanging");
    }
    if (fault.status != 0) {
        return grpc::Status(static_cast<grpc::StatusCode>(fault.status),
                            "injected status " + std::to_string(fault.status));
    }
    if (!answer(request, reply)) {
        return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "request holds no score, or an unusable one");
    }
    // Chosen at compile time because the two kinds of reply have different fields. Spoiling comes
    // after a successful answer, so an unusable request is still refused as such.
    if constexpr (std::is_same_v<Reply, QV::Singing::WaveReply>) {
        if (fault.bad_wave) {
            reply->set_wavedata(UndecodableWave());
        }
    } else {
        if (fault.few_phones) {
            DropLastPhones(reply);
        }
    }
    return grpc::Status::OK;
}

grpc::Status FastspeechSingingService::FetchRapMetadata(grpc::ServerContext* context,
                                                        const QV::Singing::RapMetadataRequest* request,
                                                        QV::Singing::RapMetadataReply* reply) {
    return Serve("FetchRapMetadata", context, *request, reply, &SingingPredictor::PredictRap);
}

grpc::Status FastspeechSingingService::FetchBaseMetadataInput(grpc::ServerContext* context,
                                                              const QV::Singing::SingingBaseMetadataRequest* request,
                                                              QV::Singing::MetadataReply* reply) {
    return Serve("FetchBaseMetadataInput", context, *request, reply, &SingingPredictor::PredictBase);
}

grpc::Status FastspeechSingingService::FetchAdditionMetadata(
    grpc::ServerContext* context, const QV::Singing::SingingAdditionMetadataRequest* request,
    QV::Singing::MetadataReply* reply) {
    return Serve("FetchAdditionMetadata", context, *request, reply, &SingingPredictor::PredictAddition);
}

grpc::Status FastspeechSingingService::FetchWave(grpc::ServerContext* context,
                                                 const QV::Singing::SingingRequest* request,
                                                 QV::Singing::WaveReply* reply) {
    return Serve("FetchWave", context, *request, reply,
                 [this](const QV::Singing::SingingRequest& wave, QV::Singing::WaveReply* out) {
                     // The length is checked before singing, so an empty or overlong request is
                     // refused without any synthesis work.
                     const int frames = FrameCurves::FrameCount(wave.singingparam());
                     if (frames <= 0 || frames > SingingPredictor::kMaxFrames) {
                         return false;
                     }
                     out->set_wavedata(voice_->Sing(wave.singingparam()));
                     return true;
                 });
}

}  // namespace quorvel::standin
