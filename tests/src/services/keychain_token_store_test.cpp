/*
 * Checks how secrets are kept when no credential service answers: KeychainTokenStore falls back to
 * memory, reports it once and writes no secret to disk or to the log. The first test drives the
 * store directly, the second goes through UserAccount, which passes the notice on as
 * SnTokenStoreUnavailable. Both redirect the home and config folders into a temporary root before
 * the store is built.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QSignalSpy>

#include "../core/support/core_test_support.h"
#include "models/account/keychain_token_store.h"
#include "models/account/user_account.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "services_test_support.h"

namespace quorvel {
namespace {

// Every file below the folder that holds the text.
QStringList FilesContaining(const QString& folder, const QByteArray& text) {
    QStringList found;
    // Without QDir::Hidden, dot files would be left out and a secret stored in one would go
    // unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (test::ReadAll(path).contains(text)) {
            found.append(path);
        }
    }
    return found;
}

TEST(KeychainTokenStoreTest, WithoutACredentialServiceSecretsStayInMemoryOnly) {
    test::ScopedDataRoot root;
    // Both variables point into the root, so that whatever is written to the user's folders lands
    // where the search at the end looks.
    qputenv("XDG_CONFIG_HOME", (root.Path() + QStringLiteral("/config")).toUtf8());
    qputenv("HOME", root.Path().toUtf8());
    test::MessageCapture capture;
    const QByteArray secret = "refresh-secret-for-the-keychain-test";

    KeychainTokenStore store(QStringLiteral("Quorvel3-test"), 3000);
    int told = 0;
    // Set before the first access, because the fallback is found out, and reported, during that
    // call.
    store.SetUnavailableHandler([&told] { ++told; });
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(store.Write(QStringLiteral("account_1/account_corvane_refresh_token"), QString::fromLatin1(secret)));
    EXPECT_TRUE(store.IsInMemory());
    // A service that does not answer must not block the caller for long: the first write has to
    // return within 10 seconds.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(store.Read(QStringLiteral("account_1/account_corvane_refresh_token")), QString::fromLatin1(secret));
    // Writing an empty value erases the entry, and in memory this has to work as well.
    EXPECT_TRUE(store.Write(QStringLiteral("account_1/account_corvane_refresh_token"), QString()));
    EXPECT_TRUE(store.Read(QStringLiteral("account_1/account_corvane_refresh_token")).isEmpty());

    // One warning and one word to the user, without the secret; nothing on disk.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(test::MessageCapture::All().count(QStringLiteral("kept in memory")), 1);
    EXPECT_FALSE(test::MessageCapture::All().contains(QString::fromLatin1(secret)));
    EXPECT_TRUE(FilesContaining(root.Path(), secret).isEmpty());
}

// The account on the system's store: without one it says so once, however
// often it reads and writes.
TEST(KeychainTokenStoreTest, TheAccountSaysOnceThatTheStoreIsUnavailable) {
    test::ScopedDataRoot root;
    qputenv("XDG_CONFIG_HOME", (root.Path() + QStringLiteral("/config")).toUtf8());
    qputenv("HOME", root.Path().toUtf8());
    // The account keeps the token expiry in the settings, so the provider has to be on the bus
    // before tokens are loaded or saved.
    Singleton<ModelProvider>::Instance()->CreateLocalProvider();
    UserAccount account;
    QSignalSpy told(&account, &UserAccount::SnTokenStoreUnavailable);
    account.LoadStoredTokens();
    account.SaveLoginTokens(QStringLiteral("access"), QStringLiteral("refresh"));
    account.ClearLoginTokens();
    EXPECT_EQ(told.count(), 1);
    Singleton<ModelProvider>::Instance()->SlRelease();
}

}  // namespace
}  // namespace quorvel
