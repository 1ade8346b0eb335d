/*
 * Checks how tags get into exported audio files, using real files that ffmpeg writes into a
 * temporary folder for each test. Paths go to the tagging functions as UTF-8 strings, and the
 * results are read back through TagLib, through byte comparisons or through ffprobe rather than
 * taken from the return value alone. Tagging answers per path, while the step that also puts a
 * clip in front lists the paths whose clip or tags failed. The last test covers the parser that
 * turns the label record's JSON into a map of texts.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <id3v2tag.h>
#include <mp4file.h>
#include <mp4tag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>

#include "dialog_test_support.h"
#include "models/network/bean_convert_utils.h"
#include "view/dialog/audio_file_tags.h"
#include "view/dialog/exported_file_labels.h"

namespace quorvel {
namespace {

// The result map is keyed by the path strings handed in, so lookups must go through this same
// conversion; names such as 歌.m4a depend on it.
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

class AudioFileTagsTest : public ::testing::Test {
protected:
    // Builds a name and creates nothing, which lets tests pass paths of files that don't exist.
    QString PathOf(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    // googletest builds a new fixture for each test, so files never carry over, and QTemporaryDir
    // deletes the folder with its contents when the fixture goes.
    QTemporaryDir dir;
};

TEST(FileExtensionLowerTest, TakesTheLastExtensionLowerCased) {
    struct Row {
        const char* path;
        const char* ext;
    };
    // The second row has a dot in the folder and two in the name, and only what follows the last
    // one counts. A name without a dot and one ending in a dot both give an empty extension.
    for (const Row row : {Row{"song.MP3", "mp3"}, Row{"/a.b/archive.tar.wav", "wav"}, Row{"noext", ""},
                          Row{"ends.", ""}, Row{"x.M4a", "m4a"}}) {
        EXPECT_EQ(FileExtensionLower(row.path), row.ext) << row.path;
    }
}

TEST_F(AudioFileTagsTest, EachContainerIsChosenByTheExtensionAndReadsBackTheTag) {
    // ffmpeg picks the container from the name, so the upper-case ones are told.
    const QString mp3 = test::MakeAudio(PathOf(QStringLiteral("song.MP3")), 0.3, QStringLiteral("mp3"));
    const QString wav = test::MakeAudio(PathOf(QStringLiteral("archive.tar.wav")));
    const QString m4a = test::MakeAudio(PathOf(QStringLiteral("歌.m4a")));
    const QString flac = test::MakeAudio(PathOf(QStringLiteral("song.flac")));
    // A WAVE file under an MP3 name is refused rather than guessed.
    const QString disguised = PathOf(QStringLiteral("wave.mp3"));
    // The third argument forces the WAVE container although the name ends in .mp3, so extension
    // and content disagree.
    test::MakeAudio(disguised, 0.3, QStringLiteral("wav"));
    // Taken before the call, so that the comparison at the end can show that a refused file keeps
    // its bytes.
    const QByteArray disguised_before = test::ReadAll(disguised);

    // Capturing has to start before the call, since the messages go to stderr while it runs.
    testing::internal::CaptureStderr();
    const std::map<std::string, bool> results = WriteAudioFileTags(
        {Utf8(mp3), Utf8(wav), Utf8(m4a), Utf8(flac), Utf8(disguised), Utf8(PathOf(QStringLiteral("plain")))},
        {{"AIGC", Utf8(test::kLabelRecord)}});
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(results.at(Utf8(mp3)));
    EXPECT_TRUE(results.at(Utf8(wav)));
    EXPECT_TRUE(results.at(Utf8(m4a)));
    EXPECT_FALSE(results.at(Utf8(flac)));
    EXPECT_FALSE(results.at(Utf8(disguised)));
    EXPECT_FALSE(results.at(Utf8(PathOf(QStringLiteral("plain")))));
    // Only extensions without a writer are reported, in input order: flac, then the empty
    // extension of "plain". The disguised file adds no line, because mp3 is a known extension and
    // the refusal comes from its content.
    EXPECT_EQ(errors, "Unsupported file type: flac\nUnsupported file type: \n");
    for (const QString& path : {mp3, wav, m4a}) {
        EXPECT_EQ(test::TagValues(path, "AIGC"), QStringList{test::kLabelRecord}) << path.toStdString();
    }
    EXPECT_TRUE(test::TagValues(flac, "AIGC").isEmpty());
    EXPECT_EQ(test::ReadAll(disguised), disguised_before);
}

TEST_F(AudioFileTagsTest, TaggingTwiceAddsAFrameToMp3AndReplacesTheM4aItem) {
    const QString mp3 = test::MakeAudio(PathOf(QStringLiteral("a.mp3")));
    const QString m4a = test::MakeAudio(PathOf(QStringLiteral("a.m4a")));
    // The second pass meets files that already carry the key, which is where the two containers
    // differ.
    for (const char* value : {"first", "second"}) {
        const auto results = WriteAudioFileTags({Utf8(mp3), Utf8(m4a)}, {{"AIGC", value}});
        EXPECT_TRUE(results.at(Utf8(mp3)) && results.at(Utf8(m4a)));
    }

    TagLib::MPEG::File mpeg(mp3.toUtf8().constData());
    ASSERT_NE(mpeg.ID3v2Tag(), nullptr);
    QStringList descriptions;
    // TagLib builds user text frames for the TXXX id, which is what makes the static_cast below
    // valid. Comparing the whole list also rules out any other TXXX frame in the file.
    for (TagLib::ID3v2::Frame* frame : mpeg.ID3v2Tag()->frameList("TXXX")) {
        descriptions.append(
            QString::fromStdString(static_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame)->description().to8Bit(true)));
    }
    EXPECT_EQ(descriptions, (QStringList{QStringLiteral("AIGC"), QStringLiteral("AIGC")}));

    TagLib::MP4::File mp4(m4a.toUtf8().constData());
    ASSERT_NE(mp4.tag(), nullptr);
    int items = 0;
    for (const auto& item : mp4.tag()->itemMap()) {
        // A map holds a key once, so this sum is 0 or 1. That the old value gave way to the new
        // one is shown by the last check, which expects "second" alone.
        items += item.first == "----:com.apple.iTunes:AIGC" ? 1 : 0;
    }
    EXPECT_EQ(items, 1);
    EXPECT_EQ(test::TagValues(m4a, "AIGC"), QStringList{QStringLiteral("second")});
}

TEST_F(AudioFileTagsTest, AnEmptyTagMapStillSavesEachSupportedFile) {
    const QString wav = test::MakeAudio(PathOf(QStringLiteral("e.wav")));
    const QString missing = PathOf(QStringLiteral("gone.m4a"));
    // With no tags to write, true means that the file could be opened and saved. The missing file
    // has a supported extension too, so its false comes from the file and not from the name.
    const auto results = WriteAudioFileTags({Utf8(wav), Utf8(missing)}, {});
    EXPECT_TRUE(results.at(Utf8(wav)));
    EXPECT_FALSE(results.at(Utf8(missing)));
}

TEST_F(AudioFileTagsTest, ClipAndTagsReplaceAFileTogetherOrTheCauseIsNamed) {
    const AudioFileTags tags{{"AIGC", Utf8(test::kLabelRecord)}};
    // The lengths are chosen to tell the outcomes apart: 0.5 s of clip before 1.0 s of audio gives
    // 1.5 s, while a file left without its clip stays at 1.0 s.
    const QString clip = test::MakeAudio(PathOf(QStringLiteral("clip.wav")), 0.5);
    const QString wav = test::MakeAudio(PathOf(QStringLiteral("歌.wav")), 1.0);
    // The clip goes in front of FLAC too, but no tag goes in: the file is kept.
    const QString flac = test::MakeAudio(PathOf(QStringLiteral("song.flac")), 1.0);
    const QByteArray flac_before = test::ReadAll(flac);
    const QString bad_clip = PathOf(QStringLiteral("bad.wav"));
    QFile bad(bad_clip);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not audio");
    // Closing flushes the text to disk, so the later call finds a file that exists but holds no
    // audio.
    bad.close();
    const QString untouched = test::MakeAudio(PathOf(QStringLiteral("second.wav")), 1.0);

    testing::internal::CaptureStderr();
    const ExportLabelFailures together = ClipAndTagExportedFiles(Utf8(clip), {Utf8(wav), Utf8(flac)}, tags);
    // Without its clip a file still carries the label.
    const ExportLabelFailures no_clip = ClipAndTagExportedFiles(Utf8(bad_clip), {Utf8(untouched)}, tags);
    // Ends the capture and drops the text; it keeps expected error messages out of the test log.
    testing::internal::GetCapturedStderr();

    EXPECT_TRUE(together.clip.empty());
    // FLAC takes the clip, so it is missing from the clip failures, but it takes no tag and is
    // listed here. The unchanged bytes below show that a clipped but untagged version never
    // replaces the original.
    EXPECT_EQ(together.tags, std::vector<std::string>{Utf8(flac)});
    EXPECT_EQ(test::TagValues(wav, "AIGC"), QStringList{test::kLabelRecord});
    EXPECT_EQ(test::ReadAll(flac), flac_before);
    // The two lists are independent: this file is named for its clip, yet it was still tagged.
    EXPECT_EQ(no_clip.clip, std::vector<std::string>{Utf8(untouched)});
    EXPECT_TRUE(no_clip.tags.empty());
    EXPECT_EQ(test::TagValues(untouched, "AIGC"), QStringList{test::kLabelRecord});
    // csv=p=0 makes ffprobe print the bare number, and trimmed() removes its line end. Output that
    // isn't a number becomes 0, which fails the checks below.
    const auto seconds = [](const QString& path) {
        return test::Run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                     QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                                                     QStringLiteral("-of"), QStringLiteral("csv=p=0"), path})
            .trimmed()
            .toDouble();
    };
    EXPECT_NEAR(seconds(wav), 1.5, 0.05);
    EXPECT_NEAR(seconds(untouched), 1.0, 0.05);
    // Work files named tmp_* must be gone after the success, the kept FLAC and the failed clip
    // alike.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("tmp_*")}, QDir::Files).isEmpty());
}

TEST(BeanConvertUtilsTest, ReadsTheSevenLabelKeysAsText) {
    const auto record = BeanConvertUtils::JStr2AiTagInfo(test::kLabelRecord);
    // The record has eight keys; "Other" is dropped, which leaves seven.
    EXPECT_EQ(record.size(), 7u);
    EXPECT_EQ(record.at("Label"), "AI生成");
    EXPECT_EQ(record.at("ProduceID"), "P-77");
    EXPECT_EQ(record.count("Other"), 0u);

    // A known key whose value isn't a string stays in the map with an empty text, as 12 does here,
    // whereas keys absent from the JSON get no entry.
    const auto partial = BeanConvertUtils::JStr2AiTagInfo(QStringLiteral(R"({"ProduceID":12,"Label":"L"})"));
    EXPECT_EQ(partial, (std::map<std::string, std::string>{{"Label", "L"}, {"ProduceID", ""}}));
    EXPECT_TRUE(BeanConvertUtils::JStr2AiTagInfo(QStringLiteral("not json")).empty());
}

}  // namespace
}  // namespace quorvel
