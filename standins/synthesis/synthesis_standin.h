#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include <grpcpp/channel.h>

class QProcess;
class QTemporaryDir;

namespace quorvel::standin {

// Runs the synthesis stand-in as a child process for a test: on a free loopback
// port, recording every call into a file of its own. Typical use:
//
//     SynthesisStandin standin;
//     ASSERT_TRUE(standin.Start({"--fail-status", "14", "--fail-count", "1"}));
//     auto stub = NewFastspeechStub(standin.NewChannel());
//     ...
//     EXPECT_EQ(standin.CallsTo("FetchWave").size(), 1);
//
// Start and Stop belong to one thread; the other accessors may be called from any.
// The child gets SIGTERM if the thread that started it dies, and stops by itself
// after five idle minutes, so a crashed test leaves nothing running.
class SynthesisStandin {
public:
    SynthesisStandin();
    ~SynthesisStandin();  // stops the stand-in
    SynthesisStandin(const SynthesisStandin&) = delete;
    SynthesisStandin& operator=(const SynthesisStandin&) = delete;

    // Starts the stand-in with these further flags (fault injection and the like,
    // see standins/synthesis/README.md). False, with the reason on stderr, when it
    // did not print its port within 10 s. A running stand-in is stopped first.
    bool Start(const QStringList& extra_arguments = {});
    // Starts it on `port` instead of a free one: the same address again after a
    // Stop, as a service that comes back does. The port was free a moment ago and
    // the server binds with SO_REUSEADDR, so only another program taking it in
    // between makes this fail.
    bool StartOnPort(int port, const QStringList& extra_arguments = {});
    // SIGTERM, then waits for the exit. Recorded calls stay readable.
    void Stop();
    // Waits up to `timeout_ms` for the stand-in to end by itself (an idle
    // time-out); true once it has.
    bool WaitForExit(int timeout_ms);

    int Port() const { return port_; }
    // "127.0.0.1:<port>", the form QUORVEL_SYNTHESIS_URL and gRPC targets take.
    std::string Address() const;
    // A plaintext channel to the stand-in.
    std::shared_ptr<grpc::Channel> NewChannel() const;

    // The JSON-lines file of calls, and the calls in it so far, oldest first.
    QString RecordPath() const;
    QList<QJsonObject> Calls() const;
    // Only the calls of one method, given by its bare name ("FetchWave").
    QList<QJsonObject> CallsTo(const QString& method) const;

    // The stand-in program this build made.
    static QString ProgramPath();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

}  // namespace quorvel::standin
