/*
 * Reacts to failed rendering calls by asking the rendering provider, through a ModelProvider
 * signal, to reconnect to the configured address. RecordGrpcError does this under a throttle,
 * while StartDiagnosis does it at once and also logs a ping of the host from a pool thread. The
 * mutex guards the counters, the time of the last reset and the report, which are touched from
 * several threads.
 */
#include "models/monitor/diagnosis_center.h"

#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

#include "models/log/log_line.h"
#include "models/provider/model_provider.h"
#include "models/server/server_env_provider.h"
#include "util/singleton.h"

namespace quorvel {

namespace {

constexpr int kMaxResets = 21;
constexpr qint64 kResetIntervalSeconds = 60;
constexpr int kMaxReportEntries = 11;
constexpr int kPingTimeoutMs = 4000;

}  // namespace

void RequestRenderingUrlReset(bool clear_cache) {
    const QString address = Singleton<ServerEnvProvider>::Instance()->DefaultGrpcHostPort();
    WorkRenderingRequestEvent event;
    event.type = 3;
    event.params.insert(QStringLiteral("base_meta_url"), address);
    event.params.insert(QStringLiteral("addition_meta_url"), address);
    event.params.insert(QStringLiteral("wave_url"), address);
    event.params.insert(QStringLiteral("clear_cache"), clear_cache);
    emit Singleton<ModelProvider>::Instance()->SnReqRenderingByWorkRendering(event);
}

DiagnosisCenter::DiagnosisCenter() : DiagnosisCenter([] { return QDateTime::currentDateTime(); }) {}

DiagnosisCenter::DiagnosisCenter(Clock clock) : clock_(std::move(clock)) {
    // The interval counts from construction, so the first automatic reset also has to wait more
    // than 60 seconds.
    last_reset_ = clock_();
    report_ = QStringLiteral("log file\ntime: ") + last_reset_.toString(Qt::TextDate) + QLatin1Char('\n');
}

void DiagnosisCenter::StartDiagnosis() {
    // This reset passes by the throttle: it changes neither reset_count_ nor last_reset_.
    RequestRenderingUrlReset(true);
    // The host is read here, on the caller's thread, and copied into the task. The task also holds
    // a bare this, so the object must outlive the ping.
    const QString host = Singleton<ServerEnvProvider>::Instance()->GrpcHost();
    (void)QtConcurrent::run([this, host] { RunPing(host); });
}

void DiagnosisCenter::RunPing(const QString& host) {
    QString output;
    // A reserved ".invalid" name never resolves; asking a resolver about it would
    // only send a query off the machine for nothing.
    if (host.isEmpty() || host.endsWith(QLatin1String(".invalid"), Qt::CaseInsensitive)) {
        output = QStringLiteral("ping skipped: no synthesis host configured");
    } else {
        QProcess ping;
        ping.setProcessChannelMode(QProcess::MergedChannels);
        // The host is passed as one argument, never through a shell; "--" keeps a
        // configured value from being read as an option.
        ping.start(QStringLiteral("ping"), {QStringLiteral("-c"), QStringLiteral("4"), QStringLiteral("--"), host});
        // False on a timeout as well as when the program could not be started. After the kill, the
        // second wait lets the process end before its output so far is read.
        if (!ping.waitForFinished(kPingTimeoutMs)) {
            ping.kill();
            ping.waitForFinished(1000);
        }
        output = QString::fromLocal8Bit(ping.readAll());
    }
    QV_DEBUG(LOG_CAT_NETWORK) << "------------ping start--------------\n" << output
                              << "\n------------ping end--------------";
    // Nothing reads the report; the diagnosis ends with it emptied.
    QMutexLocker guard(&mutex_);
    report_.clear();
}

void DiagnosisCenter::RecordGrpcError(int grpc_code) {
    QMutexLocker guard(&mutex_);
    // The closing ";" is part of the searched text, so code 1 is not mistaken for an already
    // recorded 14.
    const QString entry = QStringLiteral("grpc error code: ") + QString::number(grpc_code) + QLatin1Char(';');
    if (!report_.contains(entry) && report_entries_ < kMaxReportEntries) {
        report_ += entry + QLatin1Char('\n');
        ++report_entries_;
    }
    if (reset_count_ >= kMaxResets) {
        return;
    }
    const QDateTime now = clock_();
    // Exactly 60 seconds is still too soon, 61 is enough. A clock that was set back gives a
    // negative span and is refused too.
    if (last_reset_.secsTo(now) <= kResetIntervalSeconds) {
        return;
    }
    // Count and time change before the lock is released, so a second thread failing at the same
    // moment finds the new time and does not reset again.
    ++reset_count_;
    last_reset_ = now;
    // The mutex is not recursive: a directly connected slot that called back into this object
    // during the signal would deadlock if it were still held.
    guard.unlock();
    RequestRenderingUrlReset(false);
}

int DiagnosisCenter::ResetCount() const {
    QMutexLocker guard(&mutex_);
    return reset_count_;
}

QString DiagnosisCenter::Report() const {
    QMutexLocker guard(&mutex_);
    return report_;
}

}  // namespace quorvel
