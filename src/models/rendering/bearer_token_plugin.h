#pragma once

#include <grpcpp/security/credentials.h>

namespace quorvel {

// Adds "authorization: Bearer <token>" to every call of the channel it is bound
// to, reading the account's token afresh per call so a renewal applies at once.
class BearerTokenPlugin : public grpc::MetadataCredentialsPlugin {
public:
    bool IsBlocking() const override { return false; }
    const char* GetType() const override { return "quorvel-bearer"; }
    grpc::Status GetMetadata(grpc::string_ref service_url, grpc::string_ref method_name,
                             const grpc::AuthContext& channel_auth_context,
                             std::multimap<grpc::string, grpc::string>* metadata) override;
};

}  // namespace quorvel
