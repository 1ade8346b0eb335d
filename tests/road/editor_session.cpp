/*
 * Runs the editor through its launcher and turns its standard output into a growing list of probe
 * lines with arrival times. Reading is pull-driven: nothing arrives by itself, so the waits and
 * queries all go through ReadMore, which logs the raw bytes and keeps the complete prefixed lines.
 * Waits search that list from a mark onward, while queries go out on standard input under a number
 * and are matched to their answer line. Start has to come before any of this.
 */
#include "editor_session.h"

#include <QDeadlineTimer>

#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "road_process.h"

namespace quorvel::road {

namespace {
constexpr int kQueryTimeoutMs = 15000;
const QByteArray kProbePrefix = QByteArrayLiteral("quorvel: ");
}  // namespace

EditorSession::EditorSession(QString launcher, QProcessEnvironment environment, QString log_folder)
    : launcher_(std::move(launcher)), environment_(std::move(environment)), log_folder_(std::move(log_folder)) {}

EditorSession::~EditorSession() { Stop(); }

void EditorSession::Start(const QStringList& arguments) {
    stdout_log_.setFileName(log_folder_ + QStringLiteral("/editor-stdout.log"));
    if (!stdout_log_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw RoadFailure(QStringLiteral("cannot write ") + stdout_log_.fileName());
    }
    // Started before the launcher, so arrival times include its own start-up.
    clock_.start();
    process_.setProcessEnvironment(environment_);
    process_.setStandardErrorFile(log_folder_ + QStringLiteral("/editor-stderr.log"));
    // A signal to the run's group reaches what the launcher started, never the road.
    process_.setChildProcessModifier([] { ::setsid(); });
    process_.start(launcher_, arguments);
    if (!process_.waitForStarted(10000)) {
        throw RoadFailure(QStringLiteral("the launcher did not start: ") + process_.errorString());
    }
}

// Bytes still buffered are handed over even after the process has ended; false comes only once
// both the process and its output are finished. True may bring no new line, so callers loop.
bool EditorSession::ReadMore(int timeout_ms) {
    if (process_.bytesAvailable() == 0) {
        if (process_.state() == QProcess::NotRunning) {
            return false;
        }
        process_.waitForReadyRead(timeout_ms);
    }
    const QByteArray data = process_.readAllStandardOutput();
    stdout_log_.write(data);
    stdout_log_.flush();
    // A read can stop in the middle of a line; the rest waits here for its newline.
    partial_ += data;
    qsizetype end;
    while ((end = partial_.indexOf('\n')) >= 0) {
        const QByteArray line = partial_.left(end);
        partial_.remove(0, end + 1);
        if (!line.startsWith(kProbePrefix)) {
            continue;
        }
        lines_ << line.mid(kProbePrefix.size());
        // Grows in step with lines_, so one index serves both. The time is that of reading, which
        // lags the printing when nobody was waiting.
        arrivals_ << clock_.elapsed();
        if (editor_pid_ == 0 && lines_.last().startsWith("pid ")) {
            editor_pid_ = lines_.last().mid(4).toLongLong();
        }
    }
    return true;
}

QByteArray EditorSession::WaitFor(const QRegularExpression& pattern, int timeout_ms, const QString& what) {
    return lines_.at(WaitForIndex(pattern, timeout_ms, what));
}

qsizetype EditorSession::WaitForIndex(const QRegularExpression& pattern, int timeout_ms, const QString& what) {
    const QDeadlineTimer deadline(timeout_ms);
    // Each line is tried once per wait. mark_ itself stays put, so a second wait for the same
    // pattern finds the same line until Mark is called.
    qsizetype looked = mark_;
    while (true) {
        for (; looked < lines_.size(); ++looked) {
            if (pattern.match(QString::fromUtf8(lines_.at(looked))).hasMatch()) {
                return looked;
            }
        }
        if (deadline.hasExpired()) {
            throw RoadFailure(QStringLiteral("no %1 within %2 s").arg(what).arg(timeout_ms / 1000.0));
        }
        if (!ReadMore(static_cast<int>(deadline.remainingTime()))) {
            throw RoadFailure(QStringLiteral("the editor ended before %1").arg(what));
        }
    }
}

qsizetype EditorSession::Ask(const QString& query) {
    const QByteArray id = QByteArray::number(next_query_++);
    process_.write(id + ' ' + query.toUtf8() + '\n');
    // The answer comes after every line read so far.
    const qsizetype mark = mark_;
    mark_ = lines_.size();
    // The space after the number keeps query 1 from taking "answer 12 ..." as its own.
    const qsizetype answer =
        WaitForIndex(QRegularExpression(QStringLiteral("^answer %1 ").arg(QString::fromLatin1(id))), kQueryTimeoutMs,
                     QStringLiteral("answer to \"%1\"").arg(query));
    // Lines that came in ahead of the answer remain open to the caller's later waits.
    mark_ = mark;
    return answer;
}

void EditorSession::Mark() { mark_ = Ask(QStringLiteral("sync")) + 1; }

EditorSession::Place EditorSession::Where(const QString& query) {
    // "answer 7 10 20 300 40 in" gives the rectangle at 10,20 sized 300x40 and the note "in"; an
    // answer without four numbers' worth of words counts as unknown.
    const QList<QByteArray> words = lines_.at(Ask(query)).split(' ');
    if (words.size() < 6) {
        throw RoadFailure(QStringLiteral("the probe knows no %1").arg(query));
    }
    Place place;
    place.rect = QRect(words.at(2).toInt(), words.at(3).toInt(), words.at(4).toInt(), words.at(5).toInt());
    place.note = words.size() > 6 ? QString::fromUtf8(words.at(6)) : QString();
    return place;
}

// Ignores the mark and reads nothing new: output still in the pipe is missed unless a Mark or a
// wait ran first.
QList<qsizetype> EditorSession::Find(const QRegularExpression& pattern) const {
    QList<qsizetype> found;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (pattern.match(QString::fromUtf8(lines_.at(i))).hasMatch()) {
            found << i;
        }
    }
    return found;
}

// Keeps reading until the output ends, so the last lines can still be found afterwards. The exit
// code is the launcher process's, -1 after a crash, and is left untouched on false.
bool EditorSession::WaitForExit(int timeout_ms, int* exit_code) {
    const QDeadlineTimer deadline(timeout_ms);
    while (ReadMore(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())))) {
        if (deadline.hasExpired()) {
            return false;
        }
    }
    process_.waitForFinished(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
    if (process_.state() != QProcess::NotRunning) {
        return false;
    }
    *exit_code = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    return true;
}

void EditorSession::Stop() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    // The pid is 0 until the probe reports it, and kill() with 0 would signal the road's own
    // process group.
    if (editor_pid_ > 0) {
        ::kill(static_cast<pid_t>(editor_pid_), SIGTERM);
    }
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

}  // namespace quorvel::road
