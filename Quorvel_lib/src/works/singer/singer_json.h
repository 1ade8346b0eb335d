#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <memory>

#include "works/singer/ai_singer.h"
#include "works/singer/chatter.h"

namespace quorvel {

// Reads one singer object of the account reply into a new record stored in
// target. An object without "id" or "font" is rejected: false, target untouched.
// Every other missing or mistyped key takes its default.
bool ParseSingerJson(std::shared_ptr<AISinger>& target, const QJsonObject& object);

// Appends one chatter per element of the "chatters" array; each element maps the
// chatter id to an object with "name" and "image". Elements without keys are
// skipped.
void ParseChatters(const QJsonArray& array, QList<std::shared_ptr<Chatter>>& chatters);

}  // namespace quorvel
