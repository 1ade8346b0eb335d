/*
 * Starts a child program that keeps saving one work to the same path, kills it at a different
 * point of a save in each of five runs, and loads the file left behind. The child's printed lines
 * tell which version was last completed and which was under way, and the file's first mark tells
 * which one it holds. The file passes if it loads without error and holds either of the two. Runs
 * share the path, so each child starts on the file its predecessor left.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "../core/support/core_test_support.h"
#include "works/bean/work.h"
#include "works/project/project_file_manager.h"

namespace quorvel {
namespace {

// A file that gives no work, or a work without marks, yields an empty string, which matches no
// "v<n>".
QString MarkerOfFile(const QString& path, int* error_code) {
    WorksParseError error;
    const std::shared_ptr<Work> work = ProjectFileManager::Load(path, &error);
    *error_code = error.error_code;
    return work != nullptr && work->mark_count() > 0 ? work->GetMark(0)->text() : QString();
}

// The last "saving"/"saved" line numbers the child has printed so far.
struct ChildProgress {
    int saving = 0;
    int saved = 0;
    qint64 save_ms = 0;
};

void ReadProgress(QProcess& child, ChildProgress& progress) {
    static const QRegularExpression saving(QStringLiteral("^saving (\\d+)$"));
    static const QRegularExpression saved(QStringLiteral("^saved (\\d+) (\\d+)$"));
    // Only whole lines are taken; a half-received one stays buffered for the next call.
    while (child.canReadLine()) {
        const QString line = QString::fromLatin1(child.readLine()).trimmed();
        if (const auto m = saving.match(line); m.hasMatch()) {
            progress.saving = m.captured(1).toInt();
        } else if (const auto m2 = saved.match(line); m2.hasMatch()) {
            progress.saved = m2.captured(1).toInt();
            progress.save_ms = m2.captured(2).toLongLong();
        }
    }
}

TEST(WorkSaveKillTest, AKillDuringASaveLeavesTheOldOrTheNewFileAndItOpens) {
    const QString child_program = qEnvironmentVariable("WORK_SAVE_CHILD");
    ASSERT_FALSE(child_program.isEmpty());
    test::ScopedDataRoot root;
    const QString path = root.Path() + QStringLiteral("/large.qvp3");
    {
        // Gives the first child an existing file to replace. Its mark is never an accepted result,
        // since v1 is saved before any kill.
        auto old_work = std::make_shared<Work>();
        old_work->AddTempo(0, 120.0f);
        old_work->AddBeat(0, 4, 4);
        old_work->AddTone(0, QStringLiteral("-"));
        old_work->AddMark(0, QStringLiteral("old"));
        ASSERT_TRUE(ProjectFileManager::Save(old_work, path));
    }

    constexpr int kRuns = 5;
    int killed_mid_save = 0;
    for (int run = 0; run < kRuns; ++run) {
        // If an ASSERT leaves the loop early, the destructor kills the child, which would
        // otherwise go on saving.
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(child_program, {path});
        ASSERT_TRUE(child.waitForStarted());
        ChildProgress progress;
        // One whole save tells how long a save takes; then kill a later one at
        // a different point of its run each time.
        ASSERT_TRUE(test::WaitUntil([&] {
            child.waitForReadyRead(10);
            ReadProgress(child, progress);
            return progress.saved >= 1 && progress.saving >= 2;
        }, 60000));
        // With a 60 ms save the five runs wait 10, 20, 30, 40 and 50 ms.
        const qint64 delay = progress.save_ms * (run + 1) / (kRuns + 1);
        QThread::msleep(static_cast<unsigned long>(delay));
        child.kill();  // SIGKILL
        ASSERT_TRUE(child.waitForFinished());
        // Picks up lines printed between the last read and the kill; without them the accepted
        // versions could be out of date.
        ReadProgress(child, progress);
        killed_mid_save += progress.saving > progress.saved;

        int error_code = -1;
        const QString marker = MarkerOfFile(path, &error_code);
        EXPECT_EQ(error_code, 0) << "run " << run;
        // The last completed version, or the one being written when it was killed.
        const QStringList acceptable = {QStringLiteral("v%1").arg(progress.saved),
                                        QStringLiteral("v%1").arg(progress.saving)};
        EXPECT_TRUE(acceptable.contains(marker)) << "run " << run << " found " << marker.toStdString();
    }
    // If every kill fell between two saves, the checks above would prove nothing about interrupted
    // ones.
    EXPECT_GT(killed_mid_save, 0);
}

}  // namespace
}  // namespace quorvel
