// The update offer's "立即更新" over the real download path, against a stand-in
// that answers the package request badly: whatever arrives, nothing is handed
// over, nothing is left under the package's name or beside it, and the notice
// says in words what failed.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "../core/support/core_test_support.h"
#include "../view/dialog/online_dialog_support.h"
#include "default_routes.h"
#include "network_test_support.h"
#include "util/data_paths.h"
#include "view/dialog/update_version_dialog.h"

namespace quorvel {
namespace {

using test::Script;
using test::StandinScope;

constexpr qint64 kPackageBytes = 300000;

TEST(UpdateDownloadTest, ABadPackageIsNeitherKeptNorHandedOver) {
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(standin::DownloadBody(kPackageBytes), QCryptographicHash::Md5).toHex());
    const struct {
        const char* name;
        QJsonArray replies;
        qint64 announced;
        const char* toast;
    } cases[] = {
        // Half the body with a length to match: whole as far as the transfer can tell.
        {"cut short", {QJsonObject{{"malformed", true}}}, kPackageBytes, "更新包校验失败，请稍后重试～"},
        {"larger than announced", {QJsonObject{}}, kPackageBytes / 2, "下载失败，请稍后重试"},
        {"a server error", {QJsonObject{{"status", 500}, {"body", "oops"}}}, kPackageBytes, "下载失败，请稍后重试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedDataRoot data;
        const test::DesktopRecorder desktop;
        const test::ScopedPath opener(true);
        StandinScope scope(Script("/files/", c.replies));
        ASSERT_TRUE(scope.Started());
        AppVersionInfo release;
        release.url = scope.standin().BaseUrl() + QStringLiteral("/files/Quorvel-1.2.6.zip?size=%1").arg(kPackageBytes);
        release.name = QStringLiteral("1.2.6");
        release.build_id = 44;
        release.size = c.announced;
        release.md5 = md5;
        QPointer<UpdateVersionDialog> dialog = new UpdateVersionDialog(release);
        dialog->show();
        auto* post = dialog->findChild<QPushButton*>(QStringLiteral("post_bt"));
        QTest::mouseClick(post, Qt::LeftButton);
        ASSERT_TRUE(dialog->IsDownloading());
        ASSERT_TRUE(test::WaitUntil([&] { return !desktop.toasts.isEmpty(); }, 15000));
        QTest::qWait(50);
        EXPECT_EQ(desktop.toasts, (QList<QPair<int, QString>>{{3, QString::fromUtf8(c.toast)}}));
        EXPECT_TRUE(desktop.starts.isEmpty());
        EXPECT_EQ(desktop.quits, 0);
        EXPECT_EQ(QDir(DataPaths::AppUpdateDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // Back where the person may try again.
        EXPECT_FALSE(dialog->IsDownloading());
        EXPECT_TRUE(post->isVisible());
        EXPECT_TRUE(post->isEnabled());
        delete dialog.data();
    }
}

}  // namespace
}  // namespace quorvel
