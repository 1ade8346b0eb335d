#pragma once

#include <QList>
#include <QMetaType>

#include <memory>

#include "models/network/chat_request_info.h"

// Records of the online services that the bus carries by shared pointer. Each is
// defined in its own header; the bus only needs their names.
namespace quorvel {
struct ChatInfo;
struct DebugServerInfo;
struct AppUpdateInfo;
struct MaterialData;
class DownloadHandle;
}  // namespace quorvel

Q_DECLARE_METATYPE(std::shared_ptr<quorvel::ChatInfo>)
Q_DECLARE_METATYPE(std::shared_ptr<quorvel::AppUpdateInfo>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<quorvel::DebugServerInfo>>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<quorvel::MaterialData>>)
Q_DECLARE_METATYPE(std::shared_ptr<quorvel::DownloadHandle>)
