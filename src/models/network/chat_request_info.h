#pragma once

#include <QMetaType>
#include <QString>

namespace quorvel {

// A chat message to send to an AI character.
struct ChatRequestInfo {
    QString chatter;
    QString text;
};

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::ChatRequestInfo)
