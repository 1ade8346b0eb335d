#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRegularExpression>

#include "../core/support/core_test_support.h"
#include "default_routes.h"
#include "models/account/user_account.h"
#include "models/network/network_provider.h"
#include "models/provider/model_provider.h"
#include "models/provider/provider_type.h"
#include "network_test_support.h"
#include "util/singleton.h"

namespace quorvel {
namespace {

using test::Script;
using test::StandinScope;

const QString kOldAccess = QStringLiteral("old-corvane-access-token-aa11");
const QString kOldRefresh = QStringLiteral("old-corvane-refresh-token-bb22");

using test::Account;

QStringList Paths(const QList<QJsonObject>& requests) {
    QStringList paths;
    for (const QJsonObject& request : requests) {
        paths.append(request.value("path").toString());
    }
    return paths;
}

class ProductLoginTest : public ::testing::Test {
protected:
    ProductLoginTest() {
        Account()->ClearLoginTokens();
        Account()->SaveLoginTokens(kOldAccess, kOldRefresh);
    }
    ~ProductLoginTest() override { Account()->ClearLoginTokens(); }

    // The login's own end: the pictures of the account's reply start their
    // downloads (replies of their own) before it is reported.
    bool AwaitLoginEnd(int timeout_ms = 10000) {
        return test::WaitUntil(
            [this] { return !replies_.Of("RefreshSuccess").isEmpty() || !replies_.Of("RefreshFail").isEmpty(); },
            timeout_ms);
    }
    static bool AwaitRequest(StandinScope& scope, const QString& prefix) {
        return test::WaitUntil([&scope, &prefix] { return !scope.standin().RequestsTo(prefix).isEmpty(); }, 10000);
    }

    test::ReplyRecorder replies_;
};

TEST_F(ProductLoginTest, AValidCompleteAccountNeedsNoRequest) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    Account()->set_access_token("a");
    Account()->set_refresh_token("r");
    Account()->set_union_id("u");
    emit Bus()->SnReqRefreshUserInfoWithCorvaneTokenByNet(false, true);
    // The account's singers' pictures are fetched too; their replies may come first.
    ASSERT_TRUE(test::WaitUntil([this] { return !replies_.Of("RefreshSuccess").isEmpty(); }, 10000));
    EXPECT_EQ(replies_.Of("RefreshSuccess"), QList<QVariantList>{{true}});
    test::WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(scope.standin().Requests().isEmpty());
}

TEST_F(ProductLoginTest, AUserRequestLogsInAtOnceAndReportsAScanLogin) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    test::LogWatch log;
    emit Bus()->SnReqRefreshUserInfoWithCorvaneTokenByNet(false, true);
    // The account's singers' pictures are fetched too; their replies may come first.
    ASSERT_TRUE(test::WaitUntil([this] { return !replies_.Of("RefreshSuccess").isEmpty(); }, 10000));
    EXPECT_EQ(replies_.Of("RefreshSuccess"), QList<QVariantList>{{true}});
    EXPECT_EQ(Account()->access_token(), standin::kProductAccessToken);
    EXPECT_EQ(Account()->refresh_token(), standin::kProductRefreshToken);
    EXPECT_FALSE(Account()->is_refreshing());
    ASSERT_TRUE(AwaitRequest(scope, "/api/v1/quorvel/bilog"));

