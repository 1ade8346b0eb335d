#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "../support/core_test_support.h"

namespace quorvel::test {

// Runs the editor headless against a private data root, reporting its start-up
// milestones on standard output.
class EditorProcess {
public:
    EditorProcess(const ScopedDataRoot& root, const QStringList& arguments, const QByteArray& probe = "1") {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root.Path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.Path() + QStringLiteral("/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.Path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUORVEL_STARTUP_PROBE"), QString::fromLatin1(probe));
        process_.setProcessEnvironment(env);
        process_.start(QStringLiteral(QUORVEL_BINARY), arguments);
    }
    ~EditorProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000)) {
                process_.kill();
                process_.waitForFinished(3000);
            }
        }
    }

    // Waits until standard output holds `line`.
    bool WaitForLine(const QByteArray& line, int timeout_ms = 10000) { return WaitForText(line + '\n', timeout_ms); }

    // Waits until the audio engine has opened its output device; the device name
    // follows on the line.
    bool WaitForEngine(int timeout_ms = 10000) { return WaitForText("quorvel: audio engine on ", timeout_ms); }

    QProcess& Process() { return process_; }
    const QByteArray& Output() const { return output_; }

    // Waits until standard output holds `text` anywhere.
    bool WaitForText(const QByteArray& text, int timeout_ms) {
        return WaitUntil(
            [&] {
                output_ += process_.readAllStandardOutput();
                return output_.contains(text);
            },
            timeout_ms);
    }

private:
    QProcess process_;
    QByteArray output_;
};

}  // namespace quorvel::test
