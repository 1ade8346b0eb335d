/*
 * Exports real audio files through the setting dialog and the running engine, then inspects them
 * on disk. A test stores its settings with Choose, then calls Confirm, which opens the dialog,
 * presses its button, answers the rendering and label requests and waits for success or failure.
 * The results are read back with ffprobe and from the label tag, next to the toasts and the
 * progress strip that the user would see. Choose has to come before Confirm, because settings
 * reach the dialog through the shared configuration.
 */
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "../../../Quorvel_lib/files/file_size_limit.h"
#include "../../audio_facade/facade_fixture.h"
#include "dialog_test_support.h"
#include "models/export/app_config_center.h"
#include "view/dialog/export_audio_progress_dialog.h"
#include "view/dialog/export_audio_setting_dialog.h"

namespace quorvel {
namespace {

// Two beats per second at 480 ticks each; the 10 s song is therefore 9600 ticks long.
constexpr int kTicksPerSecond = 960;  // at 120 bpm
constexpr double kSongSeconds = 10.0;

struct Probe {
    QString codec;
    int channels = 0;
    int sample_rate = 0;
    double bit_rate = 0.0;
    double duration = 0.0;
};

// Reads the first audio stream. ffprobe writes the sample rate, bit rate and duration as JSON
// strings but the channel count as a number, hence the different conversions. Values that are
// missing come out as an empty codec or zero.
Probe ProbeFile(const QString& path) {
    const QByteArray out = test::Run(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
         QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name,channels,sample_rate,bit_rate:format=duration"),
         QStringLiteral("-of"), QStringLiteral("json"), path});
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    const QJsonObject stream = root.value(QStringLiteral("streams")).toArray().first().toObject();
    Probe probe;
    probe.codec = stream.value(QStringLiteral("codec_name")).toString();
    probe.channels = stream.value(QStringLiteral("channels")).toInt();
    probe.sample_rate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
    probe.bit_rate = stream.value(QStringLiteral("bit_rate")).toString().toDouble();
    probe.duration = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    return probe;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A 10 s work with one audio track, exported through the dialog on the running
// engine; the test answers the pipeline and the label service.
class AudioExportFilesTest : public test::FacadeTest {
protected:
    void SetUp() override {
        test::FacadeTest::SetUp();
        Singleton<ModelProvider>::Instance()->CreateLocalProvider();
        out = folder.Path() + QStringLiteral("/导出");
        QDir().mkpath(out);
        clip = MakeTone(QStringLiteral("clip.wav"), 1.5, 880);
        auto track = AddAudioTrack();
        track->set_name(QStringLiteral("伴奏"));
        const int length = static_cast<int>(kSongSeconds * kTicksPerSecond);
        track->AddPattern(std::make_shared<AudioPattern>(MakeTone(QStringLiteral("tone.wav"), kSongSeconds), QString(),
                                                         0, length, 0, length));
        // The pattern alone only changes the work; the bridge has to be given the track so that
        // the engine has something to export.
        bridge->AddTrack(track, true);
    }
    void TearDown() override {
        // A dialog that closed and deleted itself has already nulled the QPointer, and deleting
        // null does nothing. One left open by a failed export is removed here, before the base
        // fixture goes.
        delete dialog.data();
        Singleton<ModelProvider>::Instance()->SlRelease();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::FacadeTest::TearDown();
    }

    // The numbers are positions in the dialog's lists. As the tests below show, format 0 is mp3, 1
    // is m4a and 2 is wav; rate 0 is 44100 and 1 is 48000; channel 0 is mono and 1 is stereo.
    void Choose(int format, int option, int rate, int channel, int merged_or_tracks = 0) {
        ExportSettings settings;
        settings.savePath = out;
        settings.fileName = QStringLiteral("歌");
        settings.formatIndex = format;
        settings.optionIndex = option;
        settings.sampleRateIndex = rate;
        settings.channelIndex = channel;
        settings.isSubTrack = merged_or_tracks;
        Singleton<AppConfigCenter>::Instance()->SetExportSettings(settings);
    }

    // Presses "确认" and answers what the dialog asks; true once it closed.
    bool Confirm(const QString& clip_path, int timeout_ms = 60000) {
        // Overwrites the pointer to the former dialog, so call this again only after that one has
        // closed; TearDown deletes just the last.
        dialog = new ExportAudioSettingDialog(clip_path, QStringLiteral("P-77"), test::kLabelRecord, &parent);
        dialog->open();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("post_bt")), Qt::LeftButton);
        test::ExportBus::AnswerRendering(6);
        if (!bus.submissions.isEmpty()) {
            test::ExportBus::AnswerSubmission(true);
        }
        // Ends early on the failure text instead of using up the time. False can thus mean a
        // failed export or a timeout, and the caller tells them apart through StripText().
        return test::WaitUntil([&] { return dialog.isNull() || StripText() == QStringLiteral("导出失败，请重新尝试"); },
                               timeout_ms) &&
               dialog.isNull();
    }
    QString StripText() const {
        return dialog.isNull() || dialog->progress_dialog() == nullptr
                   ? QString()
                   : test::LabelText(dialog->progress_dialog(), "tips_content_label");
    }
    // Measured from the file, so the expected lengths follow the clip as it was really written.
    double ClipSeconds() const { return ProbeFile(clip).duration; }

