/*
 * Follows UserAccount through sign-in, restart, sign-out and the account reply. The music
 * service's tokens go to a TokenStore and their expiry to the settings, while the product's own
 * tokens, the profile, the chatters and the singers come from ParseUserInfoReply. Pictures are
 * requested over the ModelProvider bus, where FakeDownloads records them, and their arrival is
 * announced by HomeModuleService and SingerHandle. Those two and the registry are singletons
 * shared by all tests, so spies are created right before the step they watch.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "models/account/memory_token_store.h"
#include "models/account/user_account.h"
#include "models/service/home_module_service.h"
#include "models/singer/singer_handle.h"
#include "services_test_support.h"
#include "util/data_paths.h"
#include "works/singer/chatter.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

// Long, distinctive texts, so that finding one in the settings file or the log can only mean that
// the token leaked there.
const QString kAccess = QStringLiteral("corvane-access-secret-1234");
const QString kRefresh = QStringLiteral("corvane-refresh-secret-5678");

// Lets a test look into the store the account owns.
class SharedStore : public TokenStore {
public:
    // The account takes its store as a unique_ptr, so each account gets a wrapper of its own
    // around one shared MemoryTokenStore. The tokens thereby outlive a single account, which lets
    // a test play a restart by building a second one.
    explicit SharedStore(std::shared_ptr<MemoryTokenStore> store) : store_(std::move(store)) {}
    bool Write(const QString& key, const QString& value) override { return store_->Write(key, value); }
    QString Read(const QString& key) override { return store_->Read(key); }

private:
    std::shared_ptr<MemoryTokenStore> store_;
};

// The parsers take the raw reply text, so the object is turned into JSON text first.
QString Reply(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A complete reply that the tests then damage or vary. Each chatter is an object whose only key is
// the chatter's id; the empty object has no id and is skipped, and "c2" has no image, so the three
// entries give two chatters and one picture request.
QJsonObject AccountReply(const QString& avatar = QStringLiteral("https://img.example/u/me.jpg")) {
    return QJsonObject{
        {"access_token", "product-access-secret"},
        {"refresh_token", "product-refresh-secret"},
        {"user", QJsonObject{{"avatarImgUrl", avatar}, {"name", "Ann"}, {"unionId", "union-7"},
                             {"fenvarVipFlag", true}}},
        {"chatters", QJsonArray{QJsonObject{{"c1", QJsonObject{{"name", "Bo"}, {"image", "https://img.example/c/bo.png"}}}},
                                QJsonObject{},
                                QJsonObject{{"c2", QJsonObject{{"name", "Cy"}}}}}},
        {"singers", QJsonArray{QJsonObject{{"id", "ua-singer"}, {"font", "ua-font"}}}},
    };
}

class UserAccountTest : public ::testing::Test {
protected:
    UserAccountTest() : account_(std::make_unique<SharedStore>(store_)) {
        // A fixed clock makes the expiry predictable to the second.
        account_.SetClock([] { return QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0)); });
    }

    // The default "<absent>" tells a key that was never written from one that was set to an empty
    // text, which is what sign-out leaves behind.
    QString StoredSetting(const char* key) {
        return Singleton<ModelProvider>::Instance()->GetStringSetting(UserAccount::kSettingsGroup, key,
                                                                      QStringLiteral("<absent>"));
    }
    // Reads the file itself and not single keys, so a token written under any name would be found.
    QByteArray SettingsFileText() {
        return test::ReadAll(DataPaths::ConfigDir() + QStringLiteral("/setting.ini"));
    }
    // Store keys are the settings group and the key joined by a slash, the same names the settings
    // use.
    QString StoreValue(const char* key) {
        return store_->Read(QLatin1String(UserAccount::kSettingsGroup) + QLatin1Char('/') + QLatin1String(key));
    }

    // Members are built in this order: the provider has to be on the bus before the account uses
    // it, and store_ has to be filled before the constructor hands it to account_. Moving account_
    // above store_ would pass on a pointer that is not yet initialized.
    test::SettingsScope settings_;
    test::FakeDownloads downloads_;
    std::shared_ptr<MemoryTokenStore> store_ = std::make_shared<MemoryTokenStore>();
    UserAccount account_;
};

TEST_F(UserAccountTest, SavedTokensGoToTheStoreAndOnlyTheirExpiryToTheSettings) {
    test::MessageCapture capture;
    account_.SaveLoginTokens(kAccess, kRefresh);

    // Seven days less five seconds after the clock's 2024-03-01 12:00:00.
    EXPECT_EQ(StoredSetting(UserAccount::kExpireDateKey), QStringLiteral("2024-03-08 11:59:55"));
    EXPECT_EQ(account_.refresh_token_expire_date(), QDateTime(QDate(2024, 3, 8), QTime(11, 59, 55)));
    EXPECT_EQ(StoreValue(UserAccount::kAccessTokenKey), kAccess);
    EXPECT_EQ(StoreValue(UserAccount::kRefreshTokenKey), kRefresh);
    EXPECT_EQ(account_.corvane_access_token(), kAccess);
    EXPECT_EQ(account_.corvane_refresh_token(), kRefresh);

    const QByteArray ini = SettingsFileText();
    // Finding the expiry shows that the file has really been written; without that, the two checks
    // below would also pass on a missing file.
    EXPECT_TRUE(ini.contains("2024-03-08 11:59:55"));
    EXPECT_FALSE(ini.contains(kAccess.toUtf8()));
    EXPECT_FALSE(ini.contains(kRefresh.toUtf8()));
    EXPECT_FALSE(test::MessageCapture::All().contains(kAccess));
    EXPECT_FALSE(test::MessageCapture::All().contains(kRefresh));
    EXPECT_TRUE(test::MessageCapture::All().contains(QStringLiteral("login refresh token success, access: ")));
    // The log does mention the tokens, but masked: the prefix and the asterisks are there, the
    // full texts are not.
    EXPECT_TRUE(test::MessageCapture::All().contains(QStringLiteral("***")));
}

TEST_F(UserAccountTest, AnEmptyTokenSavesAndLogsNothing) {
    test::MessageCapture capture;
    // Tokens are saved as a pair or not at all. Each call lacks one half, and neither may leave a
    // token, an expiry or a log line behind.
    account_.SaveLoginTokens(kAccess, QString());
    account_.SaveLoginTokens(QString(), kRefresh);
    EXPECT_TRUE(test::MessageCapture::Lines().isEmpty());
    EXPECT_EQ(StoredSetting(UserAccount::kExpireDateKey), QStringLiteral("<absent>"));
    EXPECT_TRUE(StoreValue(UserAccount::kAccessTokenKey).isEmpty());
    EXPECT_TRUE(account_.corvane_access_token().isEmpty());
}

TEST_F(UserAccountTest, StoredTokensComeBackAtTheNextStartUntilSignOut) {
    // The fixture's clock would store an expiry in March 2024, which is past for next_run, as that
    // account gets no clock of its own.
    account_.SetClock([] { return QDateTime::currentDateTime(); });
    account_.SaveLoginTokens(kAccess, kRefresh);

    UserAccount next_run(std::make_unique<SharedStore>(store_));
    next_run.LoadStoredTokens();
    EXPECT_EQ(next_run.corvane_access_token(), kAccess);
    EXPECT_EQ(next_run.corvane_refresh_token(), kRefresh);
    EXPECT_TRUE(next_run.IsAccessTokenValid());

    next_run.set_access_token(QStringLiteral("product"));
    next_run.set_name(QStringLiteral("Ann"));
    // Set so that the checks below can tell whether sign-out resets the product token, the name
    // and the refresh flag along with the stored tokens.
    next_run.set_is_refreshing(true);
    test::MessageCapture capture;
    next_run.ClearLoginTokens();
    EXPECT_FALSE(next_run.IsAccessTokenValid());
    // The expiry held in memory still lies ahead after sign-out, so the access token is invalid
    // because it is gone, not because of the date.
    EXPECT_TRUE(next_run.refresh_token_expire_date() > QDateTime::currentDateTime());
    EXPECT_FALSE(next_run.is_refreshing());
    EXPECT_TRUE(next_run.access_token().isEmpty());
    EXPECT_TRUE(next_run.name().isEmpty());
    EXPECT_TRUE(StoreValue(UserAccount::kAccessTokenKey).isEmpty());
    EXPECT_TRUE(StoreValue(UserAccount::kRefreshTokenKey).isEmpty());
    // Sign-out overwrites the expiry with an empty text and does not remove the key, otherwise
    // "<absent>" would come back.
    EXPECT_EQ(StoredSetting(UserAccount::kExpireDateKey), QString());
    EXPECT_TRUE(test::MessageCapture::All().contains(QStringLiteral("<empty>")));

    // A further start on the same store proves that the sign-out lasts and was not limited to the
    // account object.
    UserAccount after_sign_out(std::make_unique<SharedStore>(store_));
    after_sign_out.LoadStoredTokens();
    EXPECT_FALSE(after_sign_out.IsAccessTokenValid());
}

TEST_F(UserAccountTest, TokensAnOlderVersionLeftInTheSettingsMoveIntoTheStore) {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    // Puts both tokens into the settings as plain text, where LoadStoredTokens has to pick them
    // up, write them to the store and then delete them from the file.
    bus->SetSetting(UserAccount::kSettingsGroup, UserAccount::kAccessTokenKey, kAccess);
    bus->SetSetting(UserAccount::kSettingsGroup, UserAccount::kRefreshTokenKey, kRefresh);
    account_.LoadStoredTokens();
    EXPECT_EQ(account_.corvane_refresh_token(), kRefresh);
    EXPECT_EQ(StoreValue(UserAccount::kRefreshTokenKey), kRefresh);
    EXPECT_FALSE(SettingsFileText().contains(kRefresh.toUtf8()));
    EXPECT_FALSE(SettingsFileText().contains(kAccess.toUtf8()));
}

TEST_F(UserAccountTest, MusicServiceLoginReplyNeedsBothTokens) {
    // The first reply lacks the refresh token and the second is no JSON at all; neither may store
    // the half it has.
    account_.ParseCorvaneLoginReply(Reply({{"data", QJsonObject{{"accessToken", kAccess}}}}));
    account_.ParseCorvaneLoginReply(QStringLiteral("not json"));
    EXPECT_TRUE(account_.corvane_access_token().isEmpty());
    account_.ParseCorvaneLoginReply(Reply({{"data", QJsonObject{{"accessToken", kAccess}, {"refreshToken", kRefresh}}}}));
    EXPECT_EQ(account_.corvane_refresh_token(), kRefresh);
}

TEST_F(UserAccountTest, IncompleteAccountRepliesChangeNothing) {
    QJsonObject no_singers = AccountReply();
    no_singers.remove("singers");
    QJsonObject empty_token = AccountReply();
    empty_token["refresh_token"] = "";
    // The reply is checked as a whole before anything is taken over. Both variants still carry a
    // valid name, chatters and avatar, so applying fields one by one would show up in the checks
    // below.
    for (const QJsonObject& reply : {no_singers, empty_token}) {
        EXPECT_FALSE(account_.ParseUserInfoReply(Reply(reply)));
    }
    EXPECT_FALSE(account_.ParseUserInfoReply(QStringLiteral("{broken")));
    EXPECT_TRUE(account_.access_token().isEmpty());
    EXPECT_TRUE(account_.name().isEmpty());
    EXPECT_TRUE(account_.chatters().isEmpty());
    EXPECT_TRUE(downloads_.requests.isEmpty());
}

TEST_F(UserAccountTest, AccountReplyTakesOverProfileChattersSingersAndAsksForTheAvatar) {
    QSignalSpy avatar_ready(Singleton<HomeModuleService>::Instance(),
                            &HomeModuleService::SnUserCorvaneAvatarImgUpdateByHomeService);
    test::MessageCapture capture;
    ASSERT_TRUE(account_.ParseUserInfoReply(Reply(AccountReply())));

    EXPECT_EQ(account_.access_token(), QStringLiteral("product-access-secret"));
    EXPECT_EQ(account_.refresh_token(), QStringLiteral("product-refresh-secret"));
    EXPECT_EQ(account_.name(), QStringLiteral("Ann"));
    EXPECT_EQ(account_.union_id(), QStringLiteral("union-7"));
    EXPECT_TRUE(account_.fenvar_vip_flag());
    ASSERT_EQ(account_.chatters().size(), 2);
    EXPECT_EQ(account_.FindChatter(QStringLiteral("c2"))->name(), QStringLiteral("Cy"));
    EXPECT_TRUE(account_.FindChatter(QStringLiteral("c2"))->image().isEmpty());
    // The singers of the reply are handed on to the registry, in the same form that SingerHandle
    // loads.
    EXPECT_TRUE(Singleton<SingerRegistry>::Instance()->Contains(QStringLiteral("ua-singer")));
    EXPECT_FALSE(test::MessageCapture::All().contains(QStringLiteral("product-access-secret")));
    EXPECT_FALSE(test::MessageCapture::All().contains(QStringLiteral("product-refresh-secret")));

    // The chatters are handled before the user's avatar, and "c2" has no image, which leaves "c1"
    // first and the avatar second. hash_id carries the chatter's id or the union id, by which the
    // reply is matched later.
    ASSERT_EQ(downloads_.requests.size(), 2);
    EXPECT_EQ(downloads_.requests[0].type, NetworkProvider::kDownloadUnused);  // chatter avatar
    EXPECT_EQ(downloads_.requests[0].hash_id, QStringLiteral("c1"));
    EXPECT_EQ(downloads_.requests[0].path, UserAccount::LocalImagePath("https://img.example/c/bo.png"));
    EXPECT_EQ(downloads_.requests[1].type, NetworkProvider::kDownloadUserAvatar);
    EXPECT_EQ(downloads_.requests[1].hash_id, QStringLiteral("union-7"));
    EXPECT_EQ(downloads_.requests[1].path, UserAccount::LocalImagePath("https://img.example/u/me.jpg"));
    // Nothing is announced yet, and the path stays on the built-in picture until the file has
    // arrived.
    EXPECT_EQ(avatar_ready.count(), 0);
    EXPECT_EQ(account_.GetAvatarImagePath(), QStringLiteral(":/img/home/login_default"));

    // The pictures arrive.
    QSignalSpy chatter_ready(Singleton<SingerHandle>::Instance(), &SingerHandle::SnPreparedChatterAvatarSuccess);
    // Succeed writes the file before it emits the reply, so the picture is on disk when the
    // receivers look for it.
    for (const auto& request : downloads_.requests) {
        test::FakeDownloads::Succeed(request, "picture");
    }
    EXPECT_EQ(avatar_ready.count(), 1);
    ASSERT_EQ(chatter_ready.count(), 1);
    EXPECT_EQ(chatter_ready.first().first().toString(), QStringLiteral("c1"));
    EXPECT_EQ(account_.GetAvatarImagePath(), UserAccount::LocalImagePath("https://img.example/u/me.jpg"));

    // A second reply appends its chatters again and finds the pictures on disk.
    downloads_.requests.clear();
    ASSERT_TRUE(account_.ParseUserInfoReply(Reply(AccountReply())));
    // Chatters are appended without a check for known ids: two plus two make four. FindChatter
    // returns the earliest match, so pointers from the first reply stay the ones in use.
    EXPECT_EQ(account_.chatters().size(), 4);
    EXPECT_EQ(account_.FindChatter(QStringLiteral("c1")), account_.chatters().first());
    EXPECT_TRUE(downloads_.requests.isEmpty());
    // A picture already on disk is announced right away, without a request, so listeners hear of
    // it in both cases.
    EXPECT_EQ(avatar_ready.count(), 2);
    EXPECT_GE(chatter_ready.count(), 2);

    // Without "chatters" the list stays as it is.
    QJsonObject no_chatters = AccountReply();
    // A missing "chatters" does not reject the reply, unlike a missing "singers".
    no_chatters.remove("chatters");
    ASSERT_TRUE(account_.ParseUserInfoReply(Reply(no_chatters)));
    EXPECT_EQ(account_.chatters().size(), 4);
}

TEST_F(UserAccountTest, DefaultAvatarsAndUnsafeAddressesShowTheBuiltInPicture) {
    const QString tail = UserAccount::DefaultAvatarTails().first();
    // The file is put in place first, so the built-in picture is shown because the address ends in
    // a default tail and not because the download is missing.
    ASSERT_TRUE(test::WriteFile(UserAccount::LocalImagePath(QStringLiteral("https://img.example/") + tail),
                                "default picture"));
    ASSERT_TRUE(account_.ParseUserInfoReply(Reply(AccountReply(QStringLiteral("https://img.example/") + tail))));
    EXPECT_EQ(account_.GetAvatarImagePath(), QStringLiteral(":/img/home/login_default"));

    downloads_.requests.clear();
    // The last part of this address is "..", which would point to a folder and not to a file, so
    // no avatar may be requested for it.
    ASSERT_TRUE(account_.ParseUserInfoReply(Reply(AccountReply(QStringLiteral("https://img.example/u/..")))));
    // The same reply can still ask for the chatter's picture, so the loop checks the types and
    // does not expect an empty list.
    for (const auto& request : downloads_.requests) {
        EXPECT_NE(request.type, NetworkProvider::kDownloadUserAvatar);
    }
    EXPECT_EQ(account_.GetAvatarImagePath(), QStringLiteral(":/img/home/login_default"));
}

TEST_F(UserAccountTest, OnlyTheCurrentAvatarsReplyAnnouncesIt) {
    ASSERT_TRUE(account_.ParseUserInfoReply(Reply(AccountReply())));
    QSignalSpy avatar_ready(Singleton<HomeModuleService>::Instance(),
                            &HomeModuleService::SnUserCorvaneAvatarImgUpdateByHomeService);
    // Each of the first two replies differs from the expected one in a single point, first the
    // address and then the type. The union id matches in both, so it alone must not be enough. An
    // older picture that arrives late is thereby ignored.
    emit Singleton<ModelProvider>::Instance()->SnRepDownloadSuccessByNet(
        QStringLiteral("https://img.example/u/old.jpg"), "f", NetworkProvider::kDownloadUserAvatar, "union-7");
    emit Singleton<ModelProvider>::Instance()->SnRepDownloadSuccessByNet(
        QStringLiteral("https://img.example/u/me.jpg"), "f", NetworkProvider::kDownloadSingerAvatar, "union-7");
    EXPECT_EQ(avatar_ready.count(), 0);
    // Address and type both match now. The path "f" is not compared, so the announcement rests on
    // the request's address.
    emit Singleton<ModelProvider>::Instance()->SnRepDownloadSuccessByNet(
        QStringLiteral("https://img.example/u/me.jpg"), "f", NetworkProvider::kDownloadUserAvatar, "union-7");
    EXPECT_EQ(avatar_ready.count(), 1);
}

}  // namespace
}  // namespace quorvel
