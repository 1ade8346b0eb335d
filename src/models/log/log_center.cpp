/*
 * Opens a log file named after the start time and appends stamped lines to it under a mutex. The
 * job address has a mutex of its own, so reading it does not wait for a file write.
 */
#include "models/log/log_center.h"

#include <QDir>

#include "models/log/mask_secret.h"
#include "util/data_paths.h"

namespace quorvel {

LogCenter::LogCenter() : LogCenter(DataPaths::LogFileDir(), [] { return QDateTime::currentDateTime(); }) {}

LogCenter::LogCenter(const QString& folder, Clock clock) : clock_(std::move(clock)) {
    // Calls the member, because the parameter has already been moved from.
    const QString name = QStringLiteral("log_") + clock_().toString(QStringLiteral("yyyyMMddhhmmss"));
    file_.setFileName(folder + QDir::separator() + name);
    // Append: two runs started in the same second share one file.
    file_.open(QIODevice::WriteOnly | QIODevice::Append);
}

LogCenter::~LogCenter() {
    file_.close();
}

QString LogCenter::job_address() const {
    QMutexLocker guard(&job_address_mutex_);
    return job_address_;
}

void LogCenter::set_job_address(const QString& address) {
    QMutexLocker guard(&job_address_mutex_);
    job_address_ = address;
}

void LogCenter::AppendLog(const QString& text) {
    QMutexLocker guard(&mutex_);
    if (!file_.isOpen()) {
        return;
    }
    // The clock is read under the lock, so stamps are taken in the order the lines are written.
    const QString line = clock_().toString(QStringLiteral("[yyyy-MM-dd hh:mm:ss] ")) + StripUrlQueries(text) +
                         QLatin1Char('\n');
    file_.write(line.toUtf8());
    file_.flush();
}

}  // namespace quorvel
