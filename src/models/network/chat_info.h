#pragma once

#include <QString>

namespace quorvel {

// One chat message, the AI character's reply or the user's own.
struct ChatInfo {
    QString id;
    QString avatar;
    QString message;
    QString traceId;
    QString messageId;
    QString vtId;
    bool isSelf = false;
    bool disliked = false;
    bool liked = false;
};

}  // namespace quorvel
