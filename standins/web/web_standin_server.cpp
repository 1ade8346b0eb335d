#include "web_standin_server.h"

#include <QJsonArray>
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
        case 416: return "Range Not Satisfiable";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 429: return "Too Many Requests";
        default: return status >= 500 ? "Server Error" : "Status";
    }
}

// The parts of a multipart body in order: name, file name, size and the start of
// the content as text.
QJsonArray MultipartParts(const HttpMessage& request) {
    const QByteArray type = request.Header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    QJsonArray parts;
    if (at < 0) {
        return parts;
    }
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"')) {
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    }
    const QByteArray delimiter = "--" + boundary;
    qsizetype position = request.body.indexOf(delimiter);
    while (position >= 0) {
        const qsizetype head_start = position + delimiter.size();
        if (request.body.mid(head_start, 2) == "--") {
            break;
        }
        const qsizetype head_end = request.body.indexOf("\r\n\r\n", head_start);
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, head_end);
        if (head_end < 0 || next < 0) {
            break;
        }
        const QByteArray head = request.body.mid(head_start, head_end - head_start);
        const QByteArray content = request.body.mid(head_end + 4, next - head_end - 4);
        const auto field = [&head](const QByteArray& key) {
            const qsizetype start = head.indexOf(key + "=\"");
            if (start < 0) {
                return QString();
            }
            const qsizetype from = start + key.size() + 2;
            return QString::fromUtf8(head.mid(from, head.indexOf('"', from) - from));
        };
        QJsonObject part{{"name", field("name")}, {"size", content.size()}, {"text", QString::fromUtf8(content.left(200))},
                         {"head", QString::fromUtf8(head.trimmed())}};
        if (head.contains("filename=")) {
            part.insert("filename", field("filename"));
        }
        parts.append(part);
        position = next + 2;
    }
    return parts;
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
    if (request.Header("Content-Type").startsWith("multipart/form-data")) {
        extra.insert("parts", MultipartParts(request));
    }
    const std::optional<StandinReply> scripted =
        scenario_.Next(QString::fromLatin1(request.method), QString::fromUtf8(request.Path()));
    StandinReply reply = scripted ? *scripted : routes_.Reply(request);
    if (scripted && reply.body.isEmpty() && reply.status < 300) {
        // A script that only delays, cuts or drops works on the usual answer.
        const StandinReply usual = routes_.Reply(request);
        reply.body = usual.body;
        reply.headers = usual.headers;
        reply.content_type = usual.content_type;
    }
    recorder_->Record(request, extra);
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
    if (reply.chunk_bytes > 0 && reply.chunk_delay_ms > 0) {
        socket->write(head);
        WriteSlowly(socket, body, reply.chunk_bytes, reply.chunk_delay_ms);
        return;
    }
    socket->write(head + body);
    socket->disconnectFromHost();
}

void WebStandinServer::WriteSlowly(QSslSocket* socket, QByteArray rest, int chunk_bytes, int delay_ms) {
    if (socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    socket->write(rest.left(chunk_bytes));
    rest.remove(0, chunk_bytes);
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    QTimer::singleShot(delay_ms, socket, [socket, rest, chunk_bytes, delay_ms] {
        WriteSlowly(socket, rest, chunk_bytes, delay_ms);
    });
}

}  // namespace quorvel::standin
