#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>

namespace quorvel::road {

// The editor as the launcher starts it, with the start-up probe on: its "quorvel:"
// lines on standard output are what the road learns, its standard input takes the
// probe's geometry queries. Standard output and error are kept in the log folder.
class EditorSession {
public:
    struct Place {
        QRect rect;
        QString note;  // what the probe added, e.g. "in" for a roll cell
        QPoint Centre() const { return rect.center(); }
    };

    EditorSession(QString launcher, QProcessEnvironment environment, QString log_folder);
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;
    ~EditorSession();

    // Starts the launcher; `arguments` go to the editor.
    void Start(const QStringList& arguments = {});
    // From now on the waits look only at lines the editor prints later: a round
    // trip through the probe, so nothing it printed before stays unread.
    void Mark();
    // The first line since the mark that matches, waiting at most `timeout_ms`;
    // a failure naming `what` when none comes.
    QByteArray WaitFor(const QRegularExpression& pattern, int timeout_ms, const QString& what);
    // As WaitFor, the line's index.
    qsizetype WaitForIndex(const QRegularExpression& pattern, int timeout_ms, const QString& what);
    // The probe's answer to a query; a failure when it knows no such thing.
    Place Where(const QString& query);
    // True when the editor ended within the time; its exit code then.
    bool WaitForExit(int timeout_ms, int* exit_code);
    // Ends the editor by its pid, then the launcher (which stops the stand-ins).
    void Stop();
    // The launcher leads a process group (and session) of its own, as the run
    // command does in a terminal: its pid is the group's id. 0 before the start.
    qint64 launcher_pid() const { return process_.processId(); }
    qint64 editor_pid() const { return editor_pid_; }

    const QList<QByteArray>& lines() const { return lines_; }
    // When the line at `index` was read, in ms since the start.
    qint64 ArrivalMs(qsizetype index) const { return arrivals_.at(index); }
    // The lines' indexes matching a pattern, in order.
    QList<qsizetype> Find(const QRegularExpression& pattern) const;

private:
    // Sends a query; the answer's line index.
    qsizetype Ask(const QString& query);
    // Takes what arrived, waiting at most `timeout_ms` for more; false once nothing can come.
    bool ReadMore(int timeout_ms);

    QString launcher_;
    QProcessEnvironment environment_;
    QString log_folder_;
    QProcess process_;
    QFile stdout_log_;
    QByteArray partial_;
    QList<QByteArray> lines_;
    QList<qint64> arrivals_;
    QElapsedTimer clock_;
    qsizetype mark_ = 0;
    int next_query_ = 1;
    qint64 editor_pid_ = 0;
};

}  // namespace quorvel::road
