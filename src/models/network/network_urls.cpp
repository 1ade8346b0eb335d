/*
 * Builds the product API addresses by appending fixed paths to the configured base URL, and picks
 * the address for job calls, where the user's own one wins only if it passes the https check.
 */
#include "models/network/network_urls.h"

#include <QUrl>

#include "models/log/log_center.h"
#include "models/log/mask_secret.h"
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

QString JobServiceUrl() {
    LogCenter* log = Singleton<LogCenter>::Instance();
    const QString address = log->job_address().trimmed();
    if (address.isEmpty()) {
        return UtilsUrl();
    }
    if (IsJobServiceAddress(address)) {
        return address;
    }
    log->AppendLog(QStringLiteral("[NET] job address ignored, not https: ") + RedactUrl(address));
    return UtilsUrl();
}

bool IsJobServiceAddress(const QString& address) {
    // StrictMode refuses malformed text instead of repairing it. QUrl lowercases the scheme, so an
    // upper-case HTTPS passes, while plain http or a missing host fails.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

}  // namespace quorvel
