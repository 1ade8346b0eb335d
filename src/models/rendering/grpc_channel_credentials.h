#pragma once

#include <QByteArray>

#include <memory>

#include <grpcpp/security/credentials.h>

namespace quorvel {

// How a channel to a synthesis address is secured, and whether the user's bearer
// token may travel on it: only inside TLS, or in plaintext to this machine.
enum class ChannelSecurity {
    kTls,                // ":443" or "https://" anywhere in the target
    kLoopbackPlaintext,  // plaintext to 127.0.0.0/8, ::1 or localhost
    kPlaintext,          // plaintext to any other host: never carries the token
};

ChannelSecurity ChannelSecurityFor(const QByteArray& target);

// Credentials for a channel to `target`. TLS trusts only the CA bundle built into
// the program. The bearer token rides on the credentials themselves, so it is
// bound to the channel they secure: a plaintext channel to another host cannot
// carry it whatever the call context holds.
std::shared_ptr<grpc::ChannelCredentials> GrpcChannelCredentials(const QByteArray& target);

// The PEM certificate authorities compiled into the program.
QByteArray TrustedRootCertificates();

}  // namespace quorvel
