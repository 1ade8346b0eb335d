#include "road_display.h"

#include <QDeadlineTimer>

#include "road_process.h"

namespace quorvel::road {

namespace {

// Reads the process's standard output until a line holds `marker`; returns that line.
QByteArray WaitForOutput(QProcess& process, const QByteArray& marker, const QDeadlineTimer& deadline) {
    QByteArray seen;
    while (true) {
        seen += process.readAllStandardOutput();
        const qsizetype at = seen.indexOf(marker);
        const qsizetype end = at < 0 ? -1 : seen.indexOf('\n', at);
        if (end >= 0) {
            const qsizetype start = seen.lastIndexOf('\n', at) + 1;
            return seen.mid(start, end - start);
        }
        if (process.state() == QProcess::NotRunning || deadline.hasExpired()) {
            return QByteArray();
        }
        process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
}

}  // namespace

RoadDisplay::~RoadDisplay() { Stop(); }

void RoadDisplay::Start(QProcessEnvironment environment, int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    server_.setProcessEnvironment(environment);
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.setStandardErrorFile(QProcess::nullDevice());
    // The server writes the number it took to file descriptor 1 once it accepts clients.
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QByteArray number = WaitForOutput(server_, QByteArray(), deadline).trimmed();
    if (number.isEmpty()) {
        throw RoadFailure(QStringLiteral("Xvfb did not report its display"));
    }
    name_ = QLatin1Char(':') + QString::fromLatin1(number);

    environment.insert(QStringLiteral("DISPLAY"), name_);
    window_manager_.setProcessEnvironment(environment);
    window_manager_.setStandardErrorFile(QProcess::nullDevice());
    // The start-up command runs once openbox manages the screen.
    window_manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                                      QStringLiteral("echo road window manager ready")});
    if (WaitForOutput(window_manager_, "road window manager ready", deadline).isEmpty()) {
        throw RoadFailure(QStringLiteral("openbox did not start on ") + name_);
    }
}

void RoadDisplay::StopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

void RoadDisplay::Stop() {
    StopProcess(window_manager_);
    StopProcess(server_);
}

}  // namespace quorvel::road
