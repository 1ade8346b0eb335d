// The run command's road: the editor started through the launcher as the README's
// run command starts it on a desktop without a sound card, so the launcher runs it
// under a JACK server of its own (scripts/with-jack). However the run ends (a TERM
// or a Ctrl+C to its process group, a TERM to the launcher alone, the editor's own
// end), that server ends with it: the machine holds only a few JACK servers.

#include "road_fixture.h"

#include <signal.h>

#include <cerrno>

namespace quorvel::road {
namespace {

// Long enough for the launcher to stop the editor and the stand-ins, and the
// server's script the server.
constexpr int kServerEndMs = 60000;

struct RunEnd {
    const char* name;
    // How the person or the desktop ends the run.
    enum Way { kTermToGroup, kInterruptToGroup, kTermToLauncher, kEditorQuits } way;
};

void PrintTo(const RunEnd& end, std::ostream* out) { *out << end.name; }

// A process as /proc shows it.
struct ProcessInfo {
    qint64 pid = 0;
    qint64 group = 0;
    QStringList arguments;
};

QList<ProcessInfo> Processes() {
    QList<ProcessInfo> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly)) {
            continue;  // gone meanwhile
        }
        // "pid (name) state ppid pgrp …": the name may hold spaces and brackets.
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> after_name = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        ProcessInfo process;
        process.pid = pid;
        process.group = after_name.size() > 2 ? after_name.at(2).toLongLong() : 0;
        for (const QByteArray& argument : command.readAll().split('\0')) {
            if (!argument.isEmpty()) {
                process.arguments << QString::fromLocal8Bit(argument);
            }
        }
        found << process;
    }
    return found;
}

bool Alive(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

class RunCommandRoad : public RoadFixture, public ::testing::WithParamInterface<RunEnd> {
protected:
    RunCommandRoad() {
        folder_suffix_ = QLatin1Char('-') + QLatin1String(GetParam().name);
        own_jack_server_ = true;
    }

    // The launcher's with-jack and the JACK server it started; the server runs in
    // a session of its own, so it is found by its name, which holds the script's pid.
    qint64 FindServer() {
        const qint64 group = editor_->launcher_pid();
        qint64 script = 0;
        for (const ProcessInfo& process : Processes()) {
            if (process.group == group && process.arguments.size() > 1 &&
                process.arguments.at(1).endsWith(QLatin1String("/scripts/with-jack"))) {
                script = process.pid;
            }
        }
        if (script == 0) {
            throw RoadFailure(QStringLiteral("the launcher runs no scripts/with-jack"));
        }
        const QString name = QStringLiteral("quorvel-%1").arg(script);
        for (const ProcessInfo& process : Processes()) {
            if (!process.arguments.isEmpty() && process.arguments.first().endsWith(QLatin1String("jackd")) &&
                process.arguments.contains(name)) {
                return process.pid;
            }
        }
        throw RoadFailure(QStringLiteral("no JACK server %1 runs").arg(name));
    }

    void End(RunEnd::Way way) {
        const auto group = static_cast<pid_t>(editor_->launcher_pid());
        switch (way) {
            case RunEnd::kTermToGroup:
                ::kill(-group, SIGTERM);
                break;
            case RunEnd::kInterruptToGroup:
                ::kill(-group, SIGINT);
                break;
            case RunEnd::kTermToLauncher:
                ::kill(group, SIGTERM);
                break;
            case RunEnd::kEditorQuits:
                // Alt+F4 on the start page quits the program.
                hands_->Key(QStringLiteral("alt+F4"));
                break;
        }
    }

    qint64 server_ = 0;
};

TEST_P(RunCommandRoad, TheJackServerOfTheRunEndsWithIt) {
    if (QFile::exists(QStringLiteral("/dev/snd/controlC0"))) {
        GTEST_SKIP() << "a sound card: the launcher starts no JACK server of its own";
    }
    if (!OpenDisplayAndEditor()) {
        return;
    }
    Step(1, "start", [&] {
        StartAtHomePage();
        server_ = FindServer();
    });
    Step(2, "end", [&] {
        const qint64 group = editor_->launcher_pid();
        End(GetParam().way);
        int exit_code = 0;
        if (!editor_->WaitForExit(kServerEndMs, &exit_code)) {
            throw RoadFailure(QStringLiteral("the launcher did not end"));
        }
        QElapsedTimer clock;
        clock.start();
        while (Alive(server_) && clock.elapsed() < kServerEndMs) {
            QThread::msleep(200);
        }
        if (Alive(server_)) {
            // Ours to stop, the way a JACK server is stopped.
            ::kill(static_cast<pid_t>(server_), SIGTERM);
            throw RoadFailure(QStringLiteral("the JACK server %1 outlived the run").arg(server_));
        }
        for (const ProcessInfo& process : Processes()) {
            if (process.group == group) {
                throw RoadFailure(QStringLiteral("%1 outlived the run").arg(process.arguments.join(QLatin1Char(' '))));
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Ends, RunCommandRoad,
                         ::testing::Values(RunEnd{"term-to-group", RunEnd::kTermToGroup},
                                           RunEnd{"ctrl-c-to-group", RunEnd::kInterruptToGroup},
                                           RunEnd{"term-to-launcher", RunEnd::kTermToLauncher},
                                           RunEnd{"editor-quits", RunEnd::kEditorQuits}),
                         [](const ::testing::TestParamInfo<RunEnd>& info) {
                             return QString::fromLatin1(info.param.name).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

}  // namespace
}  // namespace quorvel::road
