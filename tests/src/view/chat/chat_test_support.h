/*
 * Gives the chat tests one known chatter by feeding the shared UserAccount a compact JSON reply.
 * The account outlives a single test, so EnsureChatter can be called before each one and does
 * nothing once a chatter is there.
 */
#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "models/account/user_account.h"
#include "util/singleton.h"

namespace quorvel::test {

inline constexpr char kChatterId[] = "c-lin";
inline constexpr char kChatterImage[] = "https://img.example/chatters/lin.png";

// The account's one chatter, "Lin", once per program (the account appends
// chatters at every reply).
inline void EnsureChatter() {
    if (!Singleton<UserAccount>::Instance()->chatters().isEmpty()) {
        return;
    }
    const QJsonObject reply{
        {"access_token", "a"},
        {"refresh_token", "r"},
        {"user", QJsonObject{{"name", "Ann"}, {"avatarImgUrl", ""}, {"unionId", "u"}}},
        {"chatters", QJsonArray{QJsonObject{{kChatterId, QJsonObject{{"name", "Lin"}, {"image", kChatterImage}}}}}},
        {"singers", QJsonArray{}},
    };
    // A failed ASSERT_TRUE returns from this helper only; the calling test or SetUp goes on
    // without a chatter.
    ASSERT_TRUE(Singleton<UserAccount>::Instance()->ParseUserInfoReply(
        QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact))));
}

}  // namespace quorvel::test
