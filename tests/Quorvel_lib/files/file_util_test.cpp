/*
 * Checks the path, digest and file-replacing helpers. The plain tests work on strings and pin down
 * results for odd paths, while the fixture's tests use real files in a temporary folder of their
 * own. Writing and replacing are judged by what is left on disk as well as by the returned flag: a
 * refused or failed operation must keep the old content. The full-disk case relies on a
 * process-wide file size limit, which has to be lifted again before the later writes.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include "file_size_limit.h"
#include "util/file_util.h"

namespace quorvel {
namespace {

// One input path with the result expected from each of the four slash helpers.
struct SlashCase {
    const char* input;
    const char* file_name;
    const char* stem;
    const char* name_before_dot;
    const char* dot_suffix;
};

TEST(FileUtilTest, SlashHelpersFollowTheirTable) {
    // Only '/' separates, so a path with backslashes counts as one name. Without a slash the stem
    // is the whole input, as "take.wav" shows. The dot suffix runs from the last dot of the whole
    // path, so "C:/w.v/song" gives ".v/song", and an input without a dot comes back whole. In
    // name_before_dot the index of the last dot in the whole path is the number of characters
    // taken after the slash: "a/bcdefgh.png" has it at 9, giving the nine characters "bcdefgh.p".
    const SlashCase cases[] = {
        {"C:/w/song/take.1.wav", "take.1.wav", "take.1", "take.1.wav", ".wav"},
        {"C:/w/song/take", "take", "take", "take", "C:/w/song/take"},
        {"C:/w.v/song", "song", "song", "song", ".v/song"},
        {"C:/w/song/", "", "C:/w/song/", "C:/w/song/", "C:/w/song/"},
        {"take.wav", "take.wav", "take.wav", "take.wav", ".wav"},
        {"a/bcdefgh.png", "bcdefgh.png", "bcdefgh", "bcdefgh.p", ".png"},
        {"a/.hidden", ".hidden", "", ".h", ".hidden"},
        {"C:\\w\\a.wav", "C:\\w\\a.wav", "C:\\w\\a.wav", "C:\\w\\a.wav", ".wav"},
        {"", "", "", "", ""},
    };
    for (const SlashCase& c : cases) {
        const QString input = QString::fromUtf8(c.input);
        // Names the input in a failure message, since the four checks look alike for every row.
        SCOPED_TRACE(c.input);
        EXPECT_EQ(FileUtil::FileNameFromPath(input), QString::fromUtf8(c.file_name));
        EXPECT_EQ(FileUtil::StemFromPath(input), QString::fromUtf8(c.stem));
        EXPECT_EQ(FileUtil::NameBeforeDot(input), QString::fromUtf8(c.name_before_dot));
        EXPECT_EQ(FileUtil::DotSuffix(input), QString::fromUtf8(c.dot_suffix));
    }
}

TEST(FileUtilTest, PlatformNameHelpers) {
    // Only the last dot ends the base name, so "take.1.wav" keeps "take.1".
    EXPECT_EQ(FileUtil::FileBaseName(QStringLiteral("/w/take.1.wav")), QStringLiteral("take.1"));
    EXPECT_EQ(FileUtil::FileBaseName(QStringLiteral("/w/.wav")), QString());
    // A trailing slash means an empty file name here, whereas StemFromPath returns such a path
    // whole.
    EXPECT_EQ(FileUtil::FileBaseName(QStringLiteral("/w/song/")), QString());
    EXPECT_EQ(FileUtil::FileBaseName(QStringLiteral("/w/take")), QStringLiteral("take"));
    EXPECT_EQ(FileUtil::Suffix(QStringLiteral("/w/take.1.WAV")), QStringLiteral("WAV"));
    // A dot in a folder name is no suffix here, in contrast to DotSuffix. The suffix comes without
    // its dot and keeps its case.
    EXPECT_EQ(FileUtil::Suffix(QStringLiteral("/w.v/take")), QString());
    // The result is the folder that holds the file, not the full path of the file; ParentDir goes
    // one level higher.
    EXPECT_EQ(FileUtil::AbsolutePath(QStringLiteral("/w/song/take.wav")), QStringLiteral("/w/song"));
    EXPECT_EQ(FileUtil::ParentDir(QStringLiteral("/w/song/take.wav")), QStringLiteral("/w"));
    // A bare name is resolved against the current directory, so the result depends on where the
    // process runs.
    EXPECT_EQ(FileUtil::AbsolutePath(QStringLiteral("take.wav")), QDir::currentPath());
}

TEST(FileUtilTest, AddSuffix) {
    EXPECT_EQ(FileUtil::AddSuffix(QStringLiteral("img42"), QStringLiteral("png")), QStringLiteral("img42.png"));
    // A suffix already present is recognised without regard to case, and the name keeps its own
    // spelling.
    EXPECT_EQ(FileUtil::AddSuffix(QStringLiteral("a/img42.png"), QStringLiteral("PNG")),
              QStringLiteral("a/img42.png"));
    // An empty name stays empty instead of becoming ".png", and an empty suffix adds no dot.
    EXPECT_EQ(FileUtil::AddSuffix(QString(), QStringLiteral("png")), QString());
    EXPECT_EQ(FileUtil::AddSuffix(QStringLiteral("img42"), QString()), QStringLiteral("img42"));
    // The suffix is expected without its dot; one given with a dot ends up with two.
    EXPECT_EQ(FileUtil::AddSuffix(QStringLiteral("img42"), QStringLiteral(".png")), QStringLiteral("img42..png"));
}

class FileUtilFilesTest : public ::testing::Test {
protected:
    // Writing to an existing name replaces its content, because WriteOnly truncates. The file is
    // closed when the local object goes away, so the returned path can be read at once.
    QString Write(const QString& name, const QByteArray& content) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    static QString Md5Of(const QByteArray& content) {
        return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    }
    QTemporaryDir dir_;
};

TEST_F(FileUtilFilesTest, DigestsAcrossChunkBoundaries) {
    // This is the well-known MD5 of zero bytes: an empty file has a digest, unlike one that cannot
    // be opened.
    EXPECT_EQ(FileUtil::FileMd5(Write(QStringLiteral("empty"), QByteArray())),
              QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // The sizes lie one below, on and one above 10240, then seven bytes past three times that,
    // which leaves a short last piece (30727 bytes).
    for (int size : {10239, 10240, 10241, 3 * 10240 + 7}) {
        QByteArray content(size, '\0');
        for (int i = 0; i < size; ++i) {
            // Neighbouring bytes differ (7, 38, 69 and so on, cut to eight bits), so lost or
            // repeated bytes change the digest, which a run of zeros would show only by its
            // length.
            content[i] = static_cast<char>(i * 31 + 7);
        }
        SCOPED_TRACE(size);
        EXPECT_EQ(FileUtil::FileMd5(Write(QStringLiteral("f%1").arg(size), content)), Md5Of(content));
    }
}

TEST_F(FileUtilFilesTest, UnopenableSourcesHaveTheEmptyDigest) {
    EXPECT_EQ(FileUtil::FileMd5(dir_.filePath(QStringLiteral("missing"))), QString());
    EXPECT_EQ(FileUtil::FileMd5(dir_.path()), QString());
    // DeviceMd5 needs a closed device. One that is already open gives the empty digest even though
    // it holds data.
    QBuffer already_open;
    already_open.open(QIODevice::ReadWrite);
    already_open.write("abc");
    EXPECT_EQ(FileUtil::DeviceMd5(already_open), QString());
}

TEST_F(FileUtilFilesTest, Md5EqualsIsExactAndNeedsAnEntry) {
    const QByteArray content("tag clip");
    const QString path = Write(QStringLiteral("clip.mp3"), content);
    EXPECT_TRUE(FileUtil::FileMd5Equals(path, Md5Of(content)));
    // The comparison is exact, so the same digest in uppercase does not match.
    EXPECT_FALSE(FileUtil::FileMd5Equals(path, Md5Of(content).toUpper()));
    // A missing file has the empty digest, which would equal the empty expected string; the answer
    // must still be false.
    EXPECT_FALSE(FileUtil::FileMd5Equals(dir_.filePath(QStringLiteral("missing")), QString()));
}

TEST_F(FileUtilFilesTest, ReplaceFileHonoursTheOverwriteFlag) {
    const QString source = Write(QStringLiteral("a.qvp3"), "new");
    const QString target = Write(QStringLiteral("b.qvp3"), "old");
    // Without the flag an existing target refuses the move, and the source stays where it was.
    EXPECT_FALSE(FileUtil::ReplaceFile(source, target, false));
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_TRUE(FileUtil::ReplaceFile(source, target, true));
    // Success is a move, not a copy: the source name is gone afterwards.
    EXPECT_FALSE(QFile::exists(source));
    QFile moved(target);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("new"));
    EXPECT_FALSE(FileUtil::ReplaceFile(dir_.filePath(QStringLiteral("gone")), target, true));
    // A folder in the target's place is never removed.
    const QString source2 = Write(QStringLiteral("c.qvp3"), "x");
    QDir(dir_.path()).mkdir(QStringLiteral("folder"));
    EXPECT_FALSE(FileUtil::ReplaceFile(source2, dir_.filePath(QStringLiteral("folder")), true));
    EXPECT_TRUE(QFile::exists(source2));
}

// A disk that fills while the last buffered bytes go out: the old file stays
// whole and no cut one or temporary is left. Unlimited, the new bytes land.
TEST_F(FileUtilFilesTest, AWholeWriteKeepsTheOldFileWhenTheDiskFillsAtTheEnd) {
    // The limit of 16 bytes set below is less than the 64 new bytes, so the new content cannot be
    // completed. The 40 old bytes are written before the limit applies.
    const QByteArray old_bytes(40, 'o');
    const QByteArray new_bytes(64, 'n');
    const struct {
        const char* name;
        bool (*write)(const QString& path, const QByteArray& bytes);
    } writers[] = {
        {"WriteWhole", FileUtil::WriteWhole},
        {"CommitWhole",
         [](const QString& path, const QByteArray& bytes) {
             QSaveFile file(path);
             // The write call only fills the buffer and reports all 64 bytes as taken, so the lack
             // of space first shows when CommitWhole flushes them.
             return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                    FileUtil::CommitWhole(file);
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString path = Write(QStringLiteral("%1.qvp3").arg(QLatin1String(writer.name)), old_bytes);
        bool written = true;
        {
            // The inner block ends the limit before the checks and the second write, which must
            // have room again.
            test::FileSizeLimit full_disk(16);
            ASSERT_TRUE(full_disk.applied());
            written = writer.write(path, new_bytes);
        }
        EXPECT_FALSE(written);
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), old_bytes);
        kept.close();
        // The filter matches any file whose name contains the writer's name, so a leftover
        // temporary named after the target would raise the count to 2.
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).filter(QLatin1String(writer.name)).size(), 1);
        // The same call succeeds once the limit is gone, which shows that the failure came from
        // the limit and not from the path.
        EXPECT_TRUE(writer.write(path, new_bytes));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), new_bytes);
    }
}

TEST_F(FileUtilFilesTest, MoveToTrash) {
    EXPECT_FALSE(FileUtil::MoveToTrash(dir_.filePath(QStringLiteral("missing"))));
    const QString path = Write(QStringLiteral("old.qvp3"), "x");
    // The trash follows XDG_DATA_HOME; keep it inside the test's folder.
    const QString share = dir_.filePath(QStringLiteral("share"));
    // The share folder lies in the same temporary folder as the file, so the user's real trash is
    // not touched.
    QDir().mkpath(share);
    qputenv("XDG_DATA_HOME", share.toUtf8());
    EXPECT_TRUE(FileUtil::MoveToTrash(path));
    EXPECT_FALSE(QFile::exists(path));
    // The freedesktop trash layout keeps the content under Trash/files; with an empty trash the
    // file keeps its own name.
    EXPECT_TRUE(QFile::exists(share + QStringLiteral("/Trash/files/old.qvp3")));
}

TEST_F(FileUtilFilesTest, EnsureDirCreatesParents) {
    const QString nested = dir_.filePath(QStringLiteral("a/b/c"));
    FileUtil::EnsureDir(nested);
    EXPECT_TRUE(QFileInfo(nested).isDir());
    // An existing folder is no error. EnsureDir gives no result to check here, so the test looks
    // at the disk.
    FileUtil::EnsureDir(nested);
    EXPECT_TRUE(QFileInfo(nested).isDir());
}

}  // namespace
}  // namespace quorvel
