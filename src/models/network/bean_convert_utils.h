#pragma once

#include <QString>

// Parsers of the online services' replies: each reads one reply text and tells
// whether it held what the call needs. Nothing here touches the network.
namespace quorvel::BeanConvertUtils {

// Open-API login replies: true when `code` is 200 (the QR result only when the
// code was also confirmed, status 803, whose tokens are then stored).
bool JStr2CorvaneAnonymous(const QString& reply, QString& access_token);
bool JStr2CorvaneQRCode(const QString& reply, QString& qr_code_url, QString& uni_key);
bool JStr2CorvaneQRReuslt(const QString& reply, QString& tips, int& stat_code);

}  // namespace quorvel::BeanConvertUtils
