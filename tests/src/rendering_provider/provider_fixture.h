#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>

#include "models/account/user_account.h"
#include "models/log/log_center.h"
#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_provider.h"
#include "models/rendering/work_rendering_response_event.h"
#include "rendering_plugins/fragment_fixture.h"
#include "synthesis_standin.h"
#include "util/singleton.h"

namespace quorvel::testing {

// Runs the event loop until `done` holds or `timeout_ms` passes.
inline bool WaitFor(const std::function<bool()>& done, int timeout_ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // running any events.
    while (!done()) {
        if (clock.elapsed() > timeout_ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// A fragment of `seconds` the stand-in can sing, in pattern `pattern` (its
// engine node 1), with `text` as its lyric.
inline FragmentPtr MakeStandinFragment(std::uint64_t hash_id, std::int64_t pattern, double seconds,
                                       const QString& text = QStringLiteral("啦")) {
    // Built twice because the frame count follows from the length: the probe supplies it, and the
    // real fragment is then made with that many frames.
    auto probe = MakeSpanFragment(0.0, seconds);
    auto fragment = MakeSpanFragment(0.0, seconds, 60, probe->FrameCount());
    fragment->SetHashId(hash_id);
    fragment->SetPatternId(PatternID{pattern, 1, 1, pattern});
    fragment->SetText(text);
    return fragment;
}

// The responses and requests seen on the bus, gathered on the test thread.
class BusRecorder : public QObject {
public:
    BusRecorder() {
        ModelProvider* bus = Singleton<ModelProvider>::Instance();
        // With a queued connection the lambda runs in the thread this recorder lives in, whichever
        // thread emits. The lists therefore need no lock, but they stay empty until events are
        // processed.
        connect(bus, &ModelProvider::SnRepRenderingByWorkRendering, this,
                [this](WorkRenderingResponseEvent event) { responses.append(event); }, Qt::QueuedConnection);
        connect(bus, &ModelProvider::SnReqRenderingByWorkRendering, this,
                [this](WorkRenderingRequestEvent event) { requests.append(event); }, Qt::QueuedConnection);
    }
    int CountResponses(int type) const {
        int count = 0;
        for (const auto& response : responses) {
            count += response.type == type ? 1 : 0;
        }
        return count;
    }
    QList<WorkRenderingResponseEvent> responses;
    QList<WorkRenderingRequestEvent> requests;
};

// A provider started on the test thread against a stand-in, with fake engine and
// model links; work is seeded straight into its waiting queues.
class ProviderHarness {
public:
    explicit ProviderHarness(standin::SynthesisStandin& standin) {
        // Set before the provider is created and started. The variable belongs to the whole
        // process, so two harnesses alive together would overwrite each other's address.
        qputenv("QUORVEL_SYNTHESIS_URL", QByteArray::fromStdString(standin.Address()));
        auto engine = std::make_unique<FakeEngine>();
        // Ownership moves to the provider below; this plain pointer lets tests look at the fake
        // and must not be used once the provider is gone.
        engine_ = engine.get();
        provider = std::make_unique<WorkRenderingProvider>(std::move(engine), std::make_unique<FakeModel>());
        provider->SlThreadInit();
    }
    ~ProviderHarness() { qunsetenv("QUORVEL_SYNTHESIS_URL"); }

    void Seed(int task_type, const FragmentList& fragments, const QString& request_id = QStringLiteral("req-1")) {
        RenderingState& state = provider->State();
        {
            // Table, queue and request id change under one lock, so the scheduler cannot see a
            // queued fragment that is missing from the table. Repeated calls append fragments but
            // replace the request id.
            std::lock_guard<std::mutex> guard(state.lock);
            state.request_id = request_id;
            for (const FragmentPtr& fragment : fragments) {
                state.fragments[fragment->PatternId()].append(fragment);
                state.waiting[task_type].append(fragment);
            }
        }
        // Notified after the lock is released, so a woken thread does not block on it at once.
        state.wake.notify_all();
    }

    std::unique_ptr<WorkRenderingProvider> provider;
    FakeEngine* engine_ = nullptr;
};

// The run-log lines written since it was made.
class RunLogTail {
public:
    // Remembers the file's length in bytes. Text() cuts at that byte offset before decoding,
    // because the log holds multi-byte UTF-8 characters.
    RunLogTail() : path_(Singleton<LogCenter>::Instance()->FilePath()) { start_ = ReadAll().size(); }
    QString Text() const { return QString::fromUtf8(ReadAll().mid(start_)); }

private:
    QByteArray ReadAll() const {
        QFile file(path_);
        // A log that cannot be opened reads as empty, which puts the start at 0 if it does not
        // exist yet.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString path_;
    qsizetype start_ = 0;
};

// Yields an empty string for an absent key as well as for an empty value; HasMetadata tells the
// two apart.
inline QString MetadataValue(const QJsonObject& call, const char* key) {
    return call.value(QStringLiteral("metadata")).toObject().value(QLatin1String(key)).toString();
}

inline bool HasMetadata(const QJsonObject& call, const char* key) {
    return call.value(QStringLiteral("metadata")).toObject().contains(QLatin1String(key));
}

}  // namespace quorvel::testing