    QString out;
    QString clip;
    QWidget parent;
    test::ScriptedSeams seams;
    test::ExportBus bus;
    QPointer<ExportAudioSettingDialog> dialog;
};

TEST_F(AudioExportFilesTest, EachFormatIsWrittenWithItsSettingsTheClipAndTheLabelTag) {
    struct Row {
        int format, option, rate, channel;
        bool visible_label;
        const char* file;
        const char* codec;
        int channels, sample_rate;
        double bit_rate;
    };
    // A bit rate of 0 means that it is not checked, as for PCM. The option index depends on the
    // format: 1 gives 24 bits for wav, 0 gives 192 kbit/s for mp3 and 128 kbit/s for m4a.
    for (const Row& row : {Row{2, 1, 1, 1, true, "歌.wav", "pcm_s24le", 2, 48000, 0},
                           Row{0, 0, 0, 1, false, "歌.mp3", "mp3", 2, 44100, 192000},
                           Row{1, 0, 0, 0, true, "歌.m4a", "aac", 1, 44100, 128000}}) {
        SCOPED_TRACE(row.file);
        Choose(row.format, row.option, row.rate, row.channel);
        seams.hint_answer = row.visible_label ? 1 : 0;
        ASSERT_TRUE(Confirm(clip)) << StripText().toStdString();
        const QString path = out + QLatin1Char('/') + QString::fromUtf8(row.file);
        const Probe probe = ProbeFile(path);
        EXPECT_EQ(probe.codec, QLatin1String(row.codec));
        EXPECT_EQ(probe.channels, row.channels);
        EXPECT_EQ(probe.sample_rate, row.sample_rate);
        if (row.bit_rate > 0) {
            EXPECT_NEAR(probe.bit_rate, row.bit_rate, row.bit_rate * 0.15);
        }
        // With a visible label the clip is added to the song, about 10 + 1.5 = 11.5 s; without it
        // the file stays at 10 s. The tolerance leaves room for the padding that compressed
        // formats add.
        EXPECT_NEAR(probe.duration, kSongSeconds + (row.visible_label ? ClipSeconds() : 0.0), 0.1);
        EXPECT_EQ(test::TagValues(path, "AIGC"), QStringList{test::kLabelRecord});
        // Both dialogs closed: the toast says where the file went.
        EXPECT_EQ(seams.toasts, (QList<QPair<int, QString>>{{2, QStringLiteral("导出成功：") + QDir::toNativeSeparators(out)}}));
        // The full toast list is compared in each round, so it has to start empty.
        seams.toasts.clear();
    }
    // Each dialog submits its own label, with the choice its files carry.
    ASSERT_EQ(bus.submissions.size(), 3);
    EXPECT_TRUE(bus.submissions[0].is_show);
    EXPECT_FALSE(bus.submissions[1].is_show);
    EXPECT_TRUE(bus.submissions[2].is_show);
}

TEST_F(AudioExportFilesTest, PerTrackFilesLieInTheChosenFolder) {
    // A slash in a track name would point into a subfolder; the export replaces it, so a/b becomes
    // a_b in the file name.
    work->GetTrack(0)->set_name(QStringLiteral("a/b"));
    Choose(2, 0, 0, 0, 1);
    ASSERT_TRUE(Confirm(clip));
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("#1_歌_a_b.wav")});
    EXPECT_EQ(seams.overwrite_asked, 0);
}

TEST_F(AudioExportFilesTest, AClipThatDoesNotDecodeLeavesTheDialogOpenAndFailed) {
    const QString bad = folder.Path() + QStringLiteral("/bad.mp3");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not audio at all");
    file.close();
    Choose(2, 1, 0, 1);
    // The engine's part succeeds and only the clip step fails, so the file below lasts 10 s, not
    // 11.5 s. The strip text shows that this was a reported failure and not a timeout.
    EXPECT_FALSE(Confirm(bad));
    EXPECT_EQ(StripText(), QStringLiteral("导出失败，请重新尝试"));
    ASSERT_FALSE(seams.toasts.isEmpty());
    EXPECT_EQ(seams.toasts.last().first, 3);
    EXPECT_TRUE(dialog->isVisible());
    // The file is kept as the engine wrote it, with its label tag.
    const QString path = out + QStringLiteral("/歌.wav");
    EXPECT_NEAR(ProbeFile(path).duration, kSongSeconds, 0.1);
    EXPECT_EQ(test::TagValues(path, "AIGC"), QStringList{test::kLabelRecord});
}

