// The web stand-in: the product API, the music service's open API and its web
// API on one HTTPS port of 127.0.0.1, for tests and for trying the editor.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>

#include <cstdio>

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
