#include "view/dialog/login_callback_server.h"

#include <QDate>
#include <QLocale>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace quorvel {

namespace {

constexpr int kNonceBytes = 16;

QString NewNonce() {
    QByteArray bytes(kNonceBytes, Qt::Uninitialized);
    QRandomGenerator* random = QRandomGenerator::system();
    for (char& byte : bytes) {
        byte = static_cast<char>(random->bounded(256));
    }
    return QString::fromLatin1(bytes.toHex());
}

quint16 DrawPort() {
    return static_cast<quint16>(QRandomGenerator::global()->bounded(LoginCallbackServer::kMaxPort -
                                                                     LoginCallbackServer::kMinPort + 1) +
                                LoginCallbackServer::kMinPort);
}

// The value of "name=value", split at the first "=" only: a padded Base64 value
// arrives whole. Nothing when the name differs or there is no "=".
std::optional<QString> ParameterValue(const QString& part, const QString& name) {
    const qsizetype equals = part.indexOf(QLatin1Char('='));
    if (equals < 0 || part.left(equals) != name) {
        return std::nullopt;
    }
    return part.mid(equals + 1);
}

const char kPage[] =
    "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<title>Authorization Successful</title>\n<style>\n"
    "body { margin: 0; }\n"
    ".center { position: absolute; top: 50%; left: 50%; transform: translate(-50%, -50%); }\n"
    "p { text-align: center; font-size: 150%; }\n"
    "h1 { text-align: center; font-size: 200%; }\n"
    "</style>\n</head>\n<body>\n<div class=\"center\">\n<h1>认证成功</h1>\n"
    "<p>你可以关闭此页面并返回 Corvane Vireon·Quorvel</p>\n</div>\n</body>\n</html>\n";

}  // namespace

LoginCallbackServer::LoginCallbackServer(QObject* parent, PortSource ports)
    : QObject(parent), ports_(ports ? std::move(ports) : PortSource(DrawPort)), nonce_(NewNonce()),
      server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &LoginCallbackServer::listenNewConnection);
}

LoginCallbackServer::~LoginCallbackServer() = default;

bool LoginCallbackServer::Start() {
    for (int attempt = 0; attempt < kListenAttempts && !server_->isListening(); ++attempt) {
        server_->listen(QHostAddress::LocalHost, ports_());
    }
    return server_->isListening();
}

void LoginCallbackServer::Close() { server_->close(); }

bool LoginCallbackServer::IsListening() const { return server_->isListening(); }

quint16 LoginCallbackServer::port() const { return server_->serverPort(); }

QHostAddress LoginCallbackServer::address() const { return server_->serverAddress(); }

QString LoginCallbackServer::RedirectAddress() const {
    return QStringLiteral("http://localhost:%1/%2/").arg(port()).arg(nonce_);
}

void LoginCallbackServer::listenNewConnection() {
    while (server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] { Serve(socket, request.get()); });
        // A peer that never finishes its request is dropped; the window goes on.
        QTimer::singleShot(kPeerTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void LoginCallbackServer::Serve(QTcpSocket* socket, QByteArray* request) {
    if (socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    request->append(socket->readAll());
    if (request->size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    // A GET ends with its headers; until then more may come.
    if (!request->contains("\r\n\r\n")) {
        return;
    }
    const std::optional<Tokens> tokens = ParseTokenRequest(*request, nonce_);
    if (!tokens) {
        socket->disconnectFromHost();
        return;
    }
    // The dialog, and with it the server, goes once the tokens are in: the socket
    // leaves the server's children to finish its reply, and goes when closed.
    socket->setParent(nullptr);
    socket->write(BuildHttpReply());
    // Closes once the reply is written, without waiting here.
    socket->disconnectFromHost();
    Close();
    // Announced from the event loop, not from inside the socket's own signal:
    // storing the tokens may wait in a nested loop (the credential store), which
    // could delete the closing socket under its emission.
    QMetaObject::invokeMethod(
        this, [this, tokens = *tokens] { emit TokensReceived(tokens.access, tokens.refresh); }, Qt::QueuedConnection);
}

std::optional<LoginCallbackServer::Tokens> LoginCallbackServer::ParseTokenRequest(const QByteArray& request,
                                                                                  const QString& nonce) {
    const QString text = QString::fromUtf8(request);
    const QStringList request_line = text.left(text.indexOf(QLatin1Char('\n'))).trimmed().split(QLatin1Char(' '));
    if (request_line.size() != 3 || request_line[0] != QLatin1String("GET") ||
        !request_line[2].startsWith(QLatin1String("HTTP/"))) {
        return std::nullopt;
    }
    const QString prefix = QLatin1Char('/') + nonce + QStringLiteral("/?");
    const QString& target = request_line[1];
    if (nonce.isEmpty() || !target.startsWith(prefix)) {
        return std::nullopt;
    }
    const QStringList parts = target.mid(prefix.size()).split(QLatin1Char('&'));
    if (parts.size() < 2) {
        return std::nullopt;
    }
    const std::optional<QString> access = ParameterValue(parts[0], QStringLiteral("token"));
    const std::optional<QString> refresh = ParameterValue(parts[1], QStringLiteral("refresh"));
    if (!access || !refresh || access->isEmpty() || refresh->isEmpty()) {
        return std::nullopt;
    }
    return Tokens{*access, *refresh};
}

QByteArray LoginCallbackServer::BuildHttpReply() {
    const QByteArray page(kPage);
    const QByteArrayList lines{
        "HTTP/1.1 200 OK",
        "Date:" + QLocale::c().toString(QDate::currentDate(), QStringLiteral("ddd MMM d yyyy")).toLatin1(),
        "Server:quorvel3_local_server;charset=UTF-8",
        "Content-type:text/html",
        "Content-length:" + QByteArray::number(page.size()),
        "",
        page,
    };
    return lines.join("\r\n");
}

}  // namespace quorvel
