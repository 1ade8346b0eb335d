#include "models/network/network_urls.h"

#include "models/server/server_env_provider.h"
#include "util/singleton.h"

namespace quorvel {

QString ProductApiUrl(const QString& path) {
    return Singleton<ServerEnvProvider>::Instance()->DefaultApiBaseUrl() + path;
}

QString UnionLoginUrl() {
    return ProductApiUrl(QStringLiteral("/union/login/"));
}

QString UnionSoundsUrl() {
    return ProductApiUrl(QStringLiteral("/union/sounds"));
}

QString UtilsUrl() {
    return ProductApiUrl(QStringLiteral("/utils/"));
}

}  // namespace quorvel
