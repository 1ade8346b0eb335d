#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include "../support/core_test_support.h"
#include "models/provider/model_provider.h"
#include "platform/crash_records.h"
#include "platform/linux_platform_integration.h"
#include "platform/recording_platform_integration.h"
#include "util/singleton.h"

namespace quorvel {
namespace {

using test::ReadAll;

TEST(LinuxPlatformTest, AssociationWritesMimeTypeAndDesktopEntry) {
    test::ScopedDataRoot root;
    LinuxPlatformIntegration platform;
    ASSERT_TRUE(platform.RegisterFileAssociation(QStringLiteral("/opt/my \"apps\"/quorvel"),
                                                 QStringLiteral("/opt/my apps/qvp_win.ico")));
    const QByteArray mime = ReadAll(root.Path() + QStringLiteral("/share/mime/packages/QuorvelFile.xml"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.qvp3\"/>"));
    EXPECT_TRUE(mime.contains("application/x-quorvel-project"));
    const QByteArray desktop = ReadAll(root.Path() + QStringLiteral("/share/applications/QuorvelFile.desktop"));
    EXPECT_TRUE(desktop.contains("Exec=\"/opt/my \\\"apps\\\"/quorvel\" %f\n")) << desktop.constData();
    EXPECT_TRUE(desktop.contains("MimeType=application/x-quorvel-project;\n"));
}

TEST(LinuxPlatformTest, CrashWritesDumpAndNextStartRecordsIt) {
    QTemporaryDir dumps;
    EXPECT_EXIT(
        {
            LinuxPlatformIntegration platform;
            platform.InstallCrashHandler(dumps.path());
            platform.SetCurrentWorkId(42);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    QStringList dumps_written = QDir(dumps.path()).entryList({QStringLiteral("*.dmp")});
    ASSERT_EQ(dumps_written.size(), 1);

    test::ScopedDataRoot root;
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    bus->CreateLocalProvider();
    LinuxPlatformIntegration platform;
    RecordPreviousCrash(platform, dumps.path());
    EXPECT_EQ(bus->GetStringSetting("crash_with_log", "cl_latest_crash_dump_id", QString()) + QStringLiteral(".dmp"),
              dumps_written.first());
    EXPECT_EQ(bus->GetIntSetting("crash_with_log", "cl_latest_crash_work_id", 0), 42);
    // Taken once.
    EXPECT_FALSE(platform.TakePreviousCrash(dumps.path()).has_value());
    emit bus->SnRelease();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(LinuxPlatformTest, CrashWithoutWorkRecordsMinusOne) {
    QTemporaryDir dumps;
    EXPECT_EXIT(
        {
            LinuxPlatformIntegration platform;
            platform.InstallCrashHandler(dumps.path());
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    LinuxPlatformIntegration platform;
    const auto crash = platform.TakePreviousCrash(dumps.path());
    ASSERT_TRUE(crash.has_value());
    EXPECT_EQ(crash->work_id, -1);
    EXPECT_FALSE(crash->dump_id.isEmpty());
}

}  // namespace
}  // namespace quorvel
