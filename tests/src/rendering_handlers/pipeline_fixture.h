#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/ai/fragment.h"
#include "models/provider/model_provider.h"
#include "models/rendering/plugins/audio_engine_link.h"
#include "models/rendering/plugins/song_model_link.h"
#include "models/rendering/rendering_request_sender.h"
#include "models/rendering/work_rendering_provider.h"
#include "models/works/user_work_center.h"
#include "synthesis_standin.h"
#include "util/singleton.h"
#include "works/bean/work.h"

namespace quorvel::testing {

// The audio engine as the pipeline sees it; delivery calls in from pool threads.
// With `decode`, each wave is decoded into a fragment as the engine's own link
// does, so that timings include what a user waits for.
class RecordingEngine : public AudioEngineLink {
public:
    explicit RecordingEngine(bool decode = false) : decode_(decode) {}
    bool IsClosed() const override { return false; }
    int OutputSampleRate() const override { return 44100; }
    std::int64_t AddFragment(std::int32_t, std::int64_t, const std::string& wave, double start, double end,
                             double fade_in_start, double fade_in_end, double fade_out_start,
                             double fade_out_end) override {
        // Decoding happens before the lock is taken, so slow decodes on several pool threads run
        // side by side. A wave that yields no samples is refused with -1 and not counted.
        if (decode_) {
            const audio::Fragment fragment(wave.data(), static_cast<std::int64_t>(wave.size()), start, end,
                                           fade_in_start, fade_in_end, fade_out_start, fade_out_end,
                                           OutputSampleRate());
            if (fragment.samples == nullptr) {
                return -1;
            }
        }
        std::lock_guard<std::mutex> guard(mutex_);
        // Without `decode`, emptiness is the sole ground for refusing a wave.
        if (wave.empty()) {
            return -1;
        }
        ++added_;
        // Ids start at 1 and rise with each accepted wave, so they can't be mistaken for the -1 of
        // a refusal.
        return next_id_++;
    }
    bool RemoveFragment(std::int32_t, std::int64_t, std::int64_t) override {
        std::lock_guard<std::mutex> guard(mutex_);
        ++removed_;
        return true;
    }
    int Added() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return added_;
    }

private:
    // Guards both counters and the next id; mutable so that the const Added() can lock it.
    mutable std::mutex mutex_;
    int added_ = 0;
    int removed_ = 0;
    std::int64_t next_id_ = 1;
    const bool decode_;
};

// Ignores what it is given and holds no state, so calls from several threads need no lock here.
class CountingModel : public SongModelLink {
public:
    void ApplyBaseReply(const FragmentFeature&) override {}
    void ApplyAdditionReply(const FragmentFeature&) override {}
    void ClearFragmentPitchTail(const FragmentFeature&) override {}
    void ClearFragmentEnergyTail(const FragmentFeature&) override {}
};

// The rendering provider on its own thread, pointed at a running stand-in, and
// the responses it sends, received on this thread.
class RunningPipeline {
public:
    explicit RunningPipeline(const standin::SynthesisStandin& standin, bool decode_waves = false) {
        // Set while the provider's thread isn't running yet, because changing the environment
        // beside a reader on another thread is a data race.
        qputenv("QUORVEL_SYNTHESIS_URL", QByteArray::fromStdString(standin.Address()));
        auto engine = std::make_unique<RecordingEngine>(decode_waves);
        // The raw pointer is taken before ownership moves to the provider, so engine() is for use
        // during the pipeline's life and not after it.
        engine_ = engine.get();
        provider_ = new WorkRenderingProvider(std::move(engine), std::make_unique<CountingModel>());
        provider_->moveToThread(&thread_);
        ModelProvider* bus = Singleton<ModelProvider>::Instance();
        // With receiver_ as context, signals from other threads are queued to the thread that
        // built this object. That is why ready_ and responses need no lock.
        QObject::connect(bus, &ModelProvider::SnGrpcInitSuccess, &receiver_, [this] { ready_ = true; });
        QObject::connect(bus, &ModelProvider::SnRepRenderingByWorkRendering, &receiver_,
                         [this](const WorkRenderingResponseEvent& event) { responses.push_back(event); });
        QObject::connect(&thread_, &QThread::started, provider_, &WorkRenderingProvider::SlThreadInit);
        thread_.start();
        WaitUntil([this] { return ready_; });
    }
    ~RunningPipeline() {
        // Deletes the provider on the thread it lives in and blocks until that is done. The call
        // needs a running event loop over there, so it must come before quit().
        QMetaObject::invokeMethod(provider_, [this] { delete provider_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        // Destroying a QThread that still runs aborts the program, so the thread must have
        // finished before the members go.
        thread_.wait();
        // The work center is shared by the whole process; an empty work keeps this test's song
        // from reaching the next one.
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(-7, std::make_shared<Work>());
    }

    // Polls `done` between short rounds of event handling, so conditions set by queued slots can
    // come true. The final call counts a condition met in the last round before the deadline.
    static bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 20000) {
        QDeadlineTimer deadline(timeout_ms);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return done();
    }
    // Lets the pipeline settle: waits for `type` and then a little longer for stragglers.
    bool WaitForResponse(int type, int settle_ms = 300) {
        // Responses from earlier steps count too, so clear `responses` before waiting for a second
        // one of the same type. The settling time is spent even when the type was never seen.
        const bool seen = WaitUntil([&] { return Count(type) > 0; });
        QDeadlineTimer settle(settle_ms);
        while (!settle.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return seen;
    }
    int Count(int type) const {
        int count = 0;
        for (const auto& response : responses) {
            count += response.type == type ? 1 : 0;
        }
        return count;
    }
    std::vector<int> Types() const {
        std::vector<int> types;
        for (const auto& response : responses) {
            types.push_back(response.type);
        }
        return types;
    }

    RecordingEngine* engine() const { return engine_; }
    std::vector<WorkRenderingResponseEvent> responses;

private:
    QThread thread_;
    WorkRenderingProvider* provider_ = nullptr;
    RecordingEngine* engine_ = nullptr;
    QObject receiver_;
    bool ready_ = false;
};

}  // namespace quorvel::testing
