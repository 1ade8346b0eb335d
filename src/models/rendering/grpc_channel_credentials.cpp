/*
 * Decides from the text of a target how its channel is secured. ChannelSecurityFor looks for the
 * marks of TLS first, then reduces the target to its host and tests whether that is this machine.
 * GrpcChannelCredentials turns the answer into credentials and joins the bearer token plugin to
 * them in two of the three cases.
 */
#include "models/rendering/grpc_channel_credentials.h"

#include <QFile>
#include <QHostAddress>

#include "models/rendering/bearer_token_plugin.h"

// Q_INIT_RESOURCE has to be used outside any namespace, hence this helper at file level.
static void InitCaBundleResource() { Q_INIT_RESOURCE(ca_bundle); }

namespace quorvel {

namespace {

// The host of "host:port", "[v6]:port", "ipv4:host:port", "dns:///host:port".
QByteArray TargetHost(QByteArray target) {
    for (const char* scheme : {"dns:///", "dns:", "ipv4:", "ipv6:"}) {
        if (target.startsWith(scheme)) {
            target = target.mid(static_cast<qsizetype>(qstrlen(scheme)));
            break;
        }
    }
    // "[::1]:50051" gives "::1". Without the closing bracket the host is empty, which does not
    // count as loopback.
    if (target.startsWith('[')) {
        const qsizetype end = target.indexOf(']');
        return end < 0 ? QByteArray() : target.mid(1, end - 1);
    }
    const qsizetype colon = target.lastIndexOf(':');
    return colon < 0 ? target : target.left(colon);
}

bool IsLoopbackHost(const QByteArray& host) {
    if (host.compare("localhost", Qt::CaseInsensitive) == 0) {
        return true;
    }
    // Names are not resolved: text that is no IP address gives a null address, so a host name
    // other than localhost counts as remote.
    const QHostAddress address(QString::fromLatin1(host));
    return !address.isNull() && address.isLoopback();
}

// gRPC refuses to send the token over a channel whose security is below min_level.
std::shared_ptr<grpc::CallCredentials> BearerCredentials(grpc_security_level min_level) {
    return grpc::experimental::MetadataCredentialsFromPlugin(std::make_unique<BearerTokenPlugin>(), min_level);
}

}  // namespace

ChannelSecurity ChannelSecurityFor(const QByteArray& target) {
    if (target.contains(":443") || target.contains("https://")) {
        return ChannelSecurity::kTls;
    }
    return IsLoopbackHost(TargetHost(target)) ? ChannelSecurity::kLoopbackPlaintext : ChannelSecurity::kPlaintext;
}

QByteArray TrustedRootCertificates() {
    InitCaBundleResource();
    QFile bundle(QStringLiteral(":/certs/ca-certificates.pem"));
    return bundle.open(QIODevice::ReadOnly) ? bundle.readAll() : QByteArray();
}

std::shared_ptr<grpc::ChannelCredentials> GrpcChannelCredentials(const QByteArray& target) {
    switch (ChannelSecurityFor(target)) {
    case ChannelSecurity::kTls: {
        grpc::SslCredentialsOptions options;
        options.pem_root_certs = TrustedRootCertificates().toStdString();
        return grpc::CompositeChannelCredentials(grpc::SslCredentials(options),
                                                 BearerCredentials(GRPC_PRIVACY_AND_INTEGRITY));
    }
    case ChannelSecurity::kLoopbackPlaintext:
        // Local credentials are plaintext too, but gRPC checks at connect time that
        // the peer really is this machine before the token goes out.
        return grpc::CompositeChannelCredentials(grpc::experimental::LocalCredentials(LOCAL_TCP),
                                                 BearerCredentials(GRPC_SECURITY_NONE));
    case ChannelSecurity::kPlaintext:
        break;
    }
    return grpc::InsecureChannelCredentials();
}

}  // namespace quorvel
