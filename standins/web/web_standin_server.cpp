/*
 * Answers one HTTP request per TLS connection, from a script or else from the default routes.
 * Serve feeds incoming bytes to a parser and hands the complete message to Answer, which picks the
 * reply, records the request and calls Write at once or after a delay. Write then drops, floods,
 * stalls, paces or plainly sends the reply. Delays and pumps are tied to the socket, so they end
 * when it is deleted, which its disconnected signal brings about.
 */
#include "web_standin_server.h"

#include <QJsonArray>
#include <QSslSocket>
#include <QTimer>

#include "default_routes.h"
#include "http_message.h"
#include "multipart_parts.h"
#include "zip_package.h"

namespace quorvel::standin {

namespace {

constexpr qint64 kMaxBodyBytes = qint64(512) * 1024 * 1024;

// Codes without a case of their own get a generic phrase: 503 gives "Server Error", 409 gives
// "Status".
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

// The parts of a multipart body in order, for the record: name, file name, size
// and the start of the content as text.
QJsonArray RecordedParts(const HttpMessage& request) {
    QJsonArray parts;
    for (const MultipartPart& part : MultipartParts(request)) {
        // The size is that of the whole part, while the text is cut at 200 bytes before decoding,
        // so a multi-byte character on the cut may not survive.
        QJsonObject recorded{{"name", part.name}, {"size", part.content.size()},
                             {"text", QString::fromUtf8(part.content.left(200))}, {"head", QString::fromUtf8(part.head)}};
        if (part.has_filename) {
            recorded.insert("filename", part.filename);
        }
        parts.append(recorded);
    }
    return parts;
}

}  // namespace

WebStandinServer::WebStandinServer(Scenario scenario, OpenApiVerifier verifier,
                                   std::unique_ptr<RequestRecorder> recorder)
    : scenario_(std::move(scenario)), verifier_(std::move(verifier)), recorder_(std::move(recorder)) {
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // Drains the queue, so connections that arrived together are all served on one signal.
        while (server_.hasPendingConnections()) {
            if (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) {
                Serve(socket);
            }
        }
    });
}

bool WebStandinServer::Listen(const QSslConfiguration& tls, quint16 port, QString& error) {
    // Set before listening so that the first connection already gets this configuration. Only the
    // IPv4 loopback address is bound.
    server_.setSslConfiguration(tls);
    if (!server_.listen(QHostAddress(QHostAddress::LocalHost), port)) {
        error = server_.errorString();
        return false;
    }
    return true;
}

void WebStandinServer::Serve(QSslSocket* socket) {
    emit Activity();
    // Shared with the read handler below, since a request may arrive in several pieces and the
    // parser has to keep its state between them.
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
                // Later bytes on this connection are no longer parsed, so a request is answered
                // once. Qt keeps the running handler and its captures alive until it returns, so
                // the parser is still valid on the next line.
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
        // The verdict goes into the record only; the choice of reply below does not look at it.
        extra.insert("verified", verifier_.Verify(form));
    }
    if (request.Header("Content-Type").startsWith("multipart/form-data")) {
        extra.insert("parts", RecordedParts(request));
    }
    const std::optional<StandinReply> scripted =
        scenario_.Next(QString::fromLatin1(request.method), QString::fromUtf8(request.Path()));
    StandinReply reply = scripted ? *scripted : routes_.Reply(request);
    // A scripted 200 without a body takes its body, headers and content type from the routes but
    // keeps its own status, unless the range was shifted. A scripted 403 without a body skips this
    // and keeps what the script gave it.
    if (scripted && reply.body.isEmpty() && reply.status < 300) {
        // A script that only delays, cuts, stalls or drops works on the usual answer.
        const StandinReply usual = routes_.Reply(ShiftedRange(request, reply.range_shift));
        if (reply.range_shift != 0) {
            reply.status = usual.status;  // the 206 of the shifted range
        }
        reply.body = usual.body;
        reply.headers = usual.headers;
        reply.content_type = usual.content_type;
    }
    // Runs after the merge above, so the placeholder is also replaced in a body that came from the
    // routes. Unscripted replies are left as they are.
    if (scripted) {
        Harden(reply, request);
    }
    // Recorded before anything is sent, so requests whose reply is dropped, stalled or delayed are
    // passed on too.
    recorder_->Record(request, extra);
    if (reply.delay_ms > 0) {
        // With the socket as context, the timer never fires once the socket is deleted. The reply
        // is copied because this function has returned by then.
        QTimer::singleShot(reply.delay_ms, socket, [socket, reply] { Write(socket, reply); });
    } else {
        Write(socket, reply);
    }
}

// Moves the start of an open-ended range and leaves other requests unchanged. With a shift of 24,
// "bytes=1000-" has 11 characters, so the 4 after the prefix are read as 1000 and the header
// becomes "bytes=1024-". A range with an end, such as "bytes=0-99", is not touched.
HttpMessage WebStandinServer::ShiftedRange(const HttpMessage& request, qint64 shift) {
    HttpMessage shifted = request;
    const QByteArray range = request.Header("Range");
    if (shift == 0 || !range.startsWith("bytes=") || !range.endsWith('-')) {
        return shifted;
    }
    const qint64 start = range.mid(6, range.size() - 7).toLongLong() + shift;
    for (auto& header : shifted.headers) {
        if (header.first.compare("Range", Qt::CaseInsensitive) == 0) {
            // A negative shift larger than the start gives 0, never a negative offset.
            header.second = "bytes=" + QByteArray::number(qMax<qint64>(0, start)) + '-';
        }
    }
    return shifted;
}