// An export the disk cannot hold ends as a failure in words, and the file it
// was to replace stays as it was: the engine's end came all the same, so the
// announcing clip and the label went into the old file and 导出成功 was shown.
TEST_F(AudioExportFilesTest, AFileTheDiskCannotHoldLeavesTheOldFileAsItWasAndSaysSo) {
    const QString path = out + QStringLiteral("/歌.wav");
    ASSERT_TRUE(QFile::copy(MakeTone(QStringLiteral("old.wav"), 0.2), path));
    const QByteArray before = Contents(path);
    // Exactly 10 × 48000 × 2 × 3 = 2,880,000 bytes of samples, well over the 2,097,152 bytes
    // allowed below.
    Choose(2, 1, 1, 1);  // 10 s of 24-bit stereo at 48 kHz: close to 3 MB
    {
        // The limit holds only within this block, so the second attempt further down can write the
        // whole file.
        const test::FileSizeLimit full(2 * 1024 * 1024);  // a disk that fills under the export
        EXPECT_FALSE(Confirm(clip));
    }
    EXPECT_EQ(seams.overwrite_asked, 1);
    EXPECT_EQ(Contents(path), before);
    // The old file must be the only one left, with no partial export beside it.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("歌.wav")});
    ASSERT_FALSE(seams.toasts.isEmpty());
    EXPECT_EQ(seams.toasts.last(), qMakePair(3, QStringLiteral("导出失败：文件未能完整写入，请检查磁盘空间")));
    EXPECT_EQ(StripText(), QStringLiteral("导出失败，请重新尝试"));

    // With room again the same dialog exports.
    ASSERT_FALSE(dialog.isNull());
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("post_bt")), Qt::LeftButton);
    // Only the rendering is answered on this second press; the dialog closes without another
    // answer to a label submission.
    test::ExportBus::AnswerRendering(6);
    ASSERT_TRUE(test::WaitUntil([&] { return dialog.isNull(); }, 60000)) << StripText().toStdString();
    EXPECT_NEAR(ProbeFile(path).duration, kSongSeconds + ClipSeconds(), 0.1);
}

TEST_F(AudioExportFilesTest, CancelWhileEncodingStopsTheEngineAndNothingFollows) {
    // An hour-long range keeps the writer busy long enough to be cancelled.
    work->set_loop_start(0);
    // 3000 s at 960 ticks give 2,880,000 ticks, far more than the 300 ms wait below can see
    // written.
    work->set_loop_end(3000 * kTicksPerSecond);
    Choose(2, 1, 1, 1);
    ExportSettings settings = Singleton<AppConfigCenter>::Instance()->export_settings();
    // Choose() does not set the range flag, so the stored settings are read back, changed and
    // saved again.
    settings.isRange = 1;
    Singleton<AppConfigCenter>::Instance()->SetExportSettings(settings);
    QSignalSpy ended(control, &AudioControl::ExportAudioEnd);
    // False is expected here because 300 ms run out, not because the export failed; the next check
    // makes sure that the engine is still writing.
    EXPECT_FALSE(Confirm(clip, 300));
    ASSERT_TRUE(context->isExporting());
    ASSERT_TRUE(StripText().startsWith(QStringLiteral("正在导出")));
    // Drops the requests made so far, so the one counted below can only come from the cancel
    // click.
    bus.requests.clear();
    QTest::mouseClick(dialog->progress_dialog()->findChild<QLabel*>(QStringLiteral("shut_down_label")), Qt::LeftButton);
    ASSERT_EQ(bus.requests.size(), 1);
    EXPECT_EQ(bus.requests.first().type, 4);
    EXPECT_EQ(bus.requests.first().params.value(QStringLiteral("wr_error_code")), QVariant(1));
    EXPECT_FALSE(context->isExporting());
    // The condition is never true, so this simply runs the event loop for 500 ms and gives a late
    // end signal the chance to arrive.
    test::WaitUntil([] { return false; }, 500);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->progress_dialog()->isHidden());
    const QString path = out + QStringLiteral("/歌.wav");
    // Depending on how far the writer got, a file may or may not exist; if it does, it must not
    // carry the label tag of a finished export.
    EXPECT_TRUE(!QFileInfo::exists(path) || test::TagValues(path, "AIGC").isEmpty());
}

}  // namespace
}  // namespace quorvel
