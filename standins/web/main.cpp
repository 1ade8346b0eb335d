// The web stand-in: the product API, the music service's open API and its web
// API on one HTTPS port of 127.0.0.1, for tests and for trying the editor.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSocketNotifier>
#include <QSslKey>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

#include "open_api_verifier.h"
#include "request_recorder.h"
#include "scenario.h"
#include "web_standin_server.h"

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int Fail(const QString& message) {
    std::fprintf(stderr, "web-standin: %s\n", qPrintable(message));
    return 2;
}

// Its launcher stops the stand-in with TERM. The signal only writes a byte here,
// and the event loop ends on reading it, so the server and its jobs' folder of
// files go as on an idle exit instead of staying in the temporary folder.
int stop_pair[2] = {-1, -1};

void OnStopSignal(int) {
    const char byte = 1;
    const ssize_t written = ::write(stop_pair[1], &byte, 1);
    static_cast<void>(written);
}

void QuitOnStopSignals(QCoreApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, stop_pair) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(stop_pair[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local HTTPS stand-in of the web services"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), "Port on 127.0.0.1; 0 picks a free one and prints it.", "n", "0");
    const QCommandLineOption cert(QStringLiteral("cert"), "Server certificate (PEM).", "file");
    const QCommandLineOption key(QStringLiteral("key"), "Server private key (PEM).", "file");
    const QCommandLineOption public_key(QStringLiteral("openapi-public-key"), "Public key open-API posts are verified with.",
                                        "file");
    const QCommandLineOption record(QStringLiteral("record"), "JSON-lines file every request is appended to.", "file");
    const QCommandLineOption scenario(QStringLiteral("scenario"), "JSON file of scripted replies per path.", "file");
    const QCommandLineOption idle(QStringLiteral("idle-timeout"), "Exit after this many seconds without a request (0: never).",
                                  "seconds", "0");
    const QCommandLineOption auto_scan(QStringLiteral("auto-scan-after"),
                                       "Play the phone: after N waiting polls of a QR key, one scanned, then confirmed.",
                                       "n", "-1");
    const QCommandLineOption synthesis(QStringLiteral("synthesis-endpoint"),
                                       "host:port the internal server list points at.", "address", "127.0.0.1:1");
    parser.addOptions({port, cert, key, public_key, record, scenario, idle, auto_scan, synthesis});
    parser.process(app);

    const QList<QSslCertificate> certificates = QSslCertificate::fromData(ReadFile(parser.value(cert)), QSsl::Pem);
    const QSslKey server_key(ReadFile(parser.value(key)), QSsl::Rsa, QSsl::Pem);
    if (certificates.isEmpty() || server_key.isNull()) {
        return Fail(QStringLiteral("--cert and --key must name a PEM certificate and its key"));
    }
    quorvel::standin::Scenario replies;
    QString error;
    if (parser.isSet(scenario) && !replies.Load(parser.value(scenario), error)) {
        return Fail(error);
    }
    auto recorder = std::make_unique<quorvel::standin::RequestRecorder>();
    if (parser.isSet(record) && !recorder->Open(parser.value(record))) {
        return Fail(QStringLiteral("cannot write ") + parser.value(record));
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(certificates);
    tls.setPrivateKey(server_key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);

    quorvel::standin::WebStandinServer server(
        std::move(replies), quorvel::standin::OpenApiVerifier(ReadFile(parser.value(public_key))),
        std::move(recorder));
    server.routes().SetAutoScanAfter(parser.value(auto_scan).toInt());
    server.routes().SetSynthesisEndpoint(parser.value(synthesis));
    // Before the port is printed: a launcher may stop the stand-in as soon as
    // it reads it, and a TERM before this would end it without its cleanup.
    QuitOnStopSignals(app);
    if (!server.Listen(tls, static_cast<quint16>(parser.value(port).toUInt()), error)) {
        return Fail(error);
    }
    std::printf("%u\n", static_cast<unsigned>(server.Port()));
    std::fflush(stdout);

    // A stand-in left behind by a crashed test ends by itself.
    const int idle_seconds = parser.value(idle).toInt();
    QTimer idle_timer;
    if (idle_seconds > 0) {
        idle_timer.setSingleShot(true);
        QObject::connect(&idle_timer, &QTimer::timeout, &app, &QCoreApplication::quit);
        QObject::connect(&server, &quorvel::standin::WebStandinServer::Activity, &idle_timer,
                         [&idle_timer, idle_seconds] { idle_timer.start(idle_seconds * 1000); });
        idle_timer.start(idle_seconds * 1000);
    }
    return app.exec();
}
