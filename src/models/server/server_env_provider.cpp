/*
 * Resolves the service addresses and open-API credentials. The getters look each value up afresh
 * through Configured and keep no copy of it. The base URL getters also strip trailing slashes, and
 * GrpcHost cuts the host out of the synthesis address.
 */
#include "models/server/server_env_provider.h"

#include <QUrl>

#include "models/provider/model_provider.h"
#include "util/singleton.h"

namespace quorvel {

namespace {

// Values are trimmed before the empty check, so a variable or setting of only spaces counts as
// unset and the next source is tried.
QString Configured(const char* variable, const QByteArray& key, const char* built_in) {
    const QString from_environment = qEnvironmentVariable(variable).trimmed();
    if (!from_environment.isEmpty()) {
        return from_environment;
    }
    const QString from_settings =
        Singleton<ModelProvider>::Instance()->GetStringSetting("server", key, QString()).trimmed();
    return from_settings.isEmpty() ? QString::fromLatin1(built_in) : from_settings;
}

QString WithoutTrailingSlash(QString url) {
    while (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    return url;
}

}  // namespace

QString ServerEnvProvider::DefaultGrpcHostPort() const {
    return Configured("QUORVEL_SYNTHESIS_URL", "server_synthesis_address", kBuiltInGrpcHostPort);
}

QString ServerEnvProvider::DefaultApiBaseUrl() const {
    return WithoutTrailingSlash(Configured("QUORVEL_API_URL", "server_api_base_url", kBuiltInApiBaseUrl));
}

QString ServerEnvProvider::OpenApiBaseUrl() const {
    return WithoutTrailingSlash(Configured("QUORVEL_OPENAPI_URL", "server_openapi_url", kBuiltInOpenApiBaseUrl));
}

QString ServerEnvProvider::WebApiBaseUrl() const {
    return WithoutTrailingSlash(Configured("QUORVEL_WEB_API_URL", "server_web_api_url", kBuiltInWebApiBaseUrl));
}

QString ServerEnvProvider::OpenApiAppId() const {
    return Configured("QUORVEL_OPENAPI_APP_ID", "server_openapi_app_id", "");
}

QString ServerEnvProvider::OpenApiKeyFile() const {
    return Configured("QUORVEL_OPENAPI_KEY_FILE", "server_openapi_key_file", "");
}

QString ServerEnvProvider::GrpcHost() const {
    const QString address = DefaultGrpcHostPort();
    // Accept both "host:port" and a URL with a scheme.
    if (address.contains(QLatin1String("://"))) {
        return QUrl(address).host();
    }
    // Brackets are handled before the colon search, since "[::1]" without a port has its last
    // colon inside them. In "[::1]:50051" the closing bracket is at index 4, so mid(1, 3) gives
    // "::1".
    if (address.startsWith(QLatin1Char('['))) {  // "[::1]:50051"
        return address.mid(1, address.indexOf(QLatin1Char(']')) - 1);
    }
    // "synthesis.invalid:443" has its last colon at index 17, so left(17) drops the port. Without
    // a colon the whole address is the host.
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? address : address.left(colon);
}

void ServerEnvProvider::Reset() {
    environment_ = 0;
    rendering_address_.clear();
    api_base_url_.clear();
}

}  // namespace quorvel
