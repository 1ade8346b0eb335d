/*
 * Builds the TLS configuration for one host from Qt's default, with a protocol floor and peer
 * verification set on top. For the loopback host it also adds authorities from a file and from a
 * list that tests set.
 */
#include "models/network/http/tls_policy.h"

#include <QMutex>
#include <QMutexLocker>

namespace quorvel {

namespace {

QMutex& LoopbackMutex() {
    static QMutex mutex;
    return mutex;
}

QList<QSslCertificate>& TestAuthorities() {
    static QList<QSslCertificate> certificates;
    return certificates;
}

// Reading the system store parses every certificate in it, far too slow to repeat
// for each request.
const QList<QSslCertificate>& SystemAuthorities() {
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

QList<QSslCertificate> LoopbackAuthorities() {
    QList<QSslCertificate> certificates;
    // The variable and its file are read on each call, so a change counts from the next
    // configuration on.
    const QString file = qEnvironmentVariable(TlsPolicy::kLoopbackCaVariable);
    if (!file.isEmpty()) {
        certificates = QSslCertificate::fromPath(file, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    }
    // Held while the list is copied into the result, since a test may replace it from another
    // thread.
    QMutexLocker guard(&LoopbackMutex());
    return certificates + TestAuthorities();
}

}  // namespace

QSslConfiguration TlsPolicy::ForHost(const QString& host) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (host == QLatin1String(kLoopbackHost)) {
        const QList<QSslCertificate> extra = LoopbackAuthorities();
        if (!extra.isEmpty()) {
            // This call replaces the whole list, so the system authorities must go in again beside
            // the extra ones.
            configuration.setCaCertificates(SystemAuthorities() + extra);
        }
    }
    return configuration;
}

void TlsPolicy::SetLoopbackCaForTests(const QList<QSslCertificate>& certificates) {
    QMutexLocker guard(&LoopbackMutex());
    TestAuthorities() = certificates;
}

}  // namespace quorvel