    QList<QJsonObject> requests = scope.standin().Requests();
    requests.removeIf([](const QJsonObject& request) { return request.value("path").toString().startsWith("/singer-files/"); });
    ASSERT_EQ(Paths(requests), QStringList({"/union/login/" + kOldAccess, "/api/v1/quorvel/bilog"}));
    const QJsonObject& login = requests[0];
    EXPECT_EQ(standin::RecordedHeader(login, "PartnerId"), "123");
    EXPECT_EQ(standin::RecordedHeader(login, "application-version-code"), "43");
    EXPECT_EQ(standin::RecordedHeader(login, "application-version-name"), "1.2.5");
    EXPECT_EQ(standin::RecordedHeader(login, "authorization"), "Bearer ");
    const QString trace = standin::RecordedHeader(login, "TraceId");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(trace)
                    .hasMatch())
        << qPrintable(trace);

    const QJsonObject& report = requests[1];
    EXPECT_EQ(standin::RecordedHeader(report, "TraceId"), trace);
    EXPECT_EQ(standin::RecordedHeader(report, "authorization"),
              QStringLiteral("Bearer ") + standin::kProductRefreshToken);
    const QJsonObject body = QJsonDocument::fromJson(report.value("body").toString().toUtf8()).object();
    EXPECT_EQ(body.value("userId").toString(), standin::kUnionId);
    EXPECT_EQ(body.value("userIdType").toString(), "UnionId");
    ASSERT_TRUE(body.value("bilog").isString());
    const QJsonObject event = QJsonDocument::fromJson(body.value("bilog").toString().toUtf8()).object();
    EXPECT_EQ(event.keys(), QStringList({"action", "appVersion", "appVersionCode", "arch", "loginType", "osVersion",
                                         "platform", "timestamp", "traceId"}));
    EXPECT_EQ(event.value("action").toString(), "login");
    EXPECT_EQ(event.value("loginType").toString(), "scan");
    EXPECT_TRUE(event.value("appVersionCode").isDouble());
    EXPECT_EQ(event.value("appVersionCode").toInt(), 43);
    EXPECT_EQ(event.value("traceId").toString(), trace);
    EXPECT_NEAR(event.value("timestamp").toDouble(), static_cast<double>(QDateTime::currentSecsSinceEpoch()), 30);

    test::WaitUntil([&log] { return log.Text().contains("bilog → SUCCESS"); });
    const QString text = log.Text();
    EXPECT_TRUE(text.contains("/union/login/*** → START")) << qPrintable(text);
    EXPECT_TRUE(text.contains("/union/login/*** → SUCCESS: <redacted len="));
    EXPECT_TRUE(text.contains(QRegularExpression("bilog → START headers: .*authorization: \\*\\*\\* \\| .*body: ")));
    for (const QString& secret : {QString(standin::kProductAccessToken), QString(standin::kProductRefreshToken),
                                  kOldAccess, kOldRefresh}) {
        EXPECT_FALSE(text.contains(secret)) << qPrintable(secret);
    }
}

TEST_F(ProductLoginTest, AnAutomaticRefreshRenewsTheMusicTokensFirstAndReportsAnAutoLogin) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    test::LogWatch log;
    emit Bus()->SnReqRefreshUserInfoWithCorvaneTokenByNet(true, false);
    ASSERT_TRUE(AwaitLoginEnd());
    EXPECT_EQ(replies_.Of("RefreshSuccess"), QList<QVariantList>{{false}});
    ASSERT_TRUE(AwaitRequest(scope, "/api/v1/quorvel/bilog"));
    QList<QJsonObject> requests = scope.standin().Requests();
    requests.removeIf([](const QJsonObject& request) { return request.value("path").toString().startsWith("/singer-files/"); });
    EXPECT_EQ(Paths(requests), QStringList({"/union/refresh/" + kOldRefresh,
                                            QStringLiteral("/union/login/") + standin::kCorvaneAccessToken,
                                            "/api/v1/quorvel/bilog"}));
    EXPECT_EQ(standin::RecordedHeader(requests[0], "TraceId"), standin::RecordedHeader(requests[1], "TraceId"));
    const QJsonObject body = QJsonDocument::fromJson(requests[2].value("body").toString().toUtf8()).object();
    EXPECT_EQ(QJsonDocument::fromJson(body.value("bilog").toString().toUtf8()).object().value("loginType"), "auto");
    EXPECT_EQ(Account()->corvane_refresh_token(), standin::kCorvaneRefreshToken);
    EXPECT_TRUE(log.Text().contains("/union/refresh/*** → SUCCESS: <redacted len="));
    EXPECT_FALSE(log.Text().contains(standin::kCorvaneAccessToken));
}

TEST_F(ProductLoginTest, ARefreshPastItsDeadlineFallsBackToLoginWithTheOldToken) {
    StandinScope scope(Script("/union/refresh/", {QJsonObject{{"delay_ms", 6500}}}));
    ASSERT_TRUE(scope.Started());
    test::LogWatch log;
    emit Bus()->SnReqRefreshUserInfoWithCorvaneTokenByNet(false, false);
    ASSERT_TRUE(AwaitLoginEnd(15000));
    EXPECT_EQ(replies_.Of("RefreshSuccess"), QList<QVariantList>{{false}});
    EXPECT_TRUE(log.Text().contains("[NET] GET " + scope.standin().BaseUrl() +
                                    "/union/refresh/*** → FAILED, fallback to login"))
        << qPrintable(log.Text());
    EXPECT_EQ(scope.standin().RequestsTo("/union/login/").value(0).value("path").toString(),
              "/union/login/" + kOldAccess);
}

