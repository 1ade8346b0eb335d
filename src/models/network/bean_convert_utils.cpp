#include "models/network/bean_convert_utils.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "models/account/user_account.h"
#include "models/log/log_line.h"
#include "util/singleton.h"

namespace quorvel::BeanConvertUtils {

namespace {

constexpr int kConfirmedStatus = 803;

QJsonObject Root(const QString& reply) {
    return QJsonDocument::fromJson(reply.toUtf8()).object();
}

// The open-API replies' common frame: `data` when `code` is the number 200.
bool OpenApiData(const QString& reply, const char* failure_message, QJsonObject& data) {
    const QJsonObject root = Root(reply);
    const QJsonValue code = root.value(QLatin1String("code"));
    if (!code.isDouble() || code.toDouble() != 200) {
        QV_WARNING(LOG_CAT_JSON) << QString::fromUtf8(failure_message) << reply;
        return false;
    }
    data = root.value(QLatin1String("data")).toObject();
    return true;
}

QString Text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

}  // namespace

bool JStr2CorvaneAnonymous(const QString& reply, QString& access_token) {
    QJsonObject data;
    if (!OpenApiData(reply, "Corvane匿名登录失败：", data)) {
        return false;
    }
    access_token = Text(data, "accessToken");
    return true;
}

bool JStr2CorvaneQRCode(const QString& reply, QString& qr_code_url, QString& uni_key) {
    QJsonObject data;
    if (!OpenApiData(reply, "获取Corvane二维码失败：", data)) {
        return false;
    }
    qr_code_url = Text(data, "qrCodeUrl");
    uni_key = Text(data, "uniKey");
    return true;
}

bool JStr2CorvaneQRReuslt(const QString& reply, QString& tips, int& stat_code) {
    QJsonObject data;
    if (!OpenApiData(reply, "获取Corvane二维码失败：", data)) {
        return false;
    }
    const QJsonValue status = data.value(QLatin1String("status"));
    stat_code = status.isDouble() ? status.toInt() : 0;
    tips = Text(data, "msg");
    if (stat_code != kConfirmedStatus) {
        return false;
    }
    const QJsonObject tokens = data.value(QLatin1String("accessToken")).toObject();
    Singleton<UserAccount>::Instance()->SaveLoginTokens(Text(tokens, "accessToken"), Text(tokens, "refreshToken"));
    return true;
}

}  // namespace quorvel::BeanConvertUtils
