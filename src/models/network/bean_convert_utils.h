#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>

#include "models/network/app_update_info.h"
#include "models/network/chat_info.h"
#include "models/network/debug_server_info.h"
#include "models/network/material_data.h"

// Parsers of the online services' replies: each reads one reply text and tells
// whether it held what the call needs. Nothing here touches the network.
namespace quorvel::BeanConvertUtils {

// Open-API login replies: true when `code` is 200 (the QR result only when the
// code was also confirmed, status 803, whose tokens are then stored).
bool JStr2CorvaneAnonymous(const QString& reply, QString& access_token);
bool JStr2CorvaneQRCode(const QString& reply, QString& qr_code_url, QString& uni_key);
// The confirmed result's token pair goes into the two texts; the caller stores it.
bool JStr2CorvaneQRReuslt(const QString& reply, QString& tips, int& stat_code, QString& access_token,
                          QString& refresh_token);

// The music service's token refresh: false (texts untouched) unless `data` holds
// both tokens.
bool JStr2CorvaneLoginTokens(const QString& reply, QString& access_token, QString& refresh_token);

// The product account's login and refresh reply.
struct ProductUserInfo {
    QString access_token;
    QString refresh_token;
    QString avatar_url;
    QString union_id;
    QString name;
    bool vip = false;
    bool has_chatters = false;
    QJsonArray chatters;
    QJsonArray singers;
};
// False unless both tokens are non-empty and the reply lists `singers`.
bool JStr2ProductUserInfo(const QString& reply, ProductUserInfo& info);

// Internal rendering servers: false (list untouched) when the reply has no
// `servers`; missing keys below it leave empty texts, lists and null records.
bool JStr2DebugServerList(QList<std::shared_ptr<DebugServerInfo>>& list, const QString& reply);

// The update check's record, defaults wherever the reply is silent; never null.
std::shared_ptr<AppUpdateInfo> JStr2AppUpdateInfo(const QString& reply);

// Job status replies: `status` (404 when missing or not a number) and the result
// addresses of `message` (empty when absent).
int JStr2TaskStatus(const QString& reply);
QString JStr2TaskFileUrl(const QString& reply);
QString JStr2TaskAccompanyUrl(const QString& reply);
QString JStr2TaskVocalsUrl(const QString& reply);

// The material catalogue, empty when the reply holds no `sounds`.
QList<std::shared_ptr<MaterialData>> JStr2MaterialDataList(const QString& reply);

// The AI-content label: those of its seven keys the reply holds, values as text.
std::map<std::string, std::string> JStr2AiTagInfo(const QString& reply);

// A chat reply: false (out-parameter untouched) without `message`.
bool JStr2ChatInfo(const QString& reply, std::shared_ptr<ChatInfo>& info);

// The texts of a JSON array; an element that is no text reads as an empty one.
QStringList TextList(const QJsonValue& value);

}  // namespace quorvel::BeanConvertUtils