TEST_F(ProductLoginTest, FailedLoginsClearTheAccount) {
    const struct {
        const char* name;
        QJsonObject login_reply;
        QStringList order;
        QString text;
    } cases[] = {
        {"403", QJsonObject{{"status", 403}, {"body", "blocked"}}, {"RefreshFail", "BlackList"}, ""},
        {"500", QJsonObject{{"status", 500}, {"body", "down"}}, {"RefreshFail"},
         QString::fromUtf8("登录失败，请重新登录～")},
        {"no singers",
         QJsonObject{{"body", QJsonObject{{"access_token", "a"}, {"refresh_token", "r"}, {"user", QJsonObject{}}}}},
         {"RefreshFail"}, QString::fromUtf8("数据解析错误， 请稍后重试~")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Account()->SaveLoginTokens(kOldAccess, kOldRefresh);
        StandinScope scope(Script("/union/login/", {c.login_reply}));
        ASSERT_TRUE(scope.Started());
        test::ReplyRecorder replies;
        emit Bus()->SnReqRefreshUserInfoWithCorvaneTokenByNet(false, true);
        ASSERT_TRUE(test::WaitUntil([&replies, &c] { return replies.Total() >= c.order.size(); }, 10000));
        test::WaitUntil([] { return false; }, 100);
        EXPECT_EQ(replies.Order(), c.order);
        EXPECT_EQ(replies.Of("RefreshFail").value(0), QVariantList({true, c.text}));
        EXPECT_TRUE(Account()->access_token().isEmpty());
        EXPECT_TRUE(Account()->refresh_token().isEmpty());
        EXPECT_TRUE(Account()->corvane_access_token().isEmpty());
        EXPECT_TRUE(Account()->corvane_refresh_token().isEmpty());
        EXPECT_FALSE(Account()->is_refreshing());
        EXPECT_TRUE(scope.standin().RequestsTo("/api/v1/quorvel/bilog").isEmpty());
    }
}

TEST_F(ProductLoginTest, AnExpiredMusicLoginFailsWithoutARequest) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    Account()->set_refresh_token_expire_date(QDateTime::currentDateTime().addSecs(-1));
    emit Bus()->SnReqRefreshUserInfoWithCorvaneTokenByNet(true, true);
    ASSERT_TRUE(AwaitLoginEnd());
    EXPECT_EQ(replies_.Of("RefreshFail").value(0), QVariantList({true, QString::fromUtf8("登录失败，请稍后重试～")}));
    // The reply goes out first, then the login is cleared.
    EXPECT_TRUE(test::WaitUntil([] { return Account()->corvane_refresh_token().isEmpty(); }));
    test::WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(scope.standin().Requests().isEmpty());
}

TEST_F(ProductLoginTest, TheProductTokenRefreshIsAuthorisedByTheBearerAlone) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    Account()->set_refresh_token("product-bearer");
    QObject* provider = Bus()->Provider(kNetworkProvider);
    ASSERT_NE(provider, nullptr);
    QMetaObject::invokeMethod(provider, "SlRefreshAFTokenByNet", Qt::QueuedConnection, Q_ARG(bool, false),
                              Q_ARG(bool, true));
    ASSERT_TRUE(AwaitLoginEnd());
    EXPECT_EQ(replies_.Of("RefreshSuccess"), QList<QVariantList>{{true}});
    QList<QJsonObject> requests = scope.standin().Requests();
    requests.removeIf([](const QJsonObject& request) { return request.value("path").toString().startsWith("/singer-files/"); });
    ASSERT_EQ(Paths(requests), QStringList{"/account/refresh"});
    EXPECT_EQ(standin::RecordedHeader(requests[0], "authorization"), "Bearer product-bearer");
}

TEST_F(ProductLoginTest, AChatLikeSendsNothingAndARequestInFlightAtReleaseAnswersNothing) {
    StandinScope scope(Script("/union/login/", {QJsonObject{{"delay_ms", 800}}}));
    ASSERT_TRUE(scope.Started());
    emit Bus()->SnReqChatLikeByNet(nullptr, true);
    emit Bus()->SnReqRefreshUserInfoWithCorvaneTokenByNet(false, true);
    ASSERT_TRUE(AwaitRequest(scope, "/union/login/"));
    test::RestartProviders();
    test::WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(replies_.Total(), 0);
    EXPECT_EQ(Paths(scope.standin().Requests()), QStringList{"/union/login/" + kOldAccess});
}

}  // namespace
}  // namespace quorvel
