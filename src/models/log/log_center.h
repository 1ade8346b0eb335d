#pragma once

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QObject>

#include <functional>

namespace quorvel {

// The run log: one file per run, "log_yyyyMMddhhmmss" in the log folder, one
// time-stamped line per entry. Appended to from the network and rendering threads.
class LogCenter : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    LogCenter();
    // For tests: the folder and the clock are given instead of the data folder and
    // the system time.
    LogCenter(const QString& folder, Clock clock);
    ~LogCenter() override;

    // Writes "[yyyy-MM-dd hh:mm:ss] " + text + "\n" and flushes; does nothing when
    // the file could not be opened. Address queries are stripped from the text.
    void AppendLog(const QString& text);

    QString FilePath() const { return file_.fileName(); }

    // The job-service address the user chose in place of the product API's (empty:
    // none). Set on the GUI thread, read on the network thread.
    QString job_address() const;
    void set_job_address(const QString& address);

private:
    mutable QMutex job_address_mutex_;
    QString job_address_;
    Clock clock_;
    QMutex mutex_;
    QFile file_;
};

}  // namespace quorvel
