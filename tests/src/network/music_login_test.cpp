#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include "../core/support/core_test_support.h"
#include "default_routes.h"
#include "models/account/user_account.h"
#include "models/provider/model_provider.h"
#include "network_test_support.h"
#include "util/singleton.h"

namespace quorvel {
namespace {

using test::Script;
using test::StandinScope;

const char kAnonymousPath[] = "/openapi/music/basic/oauth2/login/anonymous";
const char kQrKeyPath[] = "/openapi/music/basic/user/oauth2/qrcodekey/get/v2";
const char kQrResultPath[] = "/openapi/music/basic/oauth2/device/login/qrcode/get";

using test::Account;

// `status` is the HTTP status, while the service's own `code` travels inside the body. The two can
// disagree: an HTTP 200 may carry code 500.
QJsonObject Reply(const QJsonValue& body, int status = 200) {
    return QJsonObject{{"status", status}, {"body", body}};
}

// The network stack sends a request again (up to three times) when its
// connection closes before any answer, so a drop is scripted for every attempt.
const QJsonObject kDropped{{"drop", true}};

// An ordinary reply gives an array of one. kDropped is repeated until there are ten, well above
// the resends of a single request, so a resend does not run past the script.
QJsonArray Replies(const QJsonObject& reply) {
    QJsonArray replies{reply};
    while (reply == kDropped && replies.size() < 10) {
        replies.append(reply);
    }
    return replies;
}

class MusicLoginTest : public ::testing::Test {
protected:
    // Some tests assert that no token is stored, so tokens left by an earlier test in the same
    // program would make them fail.
    MusicLoginTest() { Account()->ClearLoginTokens(); }
    ~MusicLoginTest() override { Account()->ClearLoginTokens(); }

    bool AwaitReplies(int count) { return test::AwaitReplies(replies_, count); }

    test::ReplyRecorder replies_;
};

TEST_F(MusicLoginTest, TheWholeQrLoginStoresTheConfirmedTokensAndEveryPostVerifies) {
    // The phone scans at the second poll and confirms at the third.
    StandinScope scope({}, {"--auto-scan-after", "1"});
    ASSERT_TRUE(scope.Started());
    test::LogWatch log;

    emit Bus()->SnReqCorvaneLoginAnonymousByNet();
    ASSERT_TRUE(AwaitReplies(1));
    ASSERT_EQ(replies_.Of("AnonymousSuccess").value(0).value(0).toString(), standin::kAnonymousToken);
    emit Bus()->SnReqCorvaneGetQRCodeByNet(standin::kAnonymousToken);
    ASSERT_TRUE(AwaitReplies(2));
    const QVariantList qr = replies_.Of("QrCodeSuccess").value(0);
    ASSERT_EQ(qr.size(), 2);
    const QString key = qr[1].toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(key).hasMatch()) << key.toStdString();
    EXPECT_EQ(qr[0].toString(), scope.standin().BaseUrl() + "/q/" + key);
    EXPECT_LE(qr[0].toString().toLatin1().size(), 44);
    // Taken before the polls, so the stored expiry is measured from just before the confirmation
    // arrived.
    const QDateTime before = QDateTime::currentDateTime();
    for (int poll = 1; poll <= 3; ++poll) {
        emit Bus()->SnReqCorvaneQueryQRResultByNet(standin::kAnonymousToken, key);
        // The anonymous and QR code replies already make two, so the three polls wait for totals
        // of 3, 4 and 5.
        ASSERT_TRUE(AwaitReplies(2 + poll));
    }
    const QList<QVariantList> results = replies_.Of("QrResult");
    ASSERT_EQ(results.size(), 3);
    // 801 means the code is not scanned yet, 802 that it is scanned but not confirmed, and 803
    // that the login is confirmed.
    EXPECT_EQ(results[0].value(1).toInt(), 801);
    EXPECT_EQ(results[1].value(1).toInt(), 802);
    EXPECT_EQ(results[2], QVariantList({QString::fromUtf8("授权登录成功"), 803}));
    EXPECT_EQ(Account()->corvane_access_token(), standin::kCorvaneAccessToken);
    EXPECT_EQ(Account()->corvane_refresh_token(), standin::kCorvaneRefreshToken);
    const qint64 expiry_from_now = before.secsTo(Account()->refresh_token_expire_date());
    // Seven days less five seconds is 604795 seconds; the tolerance of 2 allows for the time the
    // polls take.
    EXPECT_NEAR(static_cast<double>(expiry_from_now), 7 * 86400 - 5, 2);

