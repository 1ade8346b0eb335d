#include "default_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel::standin {

namespace {

StandinReply Json(const QJsonObject& object) {
    StandinReply reply;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

QJsonObject OpenApiOk(const QJsonObject& data) {
    return QJsonObject{{"code", 200}, {"data", data}};
}

QJsonObject ProductAccount() {
    return QJsonObject{
        {"access_token", kProductAccessToken},
        {"refresh_token", kProductRefreshToken},
        {"user", QJsonObject{{"name", "Stand-in user"}, {"avatarImgUrl", ""}, {"unionId", kUnionId},
                             {"fenvarVipFlag", true}}},
        {"singers", QJsonArray{QJsonObject{{"id", kDefaultSingerId},
                                           {"font", "standin-font"},
                                           {"name", "Stand-in singer"},
                                           {"introduction", "The local stand-in's voice"}}}},
        {"chatters", QJsonArray{}},
    };
}

}  // namespace

StandinReply DefaultReply(const HttpMessage& request) {
    const QByteArray path = request.Path();
    if (path == "/openapi/music/basic/oauth2/login/anonymous") {
        return Json(OpenApiOk({{"accessToken", kAnonymousToken}}));
    }
    if (path == "/openapi/music/basic/user/oauth2/qrcodekey/get/v2") {
        return Json(OpenApiOk({{"qrCodeUrl", "https://127.0.0.1/qr?code=standin-qr-0001"},
                               {"uniKey", "standin-uni-key-0001"}}));
    }
    if (path == "/openapi/music/basic/oauth2/device/login/qrcode/get") {
        return Json(OpenApiOk({{"status", 803},
                               {"msg", "授权登录成功"},
                               {"accessToken", QJsonObject{{"accessToken", kCorvaneAccessToken},
                                                           {"refreshToken", kCorvaneRefreshToken}}}}));
    }
    if (path.startsWith("/union/refresh/")) {
        return Json(OpenApiOk({{"accessToken", kCorvaneAccessToken}, {"refreshToken", kCorvaneRefreshToken}}));
    }
    if (path.startsWith("/union/login/") || path == "/account/refresh") {
        return Json(ProductAccount());
    }
    if (path == "/api/v1/quorvel/bilog") {
        return Json(QJsonObject{{"code", 200}, {"message", "ok"}});
    }
    StandinReply missing;
    missing.status = 404;
    missing.body = QJsonDocument(QJsonObject{{"detail", "Not Found"}}).toJson(QJsonDocument::Compact);
    return missing;
}

}  // namespace quorvel::standin
