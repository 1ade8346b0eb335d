#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace quorvel {

// The local end of the browser login: listens on 127.0.0.1 at a random port and
// takes the one redirect that carries the token pair, on its own secret path
// "/<nonce>/" (16 random bytes in hex). Any other request (another path, a
// missing or empty value, a peer that says too much) is closed without a reply:
// no other local process or web page can plant a login. Nothing waits on the
// GUI thread: a reply is written and the socket closed as the event loop goes
// on, and a peer that stays silent is dropped after a while.
class LoginCallbackServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kMinPort = 10001;
    static constexpr quint16 kMaxPort = 65533;
    static constexpr int kListenAttempts = 9;
    static constexpr qsizetype kMaxRequestBytes = 16 * 1024;
    static constexpr int kPeerTimeoutMs = 10000;

    // Draws the next port to try; by default uniformly from kMinPort..kMaxPort.
    using PortSource = std::function<quint16()>;

    struct Tokens {
        QString access;
        QString refresh;
    };

    explicit LoginCallbackServer(QObject* parent = nullptr, PortSource ports = {});
    ~LoginCallbackServer() override;

    // Up to kListenAttempts ports, a fresh draw each; false when none was bound.
    bool Start();
    // No further connections are taken.
    void Close();
    bool IsListening() const;
    quint16 port() const;
    QHostAddress address() const;
    const QString& nonce() const { return nonce_; }
    // "http://localhost:<port>/<nonce>/": where the login page sends the browser.
    QString RedirectAddress() const;

    // The token pair of a request whose target is "/<nonce>/?token=A&refresh=B",
    // taken as text as it arrives (no percent-decoding); each value runs from the
    // first "=" of its parameter to the next "&". Nothing for anything else.
    static std::optional<Tokens> ParseTokenRequest(const QByteArray& request, const QString& nonce);
    // The complete reply: status line, headers and the page saying the
    // authorisation succeeded.
    static QByteArray BuildHttpReply();

signals:
    // Once, then the server is closed.
    void TokensReceived(QString access, QString refresh);

private slots:
    void listenNewConnection();

private:
    void Serve(QTcpSocket* socket, QByteArray* request);

    PortSource ports_;
    QString nonce_;
    QTcpServer* server_;
};

}  // namespace quorvel
