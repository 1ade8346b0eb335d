/*
 * Follows works between memory, project files, the list's rows and automatic backups. Real files
 * are written under the test's settings folder, and a marker text in each tells which content was
 * loaded or saved. A work's id ties these together: it names the open work, its backup timer and
 * its backup file, and the first save changes it from a temporary id to a row id. The restore
 * tests put a file where the centre expects a backup and then open by id, while the backup tests
 * shorten the interval and wait for real timers.
 */
#include "work_center_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

#include "util/data_paths.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/project/load_limits.h"

namespace quorvel {
namespace {

using OpenType = UserWorkCenter::WorkOpenType;

class WorkFilesTest : public test::WorkCenterTest {};

TEST_F(WorkFilesTest, OpeningAFileByPathListsItOnceAndOpensItUnderItsRowId) {
    const QString path = WriteProject(QStringLiteral("song.qvp3"), QStringLiteral("song"));
    QSignalSpy added(&center_, &UserWorkCenter::SnAddNewWorkInfoByWorkCenter);
    const std::shared_ptr<Work> work = Open(OpenType::File, -1, path);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(MarkerOf(work), QStringLiteral("song"));
    ASSERT_EQ(database_.inserted.size(), 1);
    // The fake keeps the same shared entry the centre sent, so the row id written in the answer
    // can be read here.
    const int row_id = database_.inserted.first()->id;
    EXPECT_EQ(work->work_id(), row_id);
    EXPECT_EQ(center_.current_work_id(), row_id);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.first().first().toInt(), row_id);
    EXPECT_EQ(center_.FindWorkInfo(row_id)->duration, 22);  // the pattern's 11 bars at 120 bpm

