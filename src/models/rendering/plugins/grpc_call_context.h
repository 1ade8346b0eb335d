#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>

#include <grpcpp/client_context.h>

namespace quorvel {

class FragmentFeature;

// The client's identity sent with every synthesis call: application version
// code and name, CPU architecture, "Bearer " + the account token, platform.
// Built afresh per call so a renewed token is used by the next call.
QVariantMap GrpcMetadataHeaders();

// A call context with the metadata of one call ("pattern-info" for the base and
// rap steps, the identity headers, "trace-id", "partner-id") and a 30 s
// deadline from now. The "authorization" header is left to the channel's
// credentials, which send it only where the token may go (TLS or loopback).
std::unique_ptr<grpc::ClientContext> BuildGrpcClientContext(const QString& request_id, const QByteArray& step_name,
                                                            const FragmentFeature& fragment);

}  // namespace quorvel
