/*
 * Runs a helper program as a child process: starts it, waits for the port on its first line of
 * output and ends it, by force if need be. Once the child runs, a failure in StartAndReadPort goes
 * through StopProcess before 0 is returned. ReadJsonLines is independent of any process.
 */
#include "standin_process.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>

namespace quorvel::standin {

namespace {
constexpr int kStartTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 5000;
}  // namespace

int StartAndReadPort(QProcess& process, const QString& program, const QStringList& arguments, const char* who) {
    // Keeps the child's stderr out of the output read below, where only the port is expected.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child between fork and exec, so it has to be set before start().
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start(program, arguments);
    if (!process.waitForStarted(kStartTimeoutMs)) {
        std::fprintf(stderr, "%s: cannot run %s\n", who, qPrintable(program));
        return 0;
    }
    // Output may arrive in pieces; wait until a whole line is there.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(kStartTimeoutMs)) {
            std::fprintf(stderr, "%s: no port printed\n", who);
            StopProcess(process);
            return 0;
        }
    }
    bool ok = false;
    const int port = process.readLine().trimmed().toInt(&ok);
    // Zero is refused as well, being the failure result.
    if (!ok || port <= 0) {
        std::fprintf(stderr, "%s: unexpected output instead of a port\n", who);
        StopProcess(process);
        return 0;
    }
    return port;
}

void StopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(kStopTimeoutMs)) {
        process.kill();
        // Waits again so that the killed child is reaped.
        process.waitForFinished(kStopTimeoutMs);
    }
}

QList<QJsonObject> ReadJsonLines(const QString& path) {
    QList<QJsonObject> objects;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return objects;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The empty piece after the last newline, or a line only half written, parses to a null
        // document and is skipped.
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject()) {
            objects.append(document.object());
        }
    }
    return objects;
}

}  // namespace quorvel::standin