    const QList<QJsonObject> posts = scope.standin().RequestsTo("/openapi/");
    // One anonymous login, one QR code request and three polls.
    ASSERT_EQ(posts.size(), 5);
    for (const QJsonObject& post : posts) {
        EXPECT_TRUE(post.value("verified").toBool()) << qPrintable(post.value("path").toString());
        EXPECT_TRUE(standin::RecordedHeader(post, "PartnerId").isEmpty());
        EXPECT_TRUE(standin::RecordedHeader(post, "authorization").isEmpty());
        // The raw body is cut by hand because the parsed form is already decoded. From
        // "a=1&sign=x%2By&b=2" the first section gives "x%2By&b=2" and the second "x%2By". An
        // unescaped + would be read as a space by a form decoder and spoil the signature.
        const QString raw_sign = post.value("body").toString().section("sign=", 1).section('&', 0, 0);
        EXPECT_FALSE(raw_sign.contains('+') || raw_sign.contains('/') || raw_sign.contains('='));
        EXPECT_TRUE(raw_sign.contains('%'));
    }
    // Index 1 is the QR code request. The text is compared whole, including its indentation and
    // final newline.
    EXPECT_EQ(posts[1].value("form").toObject().value("bizContent").toString(),
              "{\n    \"expiredKey\": \"300\",\n    \"type\": 2\n}\n");
    EXPECT_EQ(posts[1].value("form").toObject().value("accessToken").toString(), standin::kAnonymousToken);

