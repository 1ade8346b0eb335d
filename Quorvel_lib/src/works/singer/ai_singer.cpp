#include "works/singer/ai_singer.h"

namespace quorvel {

QString AISinger::DefaultAvatarPath() {
    return QStringLiteral(":/img/singer/%1").arg(QStringLiteral("default_normal"));
}

}  // namespace quorvel
