#include "web_standin_server.h"

#include <QSslSocket>
#include <QTimer>

#include "default_routes.h"
#include "http_message.h"

namespace quorvel::standin {

namespace {

constexpr qint64 kMaxBodyBytes = qint64(512) * 1024 * 1024;

QByteArray ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 202: return "Accepted";
        case 206: return "Partial Content";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 429: return "Too Many Requests";
        default: return status >= 500 ? "Server Error" : "Status";
    }
}

}  // namespace

WebStandinServer::WebStandinServer(Scenario scenario, OpenApiVerifier verifier,
                                   std::unique_ptr<RequestRecorder> recorder)
    : scenario_(std::move(scenario)), verifier_(std::move(verifier)), recorder_(std::move(recorder)) {
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (server_.hasPendingConnections()) {
            if (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) {
                Serve(socket);
            }
        }
    });
}

bool WebStandinServer::Listen(const QSslConfiguration& tls, quint16 port, QString& error) {
    server_.setSslConfiguration(tls);
    if (!server_.listen(QHostAddress(QHostAddress::LocalHost), port)) {
        error = server_.errorString();
        return false;
    }
    return true;
}

void WebStandinServer::Serve(QSslSocket* socket) {
    emit Activity();
    auto parser = std::make_shared<HttpMessageParser>(kMaxBodyBytes);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, this, [this, socket, parser] {
        switch (parser->Feed(socket->readAll())) {
            case HttpMessageParser::State::kNeedMore:
                return;
            case HttpMessageParser::State::kError: {
                StandinReply bad;
                bad.status = 400;
                Write(socket, bad);
                return;
            }
            case HttpMessageParser::State::kComplete:
                disconnect(socket, &QSslSocket::readyRead, this, nullptr);
                Answer(socket, parser->Take());
                return;
        }
    });
}

void WebStandinServer::Answer(QSslSocket* socket, const HttpMessage& request) {
    emit Activity();
    QJsonObject extra;
    if (request.Path().startsWith("/openapi/")) {
        const QJsonObject form = OpenApiVerifier::DecodeForm(request.body);
        extra.insert("form", form);
        extra.insert("verified", verifier_.Verify(form));
    }
    recorder_->Record(request, extra);
    const std::optional<StandinReply> scripted = scenario_.Next(QString::fromUtf8(request.Path()));
    StandinReply reply = scripted.value_or(DefaultReply(request));
    if (scripted && reply.body.isEmpty() && reply.status < 300) {
        // A script that only delays, cuts or drops works on the usual answer.
        reply.body = DefaultReply(request).body;
    }
    if (reply.delay_ms > 0) {
        QTimer::singleShot(reply.delay_ms, socket, [socket, reply] { Write(socket, reply); });
    } else {
        Write(socket, reply);
    }
}

void WebStandinServer::Write(QSslSocket* socket, const StandinReply& reply) {
    if (reply.drop) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    const QByteArray body = reply.malformed ? reply.body.left(reply.body.size() / 2) + "\x01" : reply.body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + ReasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.content_type + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto& header : reply.headers) {
        head += header.first + ": " + header.second + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head + body);
    socket->disconnectFromHost();
}

}  // namespace quorvel::standin