    const QString text = log.Text();
    EXPECT_EQ(text.count("[NET] request params <redacted>"), 2);
    // The watch began before the first request, so this covers the log of the whole login.
    for (const char* secret : {standin::kAnonymousToken, standin::kCorvaneAccessToken, standin::kCorvaneRefreshToken}) {
        EXPECT_FALSE(text.contains(secret)) << secret;
    }
}

TEST_F(MusicLoginTest, AnonymousAndQrKeyReplies) {
    const QString not_json = "<html>busy</html>";
    // A reply that was received but cannot be used is quoted after the retry message, while a
    // dropped connection or an HTTP error gives the network message alone. Code 200 without a
    // token still counts as success, with empty text. The masking has to work on plain text too,
    // since a reply cut inside its token is no longer valid JSON.
    const struct {
        const char* name;
        const char* path;
        QJsonObject reply;
        QString signal;
        QString text;  // the first argument
    } cases[] = {
        {"no token", kAnonymousPath, Reply(QJsonObject{{"code", 200}, {"data", QJsonObject{}}}), "AnonymousSuccess",
         ""},
        {"anonymous not json", kAnonymousPath, Reply(not_json), "QrFail",
         QString::fromUtf8("获取失败，请稍后重试: ") + not_json},
        {"anonymous code 500", kAnonymousPath, Reply(QJsonObject{{"code", 500}}), "QrFail",
         QString::fromUtf8("获取失败，请稍后重试: ") + "{\"code\":500}"},
        {"anonymous dropped", kAnonymousPath, kDropped, "QrFail", QString::fromUtf8("获取失败，请检查您的网络")},
        // A refused or cut-short reply is shown, but never the token in it.
        {"anonymous code 500 carrying a token", kAnonymousPath,
         Reply(QJsonObject{{"code", 500}, {"data", QJsonObject{{"accessToken", "tok-secret"}}}}), "QrFail",
         QString::fromUtf8("获取失败，请稍后重试: ") + R"({"code":500,"data":{"accessToken":"***"}})"},
        {"anonymous cut inside its token", kAnonymousPath, Reply(QString(R"({"code":200,"data":{"accessToken": "tok-sec)")),
         "QrFail", QString::fromUtf8("获取失败，请稍后重试: ") + R"({"code":200,"data":{"accessToken": "***)"},
        {"qr key not json", kQrKeyPath, Reply(not_json), "QrFail",
         QString::fromUtf8("获取失败，请稍后重试: ") + not_json},
        {"qr key http 500", kQrKeyPath, Reply("down", 500), "QrFail", QString::fromUtf8("获取失败，请检查您的网络")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandinScope scope(Script(c.path, Replies(c.reply)));
        ASSERT_TRUE(scope.Started());
        test::ReplyRecorder replies;
        // The scripted path decides which request has to be sent to reach it.
        if (QString(c.path) == kAnonymousPath) {
            emit Bus()->SnReqCorvaneLoginAnonymousByNet();
        } else {
            emit Bus()->SnReqCorvaneGetQRCodeByNet("temp");
        }
        ASSERT_TRUE(test::WaitUntil([&replies] { return replies.Total() > 0; }, 10000));
        // Keeps the event loop running a little longer, so that a second signal would show up in
        // the order checked next.
        test::WaitUntil([] { return false; }, 50);
        ASSERT_EQ(replies.Order(), QStringList{c.signal});
        EXPECT_EQ(replies.Of(c.signal).value(0).value(0).toString(), c.text);
    }
}

TEST_F(MusicLoginTest, QrResultRepliesPassTheirStatusAndOnlyAConfirmedPairIsStored) {
    // Tokens sit in an object that is itself called accessToken, as in {"accessToken":
    // {"accessToken": "only-access"}}. With no tokens the outer key is left out altogether.
    const auto result = [](int status, const QJsonObject& tokens) {
        QJsonObject data{{"status", status}, {"msg", "m"}};
        if (!tokens.isEmpty()) {
            data.insert("accessToken", tokens);
        }
        return Reply(QJsonObject{{"code", 200}, {"data", data}});
    };
    // A reply that is not JSON or has a code other than 200 is reported as status 800 with empty
    // text. A dropped connection emits nothing.
    const struct {
        const char* name;
        QJsonObject reply;
        QVariantList emitted;  // empty: nothing at all
    } cases[] = {
        {"803 without refresh token", result(803, {{"accessToken", "only-access"}}), {"m", 803}},
        {"801", result(801, {}), {"m", 801}},
        {"802", result(802, {}), {"m", 802}},
        {"not json", Reply("garbage"), {"", 800}},
        {"code 400", Reply(QJsonObject{{"code", 400}}), {"", 800}},
        {"dropped", kDropped, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandinScope scope(Script(kQrResultPath, Replies(c.reply)));
        ASSERT_TRUE(scope.Started());
        test::ReplyRecorder replies;
        emit Bus()->SnReqCorvaneQueryQRResultByNet("temp", "key");
        if (c.emitted.isEmpty()) {
            // The request must have reached the server first; otherwise the silence checked below
            // would prove nothing. The 500 ms then leave time for a late signal.
            ASSERT_TRUE(test::WaitUntil([&scope] { return !scope.standin().Requests().isEmpty(); }));
            test::WaitUntil([] { return false; }, 500);
            EXPECT_EQ(replies.Total(), 0);
        } else {
            ASSERT_TRUE(test::WaitUntil([&replies] { return replies.Total() > 0; }, 10000));
            EXPECT_EQ(replies.Of("QrResult").value(0), c.emitted);
        }
        // Checked after all rows, including the 803 one: a confirmed login that lacks its refresh
        // token must not store the access token alone.
        EXPECT_TRUE(Account()->corvane_access_token().isEmpty());
        EXPECT_TRUE(Account()->corvane_refresh_token().isEmpty());
    }
}

TEST_F(MusicLoginTest, WithoutAUsableKeyThePostStillGoesOutUnsigned) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    // Has to follow the scope, whose constructor sets this variable to the working key. The
    // scope's destructor unsets it, so later tests are not affected.
    qputenv("QUORVEL_OPENAPI_KEY_FILE", "/nonexistent/app.key");
    emit Bus()->SnReqCorvaneQueryQRResultByNet("temp", "key");
    ASSERT_TRUE(AwaitReplies(1));
    const QJsonObject post = scope.standin().RequestsTo(kQrResultPath).value(0);
    // A missing field would also read as an empty string, so its presence is checked separately
    // from its value.
    EXPECT_TRUE(post.value("form").toObject().contains("sign"));
    EXPECT_TRUE(post.value("form").toObject().value("sign").toString().isEmpty());
    EXPECT_FALSE(post.value("verified").toBool());
}

TEST_F(MusicLoginTest, AUniKeyWithFormCharactersStillVerifies) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    // The +, &, = and space would be misread in a form that is not escaped, and the newline needs
    // escaping in JSON as well.
    const QString key = QString::fromUtf8("k+1&a=b\nc d");
    emit Bus()->SnReqCorvaneQueryQRResultByNet("temp", key);
    ASSERT_TRUE(AwaitReplies(1));
    const QJsonObject post = scope.standin().RequestsTo(kQrResultPath).value(0);
    EXPECT_TRUE(post.value("verified").toBool());
    // After form decoding the key holds a backslash followed by n, the JSON escape, and not a real
    // line break.
    EXPECT_TRUE(post.value("form").toObject().value("bizContent").toString().contains("\"key\": \"k+1&a=b\\nc d\""));
}

}  // namespace
}  // namespace quorvel
