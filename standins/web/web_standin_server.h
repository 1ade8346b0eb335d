#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSslServer>

#include <memory>

#include "default_routes.h"
#include "open_api_verifier.h"
#include "request_recorder.h"
#include "scenario.h"

class QSslSocket;

namespace quorvel::standin {

// The HTTPS server of the stand-in: one connection per request (each answer says
// "Connection: close"), the scenario's reply for the path or the default route's.
class WebStandinServer : public QObject {
    Q_OBJECT
public:
    WebStandinServer(Scenario scenario, OpenApiVerifier verifier, std::unique_ptr<RequestRecorder> recorder);

    // Listens on 127.0.0.1 only; false with the reason in `error`.
    bool Listen(const QSslConfiguration& tls, quint16 port, QString& error);
    quint16 Port() const { return server_.serverPort(); }
    DefaultRoutes& routes() { return routes_; }

signals:
    void Activity();

private:
    void Serve(QSslSocket* socket);
    void Answer(QSslSocket* socket, const HttpMessage& request);
    // A scripted hostile reply made concrete: its generated body, its redirect.
    void Harden(StandinReply& reply, const HttpMessage& request) const;
    static HttpMessage ShiftedRange(const HttpMessage& request, qint64 shift);
    static void Write(QSslSocket* socket, const StandinReply& reply);
    static void WriteEndlessly(QSslSocket* socket, const StandinReply& reply);
    // Chunk k leaves k × delay_ms after the first, by the clock: a late timer
    // delays one chunk, never the rate.
    static void WriteSlowly(QSslSocket* socket, QByteArray rest, int chunk_bytes, int delay_ms,
                            std::shared_ptr<QElapsedTimer> clock = nullptr, qint64 sent_chunks = 0);

    QSslServer server_;
    Scenario scenario_;
    DefaultRoutes routes_;
    OpenApiVerifier verifier_;
    std::unique_ptr<RequestRecorder> recorder_;
};

}  // namespace quorvel::standin
