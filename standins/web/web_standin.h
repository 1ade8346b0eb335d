#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QList>
#include <QString>

#include <memory>

class QProcess;
class QTemporaryDir;

namespace quorvel::standin {

// A throw-away key set made by make-test-pki in a folder of its own (see there).
class TestPki {
public:
    TestPki();
    ~TestPki();
    // False, with the reason on stderr, when openssl failed.
    bool Make();

    QString CaCertificate() const { return File("ca.crt"); }
    QString ServerCertificate() const { return File("server.crt"); }
    QString ServerKey() const { return File("server.key"); }
    QString AppKey() const { return File("app.key"); }
    QString AppPublicKey() const { return File("app.pub"); }

private:
    QString File(const char* name) const;
    std::unique_ptr<QTemporaryDir> folder_;
};

// Runs the web stand-in as a child process for a test, on a free loopback port,
// with a scenario of scripted replies and a record of every request:
//
//     WebStandin standin(pki);
//     ASSERT_TRUE(standin.Start({{"/union/login/", QJsonArray{QJsonObject{{"status", 403}}}}}));
//     ... point the editor at standin.BaseUrl() ...
//     EXPECT_EQ(standin.RequestsTo("/union/login/").size(), 1);
//
// The child gets SIGTERM if the thread that started it dies and stops by itself
// after five idle minutes.
class WebStandin {
public:
    explicit WebStandin(const TestPki& pki);
    ~WebStandin();
    WebStandin(const WebStandin&) = delete;
    WebStandin& operator=(const WebStandin&) = delete;

    // `arguments` go to the program after the usual ones (e.g. "--auto-scan-after").
    bool Start(const QJsonObject& scenario = {}, const QStringList& arguments = {});
    void Stop();

    int Port() const { return port_; }
    QString BaseUrl() const;  // "https://127.0.0.1:<port>"

    // Recorded requests so far, oldest first; those whose path starts with `prefix`.
    QList<QJsonObject> Requests() const;
    QList<QJsonObject> RequestsTo(const QString& prefix) const;

    static QString ProgramPath();

private:
    const TestPki& pki_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

// A recorded request's header value (names compared without case); empty when absent.
QString RecordedHeader(const QJsonObject& request, const QString& name);

}  // namespace quorvel::standin
