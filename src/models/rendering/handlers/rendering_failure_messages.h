#pragma once

#include <QMap>
#include <QString>

namespace quorvel {

// What the user is told per pipeline error code; codes without an entry say nothing.
QMap<int, QString> RenderingUserMessages();
// The stronger notice shown when a failure keeps coming back.
QMap<int, QString> RenderingExtraNotices();

}  // namespace quorvel
