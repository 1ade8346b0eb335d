/*
 * Checks where the program keeps its data and how audio files are taken into its store. The folder
 * tests compare paths with the per-user root, then with the program's own folder once a marker
 * entry lies there, and look on disk to see that asking for a folder also creates it. The audio
 * tests copy sources from a separate temporary folder and expect a target named by the MD5 of the
 * content. The fixture removes the marker before and after a test, because it lies outside the
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data_root_fixture.h"
#include "util/data_paths.h"

namespace quorvel {
namespace {

using DataPathsTest = DataRootFixture;

struct NamedFolder {
    QString (*accessor)();
    const char* name;
};

// The names are compared exactly, so their mixed case matters on file systems that tell case
// apart.
const NamedFolder kFolders[] = {
    {DataPaths::AiTagDir, "ai_tag"},
    {DataPaths::AppUpdateDir, "app_update"},
    {DataPaths::AutoBackupDir, "auto_backup"},
    {DataPaths::BannerProjectDir, "banner_project"},
    {DataPaths::ConfigDir, "Config"},
    {DataPaths::DbDir, "db"},
    {DataPaths::HeadImgDir, "HeadImg"},
    {DataPaths::LogFileDir, "log_file"},
    {DataPaths::MaterialAuditionDir, "material_audition"},
    {DataPaths::MaterialBeatDir, "material_beat"},
    {DataPaths::MaterialBgmDir, "material_bgm"},
    {DataPaths::TaskFileDir, "task_file"},
    {DataPaths::TemplateProjectsDir, "template_projects"},
    {DataPaths::VstFileDir, "vst_file"},
};

// Expects `root` to be the root in force at the time of the call; the accessors take no root and
// work it out themselves.
void ExpectFoldersBelow(const QString& root) {
    for (const NamedFolder& folder : kFolders) {
        SCOPED_TRACE(folder.name);
        const QString expected = root + QLatin1Char('/') + QString::fromLatin1(folder.name);
        EXPECT_EQ(folder.accessor(), expected);
        EXPECT_TRUE(QFileInfo(expected).isDir());
        // The second call meets a folder that already exists and must give the same path as the
        // call that created it.
        EXPECT_EQ(folder.accessor(), expected);
    }
    EXPECT_EQ(DataPaths::SubDir(QStringLiteral("win")), root + QStringLiteral("/win"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/win")).isDir());
}

TEST_F(DataPathsTest, UserRootIsCreatedAndHoldsEveryFolder) {
    EXPECT_EQ(DataPaths::Root(), ExpectedUserRoot());
    EXPECT_TRUE(QFileInfo(ExpectedUserRoot()).isDir());
    ExpectFoldersBelow(ExpectedUserRoot());
}

TEST_F(DataPathsTest, PortableEntryMovesTheRootBesideTheProgram) {
    // The marker is an empty file: its presence alone moves the root, not its content.
    QFile marker(PortableMarker());
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_EQ(DataPaths::Root(), QCoreApplication::applicationDirPath());
    // With the marker in place, asking for the root must leave no user folder behind as a side
    // effect.
    EXPECT_FALSE(QFileInfo::exists(ExpectedUserRoot()));
    EXPECT_EQ(DataPaths::DbDir(), QCoreApplication::applicationDirPath() + QStringLiteral("/db"));
    // This folder lies beside the program and would outlive the test. It has to go while the
    // marker still exists, since DbDir() would otherwise name the folder below the user root.
    QDir(DataPaths::DbDir()).removeRecursively();
    // Removing the entry while running moves later calls back to the user root.
    QFile::remove(PortableMarker());
    EXPECT_EQ(DataPaths::Root(), ExpectedUserRoot());
}

TEST_F(DataPathsTest, FolderPathIsReturnedEvenWhenItCannotBeCreated) {
    // Asking for the root first creates it, so the blocking file has a folder to stand in.
    const QString root = DataPaths::Root();
    QFile blocker(root + QStringLiteral("/db"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(DataPaths::DbDir(), root + QStringLiteral("/db"));
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/db")).isDir());
}

class WorkAudioTest : public DataRootFixture {
protected:
    QString WriteSource(const QString& name, const QByteArray& content) {
        const QString path = sources_.filePath(name);
        QFile file(path);
        // EXPECT is used because an ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // Gives lowercase hex, the form the store's file names are compared with.
    static QString Md5Of(const QByteArray& content) {
        return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    }
    QString WorkAudioDir() const { return ExpectedUserRoot() + QStringLiteral("/work_audio"); }
    // Kept apart from the data root, so that counting files in the store never counts a source.
    QTemporaryDir sources_;
};

TEST_F(WorkAudioTest, MissingSourceKeepsItsPath) {
    const QString missing = sources_.filePath(QStringLiteral("gone.wav"));
    // A missing source gives back its own path, unlike a failed copy, which gives an empty string.
    EXPECT_EQ(DataPaths::CopyToWorkAudio(missing), missing);
}

TEST_F(WorkAudioTest, CopiesAreNamedByContentAndShared) {
    const QByteArray content("RIFF....WAVEfmt ");
    const QString first = WriteSource(QStringLiteral("take.Wav"), content);
    // The suffix keeps its case: "take.Wav" is stored as the digest followed by ".Wav".
    const QString expected = WorkAudioDir() + QLatin1Char('/') + Md5Of(content) + QStringLiteral(".Wav");
    EXPECT_EQ(DataPaths::CopyToWorkAudio(first), expected);
    QFile copy(expected);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), content);
    copy.close();

    // Another name with the same bytes and suffix leads to the same stored file.
    const QString second = WriteSource(QStringLiteral("other name.Wav"), content);
    EXPECT_EQ(DataPaths::CopyToWorkAudio(second), expected);
    // One file, and no temporary left behind.
    EXPECT_EQ(QDir(WorkAudioDir()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The dot is added even without a suffix, so "noext" is stored as the digest with a bare dot
    // at its end. This makes a second file for the same content.
    const QString bare = WriteSource(QStringLiteral("noext"), content);
    EXPECT_EQ(DataPaths::CopyToWorkAudio(bare), WorkAudioDir() + QLatin1Char('/') + Md5Of(content) + QLatin1Char('.'));
}

TEST_F(WorkAudioTest, FailedCopyIsReportedAsEmpty) {
    // An unreadable source (a folder) cannot be copied.
    QDir(sources_.path()).mkdir(QStringLiteral("folder.wav"));
    // The folder exists, so this is a failed copy and not the missing source that keeps its path.
    EXPECT_EQ(DataPaths::CopyToWorkAudio(sources_.filePath(QStringLiteral("folder.wav"))), QString());

    // A store that cannot hold files: a plain file stands where the folder should be.
    QDir().mkpath(ExpectedUserRoot());
    QFile blocker(WorkAudioDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(DataPaths::CopyToWorkAudio(WriteSource(QStringLiteral("a.wav"), "abc")), QString());
}

}  // namespace
}  // namespace quorvel
