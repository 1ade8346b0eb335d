#include <gtest/gtest.h>

#include <QDir>

#include <csignal>
#include <signal.h>
#include <optional>

#include "../support/core_test_support.h"
#include "editor_process.h"
#include "models/provider/model_provider.h"
#include "models/works/user_work_center.h"
#include "platform/crash_records.h"
#include "platform/linux_platform_integration.h"
#include "util/data_paths.h"
#include "util/singleton.h"
#include "works/bean/work.h"
#include "works/project/project_file_manager.h"

namespace quorvel {
namespace {

// Set for the death test's child, which runs this test again from the start and
// must keep the parent's data root.
constexpr char kChildVariable[] = "QUORVEL_RECOVERY_CHILD";
constexpr int kEditedLoopEnd = 12345;

int LoopEndOf(const QString& path) {
    WorksParseError error(WorksParseError::kNoError);
    const std::shared_ptr<Work> work = ProjectFileManager::Load(path, &error);
    return work == nullptr ? -1 : work->loop_end();
}

// What the editor does up to a crash: the work centre follows its current work in
// the crash record, the editor opens on a new work, which is edited and backed up.
void EditBackUpAndCrash() {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    bus->CreateLocalProvider();
    // The user said not to be asked about uploading dumps: only the restore question comes.
    bus->SetSetting("crash_with_log", "cl_is_nr_show_upload_crash_tips", true);
    LinuxPlatformIntegration platform;
    platform.InstallCrashHandler(DataPaths::SubDir(QStringLiteral("win")));
    UserWorkCenter* works = Singleton<UserWorkCenter>::Instance();
    FollowCurrentWorkForCrashes(*works, platform);
    works->set_auto_backup_interval(1);
    works->SetEditorOpen(true);
    works->OpenWork(WorkOpenType::New, -1, QString());
    if (!test::WaitUntil([works] { return works->CurrentWork() != nullptr; })) {
        std::exit(1);
    }
    const int id = works->current_work_id();
    works->CurrentWork()->set_loop_end(kEditedLoopEnd);
    if (!test::WaitUntil([works, id] { return LoopEndOf(works->GetAutoBackupPath(id)) == kEditedLoopEnd; })) {
        std::exit(2);
    }
    std::raise(SIGSEGV);
}

// The crash of an edited work, then the next start of the real editor: it asks to
// restore, and the restore brings the edit back.
TEST(CrashRecoveryTest, AfterASegfaultTheNextStartOffersTheEditedBackup) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::optional<test::ScopedDataRoot> root;
    if (!qEnvironmentVariableIsSet(kChildVariable)) {
        root.emplace();
        qputenv(kChildVariable, "1");
    }
    EXPECT_EXIT(EditBackUpAndCrash(), ::testing::KilledBySignal(SIGSEGV), "");
    qunsetenv(kChildVariable);

    // The child's record names its work, whose backup holds the edit.
    LinuxPlatformIntegration platform;
    const QString dumps = DataPaths::SubDir(QStringLiteral("win"));
    QFile pending(dumps + QStringLiteral("/pending_crash"));
    ASSERT_TRUE(pending.open(QIODevice::ReadOnly));
    const int id = pending.readAll().split('\n').value(1).toInt();
    pending.close();
    ASSERT_GT(id, 0);
    const QString backup = DataPaths::AutoBackupDir() + QStringLiteral("/%1.qvp3").arg(id);
    ASSERT_EQ(LoopEndOf(backup), kEditedLoopEnd);

    test::EditorProcess editor(*root, {});
    ASSERT_TRUE(editor.WaitForText("OpSelDialog\n", 30000)) << editor.Output().constData();
    // The editor keeps its own current work (the new one start-up opens) in the
    // record too: a crash now names it.
    ::kill(static_cast<pid_t>(editor.Process().processId()), SIGSEGV);
    ASSERT_TRUE(editor.Process().waitForFinished(10000));
    ASSERT_TRUE(pending.open(QIODevice::ReadOnly));
    const int editor_work = pending.readAll().split('\n').value(1).toInt();
    pending.close();
    EXPECT_GT(editor_work, 0);
    EXPECT_NE(editor_work, id);

    // Restoring it (what the question's confirm button asks for).
    Singleton<ModelProvider>::Instance()->CreateLocalProvider();
    UserWorkCenter* works = Singleton<UserWorkCenter>::Instance();
    works->OpenWork(WorkOpenType::Restore, id, QString());
    ASSERT_TRUE(test::WaitUntil([works, id] { return works->current_work_id() == id; }));
    EXPECT_EQ(works->CurrentWork()->loop_end(), kEditedLoopEnd);
    works->WaitForTasks();
    emit Singleton<ModelProvider>::Instance()->SnRelease();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace quorvel
