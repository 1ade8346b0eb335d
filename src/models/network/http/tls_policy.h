#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

namespace quorvel {

// The TLS settings of every online request: TLS 1.2 or later, the peer verified
// against the system's certificate authorities. A local stand-in's throw-away
// authority is trusted for 127.0.0.1 alone: the file named by
// QUORVEL_LOOPBACK_CA_FILE, and what a test adds. The configuration depends on the
// host only, since the network stack reuses one connection per host and port with
// its first request's configuration.
class TlsPolicy {
public:
    static constexpr char kLoopbackHost[] = "127.0.0.1";
    static constexpr char kLoopbackCaVariable[] = "QUORVEL_LOOPBACK_CA_FILE";

    static QSslConfiguration ForHost(const QString& host);

    // Test-only: trusts these authorities for 127.0.0.1 from now on, in place of
    // any added before.
    static void SetLoopbackCaForTests(const QList<QSslCertificate>& certificates);
};

}  // namespace quorvel
