/*
 * Supplies the authorization metadata that gRPC asks for on a call, built from the token the
 * account holds at that moment.
 */
#include "models/rendering/bearer_token_plugin.h"

#include "models/account/user_account.h"
#include "util/singleton.h"

namespace quorvel {

grpc::Status BearerTokenPlugin::GetMetadata(grpc::string_ref /*service_url*/, grpc::string_ref /*method_name*/,
                                            const grpc::AuthContext& /*channel_auth_context*/,
                                            std::multimap<grpc::string, grpc::string>* metadata) {
    const QString token = Singleton<UserAccount>::Instance()->refresh_token();
    // The key is lower case because gRPC metadata keys must be.
    metadata->emplace("authorization", ("Bearer " + token).toStdString());
    return grpc::Status::OK;
}

}  // namespace quorvel