    // Opening it again by path selects the listed work: no second entry.
    const std::shared_ptr<Work> again = Open(OpenType::File, -1, path);
    // The same pointer, not just equal content: the file is not loaded a second time, which would
    // lose unsaved edits.
    EXPECT_EQ(again, work);
    EXPECT_TRUE(opened_.last().at(2).toBool());
    EXPECT_EQ(database_.inserted.size(), 1);
    EXPECT_EQ(center_.WorkInfos().size(), 1);
}

// The works list tells the song's length, not the canvas's, and when it was
// last saved: opening it, by path or from the list, changes no time.
TEST_F(WorkFilesTest, TheListGivesTheSongsLengthAndTheTimeOfItsLastSave) {
    const QString path = settings_.root().Path() + QStringLiteral("/seventeen.qvp3");
    {
        std::shared_ptr<Work> song = center_.CreateDefaultWork();  // 120 bpm on the 115200-tick canvas
        const auto track = std::static_pointer_cast<SingTrack>(song->tracks().first());
        // 34 × 480 = 16320 ticks, and 120 bpm plays 960 ticks a second, so 17 s. The default
        // length of 21120 would give 22 s, and the canvas 120 s.
        track->patterns().first()->set_play_dur(34 * 480);  // 34 beats: 17 s
        ASSERT_TRUE(ProjectFileManager::Save(song, path));
    }
    const QDateTime written = QDateTime::currentDateTime().addDays(-3);
    {
        // setFileTime needs an open file, and ReadWrite opens it without cutting its content. The
        // block closes the file before the centre reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    // The distance is taken without its sign because a file system may store times more coarsely
    // than QDateTime; the checks below allow one second for that.
    const auto seconds_apart = [](const QDateTime& a, const QDateTime& b) { return std::abs(a.secsTo(b)); };

    ASSERT_NE(Open(OpenType::File, -1, path), nullptr);
    const int id = center_.current_work_id();
    const std::shared_ptr<UserWorkInfo> info = center_.FindWorkInfo(id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->duration, 17);
    EXPECT_LE(seconds_apart(info->modify_time, written), 1);

    // Removes the work from the open ones, so that the next open has to load the file instead of
    // selecting the work in memory. The list entry stays, and info still points to it.
    center_.SlCloseWorkById(id, true);
    ASSERT_NE(Open(OpenType::Recent, id, path), nullptr);
    EXPECT_EQ(info->duration, 17);
    EXPECT_LE(seconds_apart(info->modify_time, written), 1);
    EXPECT_EQ(database_.updated.last(), info);
    EXPECT_LE(seconds_apart(database_.updated.last()->modify_time, written), 1);

    ASSERT_TRUE(Save(id, path, false));
    // Only the save moves the time from three days ago to now; the five seconds leave room for a
    // slow run.
    EXPECT_LE(seconds_apart(info->modify_time, QDateTime::currentDateTime()), 5);
    EXPECT_EQ(info->duration, 17);
}

TEST_F(WorkFilesTest, OpenFailuresNameTheirPath) {
    const QString missing = settings_.root().Path() + QStringLiteral("/missing.qvp3");
    EXPECT_EQ(Open(OpenType::File, -1, missing), nullptr);
    EXPECT_EQ(LastOpenFailText(), QStringLiteral("工程不存在：") + missing);
    // A folder is no project: it is never listed, where deleting the record with
    // its "local file" would send the whole folder to the trash.
    const QString folder = settings_.root().Path() + QStringLiteral("/songs");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(Open(OpenType::File, -1, folder), nullptr);
    EXPECT_EQ(LastOpenFailText(), QStringLiteral("工程不存在：") + folder);
    EXPECT_TRUE(database_.inserted.isEmpty());

    // Neither the id nor the file exists. An open from the list reports the general failure here,
    // not the missing file that an open by path names.
    EXPECT_EQ(Open(OpenType::Recent, 4242, QStringLiteral("/songs/gone.qvp3")), nullptr);
    EXPECT_EQ(LastOpenFailText(), QStringLiteral("打开工程失败，请重试：/songs/gone.qvp3"));

    const QString broken = settings_.root().Path() + QStringLiteral("/broken.qvp3");
    ASSERT_TRUE(test::WriteFile(broken, "not a project"));
    // The file exists, so it gets its row before its content is parsed; the failed parse does not
    // take the row back.
    EXPECT_EQ(Open(OpenType::File, -1, broken), nullptr);
    EXPECT_EQ(LastOpenFailText(), QStringLiteral("打开工程失败，请重试：") + broken);
    EXPECT_EQ(center_.WorkInfos().size(), 1);  // the row stays listed

    const QString broken_template = settings_.root().Path() + QStringLiteral("/template.qvp3");
    ASSERT_TRUE(test::WriteFile(broken_template, "not a project"));
    EXPECT_EQ(Open(OpenType::Template, -1, broken_template), nullptr);
    EXPECT_EQ(LastOpenFailText(), QStringLiteral("打开模版工程失败，请重试：") + broken_template);
    // None of the failed opens above has made a work current.
    EXPECT_EQ(center_.CurrentWork(), nullptr);
}

TEST_F(WorkFilesTest, OlderProjectsOpenAsNewWorksWhateverTheSuffixCase) {
    // The upper-case name checks that the suffix is compared without regard to case. The content
    // is unreadable on purpose: the error text alone then shows which branch took the file.
    for (const QString& name : {QStringLiteral("old.qvp"), QStringLiteral("OLD.QVP")}) {
        const QString path = settings_.root().Path() + QLatin1Char('/') + name;
        ASSERT_TRUE(test::WriteFile(path, "not an older project either"));
        EXPECT_EQ(Open(OpenType::File, -1, path), nullptr);
        // The older-format branch: never listed, so never saved over in the new format.
        EXPECT_EQ(LastOpenFailText(), QStringLiteral("打开模版工程失败，请重试：") + path);
    }
    EXPECT_TRUE(database_.inserted.isEmpty());
}

TEST_F(WorkFilesTest, TemplatesOpenAsUnsavedWorks) {
    const QString path = WriteProject(QStringLiteral("template.qvp3"), QStringLiteral("template"));
    const std::shared_ptr<Work> work = Open(OpenType::Template, -1, path);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(MarkerOf(work), QStringLiteral("template"));
    // With no path of its own, the work cannot be saved over the template by a plain save.
    EXPECT_TRUE(work->project_file_path().isEmpty());
    EXPECT_TRUE(center_.IsUnsavedWork(work->work_id()));
    EXPECT_TRUE(database_.inserted.isEmpty());
}

TEST_F(WorkFilesTest, SaveNeedsAnOpenWorkAndAPath) {
    // No open work has this id, so the save is refused even though the path is usable.
    EXPECT_FALSE(Save(12345, settings_.root().Path() + QStringLiteral("/x.qvp3"), false));
    EXPECT_EQ(save_failed_.last().at(1).toString(), QStringLiteral("工程不存在或保存路径为空~"));
    const std::shared_ptr<Work> work = Open(OpenType::New);
    ASSERT_NE(work, nullptr);
    EXPECT_FALSE(Save(work->work_id(), QString(), false));
    EXPECT_EQ(save_failed_.last().at(1).toString(), QStringLiteral("工程不存在或保存路径为空~"));
    // This one passes the checks and fails at the writing, hence the other message: a missing
    // folder is not created.
    EXPECT_FALSE(Save(work->work_id(), settings_.root().Path() + QStringLiteral("/no/such/dir/x.qvp3"), false));
    EXPECT_EQ(save_failed_.last().at(1).toString(), QStringLiteral("保存失败，请重试~"));
    // The work takes over a path only after a successful write, so a failed save leaves it unsaved
    // and unlisted.
    EXPECT_TRUE(work->project_file_path().isEmpty());
    EXPECT_TRUE(database_.inserted.isEmpty());
}

// A work past the load limits would save but never open again: it is neither
// saved nor backed up, and saving works again once it is back inside them.
TEST_F(WorkFilesTest, AWorkPastTheLoadLimitsIsNeitherSavedNorBackedUp) {
    // One second, set before the open that starts the timer.
    center_.set_auto_backup_interval(1);
    const std::shared_ptr<Work> work = Open(OpenType::New);
    ASSERT_NE(work, nullptr);
    const auto pattern = work->GetSingPatterns().first();
    const int length = pattern->real_dur();
    // One tick over the limit, the smallest length that must be refused.
    pattern->set_real_dur(static_cast<int>(LoadLimits::kMaxPatternTicks) + 1);
    const QString path = settings_.root().Path() + QStringLiteral("/long.qvp3");
    EXPECT_FALSE(Save(work->work_id(), path, false));
    EXPECT_EQ(save_failed_.last().at(1).toString(), QStringLiteral("单个片段过长，请拆分后再保存~"));
    EXPECT_FALSE(QFileInfo::exists(path));
    // The condition never holds, so this waits out the full 1.5 s, long enough for the one-second
    // timer to come due. WaitForTasks then lets a backup that was started finish before the check.
    test::WaitUntil([] { return false; }, 1500);
    center_.WaitForTasks();
    EXPECT_FALSE(center_.HasAutoBackup(work->work_id()));

    pattern->set_real_dur(length);
    EXPECT_TRUE(Save(work->work_id(), path, false));
}

TEST_F(WorkFilesTest, FirstSaveListsTheWorkAndRekeysItWithItsTimer) {
    const std::shared_ptr<Work> work = Open(OpenType::New);
    ASSERT_NE(work, nullptr);
    const int temp_id = work->work_id();
    const QString path = settings_.root().Path() + QStringLiteral("/first.qvp3");
    // Holding the insert keeps open the moment between the written file and the row's id, when the
    // work must still answer to its temporary id.
    database_.hold_inserts = true;
    ASSERT_TRUE(Save(temp_id, path, false));
    EXPECT_FALSE(saved_.last().first().toBool());
    // The work may keep its path with the platform's separators, so it is converted before the
    // comparison.
    EXPECT_EQ(QDir::fromNativeSeparators(work->project_file_path()), path);
    EXPECT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(database_.held.size(), 1);
    EXPECT_EQ(database_.held.first().first, temp_id);
    EXPECT_EQ(center_.current_work_id(), temp_id);

    database_.ReleaseHeld();
    const int row_id = database_.inserted.first()->id;
    EXPECT_EQ(work->work_id(), row_id);
    EXPECT_EQ(center_.current_work_id(), row_id);
    EXPECT_EQ(center_.CurrentWork(), work);
    // The work moves to its new key and is not kept under both; a second key would leave a timer
    // writing backups under the old id.
    EXPECT_EQ(center_.OpenWorkById(temp_id), nullptr);
    EXPECT_TRUE(center_.HasBackupTimer(row_id));
    EXPECT_FALSE(center_.HasBackupTimer(temp_id));
    EXPECT_EQ(center_.FindWorkInfo(row_id)->path, path);

    // A later save updates the entry instead of adding one.
    work->AddMark(0, QStringLiteral("second"));
    // Saved under the row id, since the temporary id no longer finds the work.
    ASSERT_TRUE(Save(row_id, path, false));
    EXPECT_EQ(database_.inserted.size(), 1);
    EXPECT_EQ(database_.updated.last(), center_.FindWorkInfo(row_id));
    EXPECT_EQ(MarkerOfFile(path), QStringLiteral("second"));
}

TEST_F(WorkFilesTest, AFailedListingIsReportedAfterTheFileIsWritten) {
    database_.fail_inserts = true;
    const std::shared_ptr<Work> work = Open(OpenType::New);
    ASSERT_NE(work, nullptr);
    const int temp_id = work->work_id();
    // The save counts as successful because the file is written. The failed listing comes
    // separately, through the open-failed signal with an empty first argument.
    ASSERT_TRUE(Save(temp_id, settings_.root().Path() + QStringLiteral("/unlisted.qvp3"), false));
    ASSERT_TRUE(test::WaitUntil([&] { return !open_failed_.isEmpty(); }));
    EXPECT_TRUE(open_failed_.last().at(0).toString().isEmpty());
    EXPECT_EQ(LastOpenFailText(), QStringLiteral("保存工程失败"));
    // Without a row there is no new id, so the work stays open under its temporary one.
    EXPECT_EQ(work->work_id(), temp_id);
}

TEST_F(WorkFilesTest, SavingOverAnotherListedWorkTakesItsEntryAndKeepsBackingUp) {
    const QString other = WriteProject(QStringLiteral("other.qvp3"), QStringLiteral("other"));
    // Listing opens the other project, and the new work below then closes it, so only its entry
    // and its file remain when it is saved over.
    const int other_id = ListProject(other);
    const std::shared_ptr<Work> work = Open(OpenType::New);
    ASSERT_NE(work, nullptr);
    const int temp_id = work->work_id();
    work->AddMark(0, QStringLiteral("mine"));

    // The path already belongs to an entry, so the work takes that entry's id at once. No insert
    // is sent: the single one counted below came from listing the other project.
    ASSERT_TRUE(Save(temp_id, other, false));
    EXPECT_EQ(work->work_id(), other_id);
    EXPECT_EQ(center_.current_work_id(), other_id);
    EXPECT_EQ(center_.OpenWorkById(temp_id), nullptr);
    EXPECT_FALSE(center_.HasBackupTimer(temp_id));
    // The timer has to follow the id, or the work would go without backups after this save.
    EXPECT_TRUE(center_.HasBackupTimer(other_id));
    EXPECT_EQ(database_.inserted.size(), 1);
    EXPECT_EQ(database_.updated.last()->id, other_id);
    EXPECT_EQ(MarkerOfFile(other), QStringLiteral("mine"));
}

TEST_F(WorkFilesTest, SaveAsWritesACopyAndLeavesTheWorkWhereItWas) {
    const QString path = WriteProject(QStringLiteral("kept.qvp3"), QStringLiteral("kept"));
    const int id = ListProject(path);
    const std::shared_ptr<Work> work = center_.CurrentWork();
    // Opening has already sent updates, so the count is taken here to show that the copy adds
    // none.
    const int updates = database_.updated.size();
    const QString copy = settings_.root().Path() + QStringLiteral("/copy.qvp3");
    // The edit exists only in memory, so the marker tells the copy, which must have it, from the
    // original file, which must not.
    work->ModifyMark(0, QStringLiteral("edited"));

    ASSERT_TRUE(Save(id, copy, true));
    EXPECT_TRUE(saved_.last().first().toBool());
    EXPECT_EQ(MarkerOfFile(copy), QStringLiteral("edited"));
    EXPECT_EQ(MarkerOfFile(path), QStringLiteral("kept"));
    // The work keeps its own path, so the next plain save goes to the original and not to the
    // copy.
    EXPECT_EQ(QDir::fromNativeSeparators(work->project_file_path()), path);
    EXPECT_EQ(center_.WorkInfos().size(), 1);
    EXPECT_EQ(database_.updated.size(), updates);
    EXPECT_TRUE(center_.HasBackupTimer(id));
}

TEST_F(WorkFilesTest, AnOpenWorkIsBackedUpAtEveryInterval) {
    center_.set_auto_backup_interval(1);
    const std::shared_ptr<Work> work = Open(OpenType::New);
    ASSERT_NE(work, nullptr);
    work->AddMark(0, QStringLiteral("backed up"));
    const QString backup = center_.GetAutoBackupPath(work->work_id());
    EXPECT_EQ(backup, DataPaths::AutoBackupDir() + QLatin1Char('/') + QString::number(work->work_id()) + ".qvp3");

    // Two writes within two and a half intervals: the first file is taken away
    // and the second one appears.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(test::WaitUntil([&] { return QFileInfo::exists(backup); }, 3000));
    // The file can be seen before its writer has finished, so the task is awaited before the
    // content is read.
    center_.WaitForTasks();
    EXPECT_TRUE(center_.HasAutoBackup(work->work_id()));
    EXPECT_EQ(MarkerOfFile(backup), QStringLiteral("backed up"));
    // With the first file gone, one that appears again can only come from a second run of the
    // timer.
    ASSERT_TRUE(QFile::remove(backup));
    ASSERT_TRUE(test::WaitUntil([&] { return QFileInfo::exists(backup); }, 3000));
    // The writes are due at about 1 s and 2 s after the open, so both fit within 2.5 s.
    EXPECT_LT(clock.elapsed(), 2500);

    // A closed work is no longer backed up.
    center_.SlCloseWorkById(work->work_id());
    center_.WaitForTasks();
    // The tasks were awaited first; otherwise a backup still being written could put the file back
    // after its removal.
    ASSERT_TRUE(QFile::remove(backup));
    test::WaitUntil([] { return false; }, 1500);
    EXPECT_FALSE(QFileInfo::exists(backup));
}

// Only the timers write backups, so a work without one is never written.
TEST_F(WorkFilesTest, OnlyAWorkInTheEditorIsBackedUp) {
    center_.set_auto_backup_interval(1);
    // Undoes what the fixture's constructor set, so that the work is opened with no editor.
    center_.SetEditorOpen(false);
    // What start-up prepares while only the start page shows.
    const std::shared_ptr<Work> prepared = Open(OpenType::New);
    ASSERT_NE(prepared, nullptr);
    EXPECT_FALSE(center_.HasBackupTimer(prepared->work_id()));

    // The editor opens on it, then on another work, and closes.
    center_.SetEditorOpen(true);
    // Opening the editor starts the timer of the work that is already current, with no new open
    // needed.
    EXPECT_TRUE(center_.HasBackupTimer(prepared->work_id()));
    const std::shared_ptr<Work> edited = Open(OpenType::New);
    ASSERT_NE(edited, nullptr);
    EXPECT_FALSE(center_.HasBackupTimer(prepared->work_id()));
    EXPECT_TRUE(center_.HasBackupTimer(edited->work_id()));
    const QString backup = center_.GetAutoBackupPath(edited->work_id());
    // The long limit only guards against a hang; what counts here is that a backup comes at all.
    EXPECT_TRUE(test::WaitUntil([&] { return QFileInfo::exists(backup); }, 10000));
    center_.SetEditorOpen(false);
    // The timer stops with the editor, although the work itself has not been closed by the test.
    EXPECT_FALSE(center_.HasBackupTimer(edited->work_id()));

    // A work opened while no editor is open waits for one.
    const std::shared_ptr<Work> later = Open(OpenType::New);
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(center_.HasBackupTimer(later->work_id()));
}

TEST_F(WorkFilesTest, RestoringWithoutAListEntryOpensAnUnsavedWork) {
    const QString source = WriteProject(QStringLiteral("source.qvp3"), QStringLiteral("restored"));
    // No list entry has this id; the backup is found by its file name alone. QFile::copy creates
    // no folders, so the backup folder must already exist.
    ASSERT_TRUE(QFile::copy(source, center_.GetAutoBackupPath(31337)));
    const std::shared_ptr<Work> work = Open(OpenType::Restore, 31337);
    ASSERT_NE(work, nullptr);
    // The work keeps the backup's id, so its later backups go to the same file.
    EXPECT_EQ(work->work_id(), 31337);
    EXPECT_EQ(MarkerOf(work), QStringLiteral("restored"));
    EXPECT_TRUE(work->project_file_path().isEmpty());
    EXPECT_TRUE(center_.HasAutoBackup(31337));  // the backup stays

    EXPECT_EQ(Open(OpenType::Restore, 31338), nullptr);
    EXPECT_EQ(LastOpenFailText(), QStringLiteral("恢复工程失败：") + center_.GetAutoBackupPath(31338));
}

// Only a backup younger than the saved project is offered: restoring an older one
// would overwrite the save with older content.
TEST_F(WorkFilesTest, ABackupIsWorthRestoringOnlyWhenNewerThanItsSavedProject) {
    const QString path = WriteProject(QStringLiteral("saved.qvp3"), QStringLiteral("saved"));
    const int id = ListProject(path);
    // The project is listed but has no backup file yet, so there is nothing to offer.
    EXPECT_FALSE(center_.HasNewerAutoBackup(id));
    ASSERT_TRUE(QFile::copy(path, center_.GetAutoBackupPath(id)));
    const QDateTime now = QDateTime::currentDateTime();
    const auto touch = [](const QString& file, const QDateTime& when) {
        QFile handle(file);
        return handle.open(QIODevice::ReadWrite) && handle.setFileTime(when, QFileDevice::FileModificationTime);
    };
    // Both files were written moments ago, so their times are set by hand to put the backup
    // clearly before the project, and then clearly after it.
    ASSERT_TRUE(touch(path, now) && touch(center_.GetAutoBackupPath(id), now.addSecs(-16)));
    EXPECT_FALSE(center_.HasNewerAutoBackup(id));
    ASSERT_TRUE(touch(center_.GetAutoBackupPath(id), now.addSecs(16)));
    EXPECT_TRUE(center_.HasNewerAutoBackup(id));
    // Without a listed file, any backup is worth it.
    ASSERT_TRUE(QFile::copy(path, center_.GetAutoBackupPath(4242)));
    // With no saved project to compare with, the age of the backup does not matter.
    EXPECT_TRUE(center_.HasNewerAutoBackup(4242));
}

TEST_F(WorkFilesTest, RestoringOverAListedProjectReplacesItOnlyWithACheckedBackup) {
    const QString path = WriteProject(QStringLiteral("listed.qvp3"), QStringLiteral("on disk"));
    const int id = ListProject(path);
    // Leaves the state of a fresh start: the entry is listed but its work is not open, so the
    // restore has to go to the files.
    center_.SlCloseWorkById(id);

    // A damaged backup leaves the project file as it was.
    ASSERT_TRUE(test::WriteFile(center_.GetAutoBackupPath(id), "torn backup"));
    EXPECT_EQ(Open(OpenType::Restore, id), nullptr);
    EXPECT_EQ(LastOpenFailText(), QStringLiteral("恢复工程失败：") + center_.GetAutoBackupPath(id));
    // The backup is checked before the project is touched; the other order would have replaced a
    // good file with a torn one.
    EXPECT_EQ(MarkerOfFile(path), QStringLiteral("on disk"));

    // QFile::copy does not overwrite an existing file, so the damaged backup has to go first.
    QFile::remove(center_.GetAutoBackupPath(id));
    ASSERT_TRUE(QFile::copy(WriteProject(QStringLiteral("newer.qvp3"), QStringLiteral("from backup")),
                            center_.GetAutoBackupPath(id)));
    const std::shared_ptr<Work> work = Open(OpenType::Restore, id);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(MarkerOf(work), QStringLiteral("from backup"));
    EXPECT_EQ(QDir::fromNativeSeparators(work->project_file_path()), path);
    // The project file itself has the restored content as soon as the work opens, without a save
    // by the test.
    EXPECT_EQ(MarkerOfFile(path), QStringLiteral("from backup"));
}

// The listed project's folder went away after the crash: the recovered edits
// still open, as an unsaved work that asks where to be saved.
TEST_F(WorkFilesTest, RestoringAProjectWhoseFolderIsGoneOpensTheBackupUnsaved) {
    // The project gets a folder of its own, so that it can be removed without taking the backup
    // along.
    ASSERT_TRUE(QDir().mkpath(settings_.root().Path() + QStringLiteral("/moved-away")));
    const QString path = settings_.root().Path() + QStringLiteral("/moved-away/listed.qvp3");
    ASSERT_TRUE(QFile::copy(WriteProject(QStringLiteral("saved.qvp3"), QStringLiteral("on disk")), path));
    const int id = ListProject(path);
    center_.SlCloseWorkById(id);
    ASSERT_TRUE(QFile::copy(WriteProject(QStringLiteral("newer.qvp3"), QStringLiteral("recovered")),
                            center_.GetAutoBackupPath(id)));
    ASSERT_TRUE(QDir(settings_.root().Path() + QStringLiteral("/moved-away")).removeRecursively());

    const std::shared_ptr<Work> work = Open(OpenType::Restore, id);
    ASSERT_NE(work, nullptr);
    // The work keeps the listed id although it is unsaved, so it still belongs to its entry and
    // its backup.
    EXPECT_EQ(work->work_id(), id);
    EXPECT_EQ(MarkerOf(work), QStringLiteral("recovered"));
    EXPECT_TRUE(work->project_file_path().isEmpty());
    // The backup is the only file with the recovered edits until the work is saved, so the restore
    // must not remove it.
    EXPECT_TRUE(center_.HasAutoBackup(id));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The listed project cannot take the backup (a folder only readable, like one
// handed over on a share; here one nobody may write to, root included): the
// recovered edits still open, as an unsaved work, and the project stays.
TEST_F(WorkFilesTest, RestoringOverAProjectThatCannotBeReplacedOpensTheBackupUnsaved) {
    const QString path = QStringLiteral("/proc/self/listed.qvp3");
    auto info = std::make_shared<UserWorkInfo>();
    info->id = 77;
    info->path = path;
    // Handed in as if the database had replied: no file can be created at this path, so it could
    // not be listed by opening it.
    center_.SlLoadUserWorkInfosSuccess({info});
    ASSERT_TRUE(QFile::copy(WriteProject(QStringLiteral("newer.qvp3"), QStringLiteral("recovered")),
                            center_.GetAutoBackupPath(77)));

    const std::shared_ptr<Work> work = Open(OpenType::Restore, 77);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->work_id(), 77);
    EXPECT_EQ(MarkerOf(work), QStringLiteral("recovered"));
    // An empty path makes the next save ask for a place instead of failing again at the same one.
    EXPECT_TRUE(work->project_file_path().isEmpty());
    EXPECT_TRUE(center_.HasAutoBackup(77));
}

// A score or an older project opens as a work of the current format but is listed
// under its own file: a restore brings its edits back as an unsaved work and
// leaves that file as the person wrote it.
TEST_F(WorkFilesTest, RestoringAWorkListedUnderAScoreLeavesTheScoreAlone) {
    const QByteArray score =
        R"({"utterances": [[{"position": 0, "duration": 4, "pitch": "A4", "text": "你", "pinyin": "ni"}]]})";
    // One name per kind of score file; the second also has its suffix in capitals.
    for (const QString& name : {QStringLiteral("乐谱.json"), QStringLiteral("score.TXT")}) {
        const QString path = settings_.root().Path() + QLatin1Char('/') + name;
        ASSERT_TRUE(test::WriteFile(path, score));
        // Opening the score converts it in memory, while the entry keeps the score's own path. A
        // restore that simply replaced the listed file would write a project into it.
        const int id = ListProject(path);
        center_.SlCloseWorkById(id);
        // The row id in the name gives each pass its own source file.
        ASSERT_TRUE(QFile::copy(WriteProject(QStringLiteral("edits-%1.qvp3").arg(id), QStringLiteral("recovered")),
                                center_.GetAutoBackupPath(id)));

        const std::shared_ptr<Work> work = Open(OpenType::Restore, id);
        ASSERT_NE(work, nullptr) << name.toStdString();
        EXPECT_EQ(MarkerOf(work), QStringLiteral("recovered"));
        EXPECT_TRUE(work->project_file_path().isEmpty()) << name.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The raw bytes are compared, so a rewrite that still reads as the same score would also
        // be noticed.
        EXPECT_EQ(file.readAll(), score) << name.toStdString();
    }
}

}  // namespace
}  // namespace quorvel
