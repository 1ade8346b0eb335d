/*
 * Checks what the zip extractor writes and what it refuses, using archives made by ZipWriter in a
 * temporary folder. The cases are entries that point outside the target, limits on total size and
 * entry count, and a file that is no archive. Extraction goes by all or nothing when a limit is
 * hit, so these tests look at the folder's contents as well as at the returned result.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "models/resource/zip_extractor.h"
#include "zip_writer.h"

namespace quorvel {
namespace {

TEST(ZipExtractorTest, RefusesEntriesThatLeaveTheTarget) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    {
        // The inner block destroys the writer, which closes the archive; until then its directory
        // is not written and it cannot be read.
        test::ZipWriter zip(archive);
        zip.Add(QStringLiteral("fine/a.txt"), "a");
        zip.Add(QStringLiteral("../evil.txt"), "x");
        // One step up leaves "fine" and the second leaves the target, so a harmless first folder
        // does not make the entry acceptable.
        zip.Add(QStringLiteral("fine/../../evil2.txt"), "x");
        zip.Add(QStringLiteral("/abs.txt"), "x");
        zip.Add(QStringLiteral("C:/win.txt"), "x");
        zip.Add(QStringLiteral("..\\back.txt"), "x");
        zip.Add(QStringLiteral("fine/link"), "/etc/passwd", true);
        zip.Add(QStringLiteral("fine/歌.txt"), "utf8");
    }
    const QString target = dir.filePath(QStringLiteral("out"));
    const ZipExtractor::Result result = ZipExtractor::Extract(archive, target);
    EXPECT_TRUE(result.opened);
    // Eight entries in all: the two plain files arrive, and the other six, including the link, are
    // refused one by one without stopping the extraction.
    EXPECT_EQ(result.extracted, 2);
    EXPECT_EQ(result.refused.size(), 6);
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/fine/a.txt")));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/fine/歌.txt")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/fine/link")));
    // The target is a subfolder of this directory, so this is where an entry with one step up
    // would land.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("evil.txt"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("evil2.txt"))));
}

TEST(ZipExtractorTest, StopsAtTheSizeBound) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("big.zip"));
    {
        test::ZipWriter zip(archive);
        zip.Add(QStringLiteral("a.bin"), QByteArray(600, 'a'));
        zip.Add(QStringLiteral("b.bin"), QByteArray(600, 'b'));
        zip.Add(QStringLiteral("c.bin"), QByteArray(600, 'c'));
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(QFile(out + QStringLiteral("/kept.txt")).open(QIODevice::WriteOnly));
    // Past the bound at the second entry: not even the first stays.
    const ZipExtractor::Result result = ZipExtractor::Extract(archive, out, 1000);
    EXPECT_TRUE(result.size_limit_hit);
    EXPECT_FALSE(result.Complete());
    EXPECT_EQ(result.extracted, 0);
    // Hidden entries are listed too, so that a leftover staging folder would show up under a
    // dotted name as well.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("kept.txt")});
    // Within the bound everything arrives, and no staging folder is left.
    const ZipExtractor::Result whole = ZipExtractor::Extract(archive, out, 1800);
    EXPECT_TRUE(whole.Complete());
    EXPECT_EQ(whole.extracted, 3);
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"a.bin", "b.bin", "c.bin", "kept.txt"}));
}

TEST(ZipExtractorTest, RefusesAnArchiveWithMoreEntriesThanAllowed) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("many.zip"));
    {
        test::ZipWriter zip(archive);
        for (int i = 0; i < 4; ++i) {
            zip.Add(QStringLiteral("e%1.txt").arg(i), "e");
        }
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    // Four entries with a limit of four pass, so the limit is inclusive too; with three, nothing
    // at all is extracted.
    EXPECT_EQ(ZipExtractor::Extract(archive, out, ZipExtractor::kDefaultMaxTotalBytes, 4).extracted, 4);
    // The first run's files are removed so that e0.txt, if found later, could only come from the
    // refused run.
    QDir(out).removeRecursively();
    const ZipExtractor::Result refused = ZipExtractor::Extract(archive, out, ZipExtractor::kDefaultMaxTotalBytes, 3);
    EXPECT_TRUE(refused.entry_limit_hit);
    EXPECT_EQ(refused.extracted, 0);
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/e0.txt")));
}

TEST(ZipExtractorTest, UnreadableArchiveIsReported) {
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("junk.zip")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip");
    junk.close();
    EXPECT_FALSE(ZipExtractor::Extract(junk.fileName(), dir.filePath(QStringLiteral("out"))).opened);
}

}  // namespace
}  // namespace quorvel
