#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>

namespace quorvel {

// Asks the rendering provider to rebuild its service connections to the
// configured synthesis address.
void RequestRenderingUrlReset(bool clear_cache);

// Network diagnosis and the throttled automatic recovery after rendering errors.
class DiagnosisCenter : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    DiagnosisCenter();
    explicit DiagnosisCenter(Clock clock);

    // Resets the connections (clearing the cache) and pings the synthesis host on
    // a pool thread.
    void StartDiagnosis();
    // Called on rendering threads with the status code of each failed call; resets
    // at most once per 60 s and at most 21 times per run.
    void RecordGrpcError(int grpc_code);

    int ResetCount() const;
    QString Report() const;

private:
    void RunPing(const QString& host);

    Clock clock_;
    mutable QMutex mutex_;
    int reset_count_ = 0;
    QDateTime last_reset_;
    QString report_;
    int report_entries_ = 0;
};

}  // namespace quorvel
