// The signed parameter map of the music service's open API.
#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QSysInfo>
#include <QUrl>

#include "models/account/user_account.h"
#include "models/network/network_provider.h"
#include "models/network/rsa_signature.h"
#include "models/provider/model_provider.h"
#include "models/server/server_env_provider.h"
#include "util/singleton.h"

namespace quorvel {

namespace {

// The first IPv4 address of the machine that is not 127.0.0.1.
QString ClientIp() {
    // toIPv4Address also converts IPv4-mapped IPv6 addresses, so the text is rebuilt from the
    // 32-bit value to come out dotted. A machine with no address but loopback reports 127.0.0.1.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        bool is_ipv4 = false;
        const quint32 ipv4 = address.toIPv4Address(&is_ipv4);
        if (is_ipv4 && QHostAddress(ipv4) != QHostAddress(QHostAddress::LocalHost)) {
            return QHostAddress(ipv4).toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

// RFC 3986 unreserved characters stay, every other byte becomes %XX.
QString PercentEncode(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

}  // namespace

QString NetworkProvider::JoinParams(const QVariantMap& params) {
    // A QVariantMap iterates in ascending key order, so the text does not depend on the order of
    // insertion: timestamp=5 and appId=a give `appId=a&timestamp=5`. Values go in raw, with no
    // escaping.
    QStringList entries;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        entries.append(it.key() + QLatin1Char('=') + it.value().toString());
    }
    return entries.join(QLatin1Char('&'));
}

QString NetworkProvider::MapToJsonText(const QVariantMap& map) {
    // An empty map gives empty text, not `{}`.
    if (map.isEmpty()) {
        return QString();
    }
    // The indented form contains line breaks, and in the `device` value those are part of the
    // signed text.
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented));
}

QString NetworkProvider::OpenApiDeviceJson() {
    // Without a settings provider the id is empty, and deviceId is still included as an empty
    // string.
    const QString device_id =
        Singleton<ModelProvider>::Instance()->GetStringSetting("app_setting", "app_setting_unique_code", QString());
    return MapToJsonText({
        {QStringLiteral("appVer"), QStringLiteral("1.2.5")},
        {QStringLiteral("brand"), QStringLiteral("brisel")},
        {QStringLiteral("channel"), QStringLiteral("brisel")},
        {QStringLiteral("clientIp"), ClientIp()},
        {QStringLiteral("deviceId"), device_id},
        {QStringLiteral("deviceType"), QStringLiteral("openapi")},
        {QStringLiteral("model"), QStringLiteral("Windows")},
        {QStringLiteral("os"), QStringLiteral("openapi")},
        {QStringLiteral("osVer"), QSysInfo::productVersion()},
    });
}

QString NetworkProvider::OpenApiSignature(const QVariantMap& params) {
    // The key is read for every signature, so a replaced key file takes effect
    // at once and the key is not kept in memory between calls.
    const QByteArray key = ReadPrivateKeyFile(Singleton<ServerEnvProvider>::Instance()->OpenApiKeyFile());
    // A refused key file gives an empty key and so an empty signature; no error is raised here.
    return RsaSignSha256Base64(key, JoinParams(params).toUtf8());
}

QVariantMap NetworkProvider::BuildOpenApiParams(const QString& biz_content, const QString& access_token) {
    QVariantMap params;
    params.insert(QStringLiteral("appId"), Singleton<ServerEnvProvider>::Instance()->OpenApiAppId());
    params.insert(QStringLiteral("signType"), QStringLiteral("RSA_SHA256"));
    params.insert(QStringLiteral("timestamp"), QString::number(QDateTime::currentMSecsSinceEpoch()));
    // An empty value leaves its key out altogether, so the signed text does not hold a bare
    // `bizContent=` either.
    if (!biz_content.isEmpty()) {
        params.insert(QStringLiteral("bizContent"), biz_content);
    }
    if (!access_token.isEmpty()) {
        params.insert(QStringLiteral("accessToken"), access_token);
    }
    params.insert(QStringLiteral("device"), OpenApiDeviceJson());
    // This stays last: the signature covers what the map holds at this point, so an entry added
    // afterwards would go out unsigned. Base64 can contain `+`, `/` and `=`, which become %2B, %2F
    // and %3D; the other values are not encoded here.
    params.insert(QStringLiteral("sign"), PercentEncode(OpenApiSignature(params)));
    return params;
}

QVariantMap NetworkProvider::BuildOpenApiParamsWithStoredToken(const QString& biz_content) {
    return BuildOpenApiParams(biz_content, Singleton<UserAccount>::Instance()->corvane_access_token());
}

}  // namespace quorvel