// The steps run in order and later ones win: a zip replaces a filler body, and a redirect clears
// either one.
void WebStandinServer::Harden(StandinReply& reply, const HttpMessage& request) const {
    // A script cannot know the port it is served from: "{{origin}}" stands for it.
    reply.body.replace("{{origin}}", "https://" + request.Header("Host"));
    if (reply.body_bytes > 0) {
        reply.body = QByteArray(reply.body_bytes, 'x');
        reply.content_type = "text/plain; charset=utf-8";
    }
    if (reply.zip_entries > 0) {
        reply.body = ZeroFilledZip(reply.zip_entries, reply.zip_entry_bytes);
        reply.content_type = "application/zip";
    }
    // The redirect keeps this server's port and the request's target, so only the host name
    // changes. It also replaces all headers set so far.
    if (!reply.redirect_host.isEmpty()) {
        reply.status = 302;
        reply.body.clear();
        reply.headers = {qMakePair(QByteArray("Location"), "https://" + reply.redirect_host + ':' +
                                                              QByteArray::number(server_.serverPort()) +
                                                              request.target)};
    }
}

// The modes are tested in a fixed order, so a reply that asks for several gets the first: drop,
// endless, stall, then slow chunks. Cutting the body short with malformed combines with the last
// two and with a plain send.
void WebStandinServer::Write(QSslSocket* socket, const StandinReply& reply) {
    if (reply.drop) {
        // Closes at once, without a response line. The disconnected handler may schedule the
        // deletion as well; a repeated deleteLater does no harm.
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (reply.endless) {
        WriteEndlessly(socket, reply);
        return;
    }
    // The length header is computed from this altered body, so the HTTP framing stays correct and
    // only the content is broken: 100 bytes become 50 plus one control byte, announced as 51.
    const QByteArray body = reply.malformed ? reply.body.left(reply.body.size() / 2) + "\x01" : reply.body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + ReasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.content_type + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto& header : reply.headers) {
        head += header.first + ": " + header.second + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    // Zero counts as a setting: the head goes out with no body at all. A negative value turns
    // stalling off.
    if (reply.stall_after >= 0) {
        // The announced length never arrives; the connection stays open until the
        // client gives up.
        socket->write(head + body.left(reply.stall_after));
        return;
    }
    if (reply.chunk_bytes > 0 && reply.chunk_delay_ms > 0) {
        socket->write(head);
        WriteSlowly(socket, body, reply.chunk_bytes, reply.chunk_delay_ms);
        return;
    }
    socket->write(head + body);
    // Qt sends the data still queued before it closes the connection.
    socket->disconnectFromHost();
}

void WebStandinServer::WriteEndlessly(QSslSocket* socket, const StandinReply& reply) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + ReasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.content_type + "\r\n";
    for (const auto& header : reply.headers) {
        // A length from the routes or the script would tell the client where the body ends, so it
        // is left out.
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) != 0) {
            head += header.first + ": " + header.second + "\r\n";
        }
    }
    // No length: the body lasts until the connection closes, which only the client does.
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // The socket owns the timer, so the pump is deleted along with it.
    auto* pump = new QTimer(socket);
    pump->setInterval(2);
    connect(pump, &QTimer::timeout, socket, [socket] {
        static const QByteArray chunk(256 * 1024, 'x');
        if (socket->state() != QAbstractSocket::ConnectedState) {
            return;
        }
        // Tops the queue up to 4 x 256 KiB = 1 MiB on each tick. The bound keeps memory from
        // growing without end when the client reads slowly.
        while (socket->bytesToWrite() < 4 * chunk.size()) {
            socket->write(chunk);
        }
    });
    pump->start();
}

// Sends one chunk, then schedules itself with the remainder. The clock is shared by all steps and
// started at the first chunk, so timer delays do not add up over a long body.
void WebStandinServer::WriteSlowly(QSslSocket* socket, QByteArray rest, int chunk_bytes, int delay_ms,
                                   std::shared_ptr<QElapsedTimer> clock, qint64 sent_chunks) {
    if (socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    if (clock == nullptr) {
        clock = std::make_shared<QElapsedTimer>();
        clock->start();
    }
    socket->write(rest.left(chunk_bytes));
    rest.remove(0, chunk_bytes);
    // The last chunk is followed by the close without a further wait; an empty body gets here on
    // the first call.
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    ++sent_chunks;
    // Each chunk is due at a time counted from the start. With a delay of 100 ms, after 3 chunks
    // the next is due at 300 ms; if 230 ms have passed it waits 70, and if 320 have passed it goes
    // out with no wait.
    const qint64 wait_ms = qMax<qint64>(0, sent_chunks * delay_ms - clock->elapsed());
    QTimer::singleShot(int(wait_ms), Qt::PreciseTimer, socket, [=] {
        WriteSlowly(socket, rest, chunk_bytes, delay_ms, clock, sent_chunks);
    });
}

}  // namespace quorvel::standin
