#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

#include "../../core/support/text_fit_check.h"
#include "dialog_test_support.h"
#include "models/export/app_config_center.h"
#include "models/works/user_work_center.h"
#include "view/common/menu_common.h"
#include "view/common/qv_toast.h"
#include "view/dialog/audio_export_job.h"
#include "view/dialog/export_audio_progress_dialog.h"
#include "view/dialog/export_audio_setting_dialog.h"
#include "view/midi/midi_export.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

constexpr int kTicksPerSecond = 960;  // at 120 bpm

std::shared_ptr<Work> MakeWork() {
    auto work = std::make_shared<Work>();
    work->AddTempo(0, 120.0f);
    work->AddBeat(0, 4, 4);
    work->set_duration(120 * kTicksPerSecond);
    return work;
}

std::shared_ptr<AudioTrack> AddAudioTrack(Work& work, const QString& name, int from_s, int to_s) {
    auto track = std::make_shared<AudioTrack>();
    track->set_name(name);
    const int length = (to_s - from_s) * kTicksPerSecond;
    track->AddPattern(std::make_shared<AudioPattern>(QStringLiteral("x.wav"), QString(), from_s * kTicksPerSecond,
                                                     length, 0, length));
    work.AddTrack(track);
    return track;
}

class ExportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Singleton<ModelProvider>::Instance()->CreateLocalProvider();
        ExportSettings fresh;
        fresh.savePath = out.path();
        Singleton<AppConfigCenter>::Instance()->SetExportSettings(fresh);
        work = MakeWork();
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, work);
        parent.show();
    }
    void TearDown() override {
        delete dialog.data();
        Singleton<ModelProvider>::Instance()->SlRelease();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ExportAudioSettingDialog* Open() {
        delete dialog.data();
        dialog = new ExportAudioSettingDialog(QString(), QStringLiteral("P-77"), test::kLabelRecord, &parent);
        dialog->open();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        return dialog;
    }
    template <typename T = QPushButton>
    T* Child(const char* name) const {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    void Click(const char* name) const { QTest::mouseClick(Child<QWidget>(name), Qt::LeftButton); }
    // Opens a drop-down box and picks an entry the way a user does.
    void Pick(const char* box, int entry) const {
        QTest::mousePress(Child<QWidget>(box), Qt::LeftButton);
        QList<MenuCommon*> menus = dialog->findChildren<MenuCommon*>();
        ASSERT_FALSE(menus.isEmpty());
        MenuCommon* menu = menus.last();
        QAction* action = menu->actions().at(entry);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString Shown(const char* label) const { return test::LabelText(dialog, label); }
    QString StripText() const { return test::LabelText(dialog->progress_dialog(), "tips_content_label"); }

    static inline int next_work_id = 5000;
    test::ScopedDataRoot root;
    QTemporaryDir out;
    QWidget parent;
    std::shared_ptr<Work> work;
    QPointer<ExportAudioSettingDialog> dialog;
};

TEST_F(ExportDialogTest, FormShowsTheStoredChoicesRepairedAndTheProjectName) {
    ExportSettings stored = Singleton<AppConfigCenter>::Instance()->export_settings();
    stored.savePath = out.path() + QStringLiteral("/gone");
    stored.isRange = 1;
    stored.isSubTrack = 1;
    stored.channelIndex = 7;  // hand-edited settings file
    stored.formatIndex = 2;
    stored.optionIndex = 2;
    stored.sampleRateIndex = 1;
    stored.fileName = QStringLiteral("previous");
    Singleton<AppConfigCenter>::Instance()->SetExportSettings(stored);
    work->set_project_file_path(QStringLiteral("/songs/a.b.qvp3"));
    Open();

    EXPECT_EQ(dialog->size(), QSize(410, 444));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ExportAudioSettingDialog"));
    EXPECT_EQ(Shown("cbox1_text1_label"), QStringLiteral("WAV"));
    EXPECT_EQ(Shown("cbox2_text1_label"), QStringLiteral("32 bit"));
    EXPECT_EQ(Shown("cbox3_text1_label"), QStringLiteral("48.000 kHz"));
    EXPECT_EQ(Child<QLineEdit>("file_name_edit")->text(), QStringLiteral("a"));
    // A folder that is there instead of the one that went (which one: export_folder_test).
    EXPECT_NE(Shown("file_path_label"), stored.savePath);
    EXPECT_TRUE(QFileInfo(Shown("file_path_label")).isDir());
    EXPECT_TRUE(Child<QRadioButton>("cb1_2_bt")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>("cb2_2_bt")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>("cb3_2_bt")->isChecked());
    const ExportSettings shared = Singleton<AppConfigCenter>::Instance()->export_settings();
    EXPECT_EQ(shared.fileName, QStringLiteral("a"));
    EXPECT_EQ(shared.channelIndex, 1);

    if (qEnvironmentVariableIsSet("QUORVEL_GRAB_DIR")) {
        dialog->grab().save(qEnvironmentVariable("QUORVEL_GRAB_DIR") + QStringLiteral("/export_dialog.png"));
        dialog->progress_dialog()->SetState(1);
        dialog->progress_dialog()->grab().save(qEnvironmentVariable("QUORVEL_GRAB_DIR") +
                                               QStringLiteral("/export_strip.png"));
    }
}

// In the program's font every text fits, and each group of choices shows the
// checked one with its drawn mark.
TEST_F(ExportDialogTest, TextsFitAndEveryChoiceGroupShowsItsMark) {
    const test::ScopedProgramFont font;
    Open();
    const QStringList overflows = test::TextFitCheck::Overflows(dialog);
    EXPECT_TRUE(overflows.isEmpty()) << overflows.join(QLatin1Char('\n')).toStdString();
    // The indicator's 16 px square left of the text: in each pair one is
    // checked, and the checked and the unchecked mark are drawn differently.
    const auto mark = [](QRadioButton* radio) {
        return radio->grab(QRect(0, (radio->height() - 16) / 2, 16, 16)).toImage();
    };
    for (const char* group : {"cb1", "cb2", "cb3"}) {
        auto* first = Child<QRadioButton>(QByteArray(group).append("_1_bt").constData());
        auto* second = Child<QRadioButton>(QByteArray(group).append("_2_bt").constData());
        ASSERT_NE(first, nullptr) << group;
        ASSERT_NE(second, nullptr) << group;
        EXPECT_NE(first->isChecked(), second->isChecked()) << group;
        EXPECT_NE(mark(first), mark(second)) << group;
    }
}

TEST_F(ExportDialogTest, ChoicesFollowTheUserAndReachTheNextDialogAndTheSettingsFile) {
    Open();
    EXPECT_EQ(Shown("cbox2_text1_label"), QStringLiteral("192k bps"));
    Pick("cbox1_parent_layout", 2);  // MP3 → WAV
    EXPECT_EQ(Shown("cbox1_text1_label"), QStringLiteral("WAV"));
    EXPECT_EQ(Shown("cbox2_text1_label"), QStringLiteral("24 bit"));
    Pick("cbox1_parent_layout", 1);  // WAV → AAC
    EXPECT_EQ(Shown("cbox2_text1_label"), QStringLiteral("128k bps"));
    Pick("cbox2_parent_layout", 1);
    Pick("cbox1_parent_layout", 1);  // the format shown again keeps the option
    EXPECT_EQ(Shown("cbox2_text1_label"), QStringLiteral("192k bps"));
    Pick("cbox3_parent_layout", 1);
    QTest::mousePress(Child<QWidget>("cbox3_parent_layout"), Qt::RightButton);
    EXPECT_TRUE(dialog->findChildren<MenuCommon*>().isEmpty());
    Click("cb1_2_bt");
    Click("cb3_2_bt");
    QTest::keyClicks(Child<QLineEdit>("file_name_edit"), QStringLiteral("mix"));
    Click("cancel_bt");
    EXPECT_EQ(dialog->result(), 0);

    // The settings file has the choices but the name.
    const QString text = Singleton<ModelProvider>::Instance()->GetStringSetting("project", "project_export_setting_1", {});
    EXPECT_TRUE(text.contains(QLatin1Char('\n')));
    const QJsonObject stored = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(stored, (QJsonObject{{"save_path", out.path()}, {"is_range", 1}, {"is_sub_track", 0},
                                   {"is_single_track", 1}, {"dwg", 1}, {"bit", 1}, {"sample", 1}}));

    // The next dialog of the run starts where this one ended.
    Open();
    EXPECT_EQ(Child<QLineEdit>("file_name_edit")->text(), QStringLiteral("mix"));
    EXPECT_EQ(Shown("cbox1_text1_label"), QStringLiteral("AAC"));
    EXPECT_EQ(Shown("cbox2_text1_label"), QStringLiteral("192k bps"));
    EXPECT_EQ(Shown("cbox3_text1_label"), QStringLiteral("48.000 kHz"));
    EXPECT_TRUE(Child<QRadioButton>("cb1_2_bt")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>("cb2_1_bt")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>("cb3_2_bt")->isChecked());

    // Read back at the next start, MP3 has one option whatever "bit" says.
    QJsonObject edited = stored;
    edited["dwg"] = 0;
    edited["bit"] = 2;
    Singleton<AppConfigCenter>::Instance()->LoadExportSettings(edited);
    EXPECT_EQ(Singleton<AppConfigCenter>::Instance()->export_settings().optionIndex, 0);
}

TEST_F(ExportDialogTest, ConfirmChecksTheNameAndAsksBeforeOverwritingAMergedFile) {
    test::ScriptedSeams seams;
    test::ExportBus bus;
    AddAudioTrack(*work, QStringLiteral("A"), 0, 5);
    Open();
    Click("post_bt");
    EXPECT_EQ(seams.toasts, (QList<QPair<int, QString>>{{kToastError, QStringLiteral("路径或文件名不能为空哦")}}));
    EXPECT_EQ(seams.hint_asked, 0);
    EXPECT_TRUE(bus.requests.isEmpty());

    QTest::keyClicks(Child<QLineEdit>("file_name_edit"), QStringLiteral("x"));
    QFile(out.path() + QStringLiteral("/x.mp3")).open(QIODevice::WriteOnly);
    seams.overwrite_answer = 0;
    EXPECT_EQ(Child<QPushButton>("post_bt")->shortcut(), QKeySequence(Qt::Key_Return));
    Click("post_bt");
    EXPECT_EQ(seams.overwrite_asked, 1);
    EXPECT_EQ(seams.hint_asked, 0);
    EXPECT_TRUE(bus.requests.isEmpty());
    EXPECT_TRUE(dialog->isVisible());

    // One file per track overwrites without a question.
    Click("cb2_2_bt");
    Click("post_bt");
    EXPECT_EQ(seams.overwrite_asked, 1);
    EXPECT_EQ(seams.hint_asked, 1);
    ASSERT_EQ(bus.requests.size(), 1);
    EXPECT_EQ(bus.requests.first().type, 0);
    EXPECT_EQ(bus.requests.first().params.value(QStringLiteral("export_audio")), QVariant(true));
    EXPECT_EQ(StripText(), QStringLiteral("正在准备导出......"));

    // A declined statement leaves the dialog as it was.
    dialog->progress_dialog()->CancelExport();
    seams.hint_answer = 0;
    seams.no_tag_answer = 0;
    Click("post_bt");
    EXPECT_EQ(seams.no_tag_asked, 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(bus.requests.size(), 2);  // the cancel's interrupt only

    // Escape on the label notice cancels: no statement, no export.
    seams.hint_answer = DialogSeams::kCancel;
    Click("post_bt");
    EXPECT_EQ(seams.hint_asked, 3);
    EXPECT_EQ(seams.no_tag_asked, 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(bus.requests.size(), 2);
}

// With every track silenced a file per track has nothing to hold: the engine
// refused only after the rendering and the label, and the strip said "try again".
TEST_F(ExportDialogTest, PerTrackExportWithEveryTrackSilencedIsRefusedInWordsAtOnce) {
    test::ScriptedSeams seams;
    test::ExportBus bus;
    AddAudioTrack(*work, QStringLiteral("A"), 0, 5)->set_mute(true);
    const std::shared_ptr<AudioTrack> b = AddAudioTrack(*work, QStringLiteral("B"), 0, 5);
    b->set_solo(true);
    b->set_mute(true);
    Open();
    QTest::keyClicks(Child<QLineEdit>("file_name_edit"), QStringLiteral("x"));
    Click("cb2_2_bt");
    Click("post_bt");
    EXPECT_EQ(seams.toasts,
              (QList<QPair<int, QString>>{{kToastError, QStringLiteral("没有可导出的轨道，请取消静音后再导出")}}));
    EXPECT_EQ(seams.hint_asked, 0);
    EXPECT_TRUE(bus.requests.isEmpty());
    EXPECT_TRUE(dialog->isVisible());

    // Once a track sounds the export goes on as before.
    b->set_mute(false);
    Click("post_bt");
    EXPECT_EQ(seams.hint_asked, 1);
    EXPECT_EQ(bus.requests.size(), 1);
}

// A work without a pattern, or a range beyond the engine's hour, is refused in
// words at once: the engine refused it only after the rendering and the label
// submission, with "AudioSDK导出返回失败", and the strip said to try again.
TEST_F(ExportDialogTest, AnExportTheEngineCannotTakeIsRefusedInWordsAtOnce) {
    test::ScriptedSeams seams;
    test::ExportBus bus;
    work->set_duration(4000 * kTicksPerSecond);
    struct Case {
        const char* what;
        int from_s, to_s;  // the one pattern; no pattern when equal
        int range;
        const char* toast;
    };
    for (const Case& c : {Case{"no pattern", 0, 0, 0, "没有可导出的内容，请先添加音频或歌声"},
                          Case{"over an hour", 0, 3601, 0, "导出时长不能超过60分钟"},
                          Case{"range after an hour", 3602, 3700, 1, "导出时长不能超过60分钟"}}) {
        SCOPED_TRACE(c.what);
        while (!work->tracks().isEmpty()) {
            work->RemoveTrack(work->tracks().first());
        }
        if (c.to_s > c.from_s) {
            AddAudioTrack(*work, QStringLiteral("A"), c.from_s, c.to_s);
        }
        work->set_loop_start(c.from_s * kTicksPerSecond);
        work->set_loop_end(c.to_s * kTicksPerSecond);
        seams.toasts.clear();
        Open();
        QTest::keyClicks(Child<QLineEdit>("file_name_edit"), QStringLiteral("x"));
        Click(c.range == 1 ? "cb1_2_bt" : "cb1_1_bt");
        Click("post_bt");
        EXPECT_EQ(seams.toasts, (QList<QPair<int, QString>>{{kToastError, QString::fromUtf8(c.toast)}}));
        EXPECT_EQ(seams.hint_asked, 0);
        EXPECT_TRUE(bus.requests.isEmpty());
    }
    // An hour exactly is the engine's and goes on.
    while (!work->tracks().isEmpty()) {
        work->RemoveTrack(work->tracks().first());
    }
    AddAudioTrack(*work, QStringLiteral("A"), 0, 3600);
    Open();
    QTest::keyClicks(Child<QLineEdit>("file_name_edit"), QStringLiteral("x"));
    Click("cb1_1_bt");
    Click("post_bt");
    EXPECT_EQ(seams.hint_asked, 1);
}

TEST(AudioExportJobTest, RangesPathsAndFormatComeFromTheChoicesAndTheWork) {
    auto work = MakeWork();
    AddAudioTrack(*work, QStringLiteral("A"), 2, 30)->set_mute(true);
    AddAudioTrack(*work, QStringLiteral("B"), 10, 65);
    AddAudioTrack(*work, QStringLiteral("C"), 5, 20);
    ExportSettings settings;
    settings.savePath = QStringLiteral("/out");
    settings.fileName = QStringLiteral("x");

    AudioExportJob whole = BuildAudioExportJob(*work, settings, 42);
    EXPECT_EQ(whole.track_ids, std::vector<int>{42});
    EXPECT_EQ(whole.paths, std::vector<std::string>{"/out/x.mp3"});
    EXPECT_DOUBLE_EQ(whole.start, 2.0);
    EXPECT_DOUBLE_EQ(whole.duration, 63.0);
    EXPECT_EQ(whole.channels, 1);
    EXPECT_EQ(whole.value, 192000);
    EXPECT_EQ(whole.sample_rate, 44100);

    settings.isRange = 1;
    work->set_loop_start(-480);
    work->set_loop_end(8 * kTicksPerSecond);
    const AudioExportJob range = BuildAudioExportJob(*work, settings, 42);
    EXPECT_DOUBLE_EQ(range.start, 0.0);
    EXPECT_DOUBLE_EQ(range.duration, 8.0);

    settings.isSubTrack = 1;
    settings.channelIndex = 1;
    settings.formatIndex = 2;
    settings.optionIndex = 1;
    settings.sampleRateIndex = 1;
    const AudioExportJob tracks = BuildAudioExportJob(*work, settings, 42);
    EXPECT_EQ(tracks.paths, (std::vector<std::string>{"/out/#2_x_B.wav", "/out/#3_x_C.wav"}));
    EXPECT_EQ(tracks.track_ids, (std::vector<int>{work->GetTrack(1)->audio_track_id(),
                                                   work->GetTrack(2)->audio_track_id()}));
    EXPECT_EQ(tracks.channels, 2);
    EXPECT_EQ(tracks.value, 24);
    EXPECT_EQ(tracks.sample_rate, 48000);

    // Names from someone else's project stay one file name in the chosen folder.
    settings.formatIndex = 0;
    settings.optionIndex = 0;
    work->GetTrack(0)->set_mute(false);
    work->GetTrack(0)->set_name(QStringLiteral("a/b"));
    work->GetTrack(1)->set_name(QStringLiteral("..\\..\\up\n"));
    work->GetTrack(2)->set_name(QString());
    EXPECT_EQ(BuildAudioExportJob(*work, settings, 42).paths,
              (std::vector<std::string>{"/out/#1_x_a_b.mp3", "/out/#2_x_.._.._up_.mp3", "/out/#3_x_.mp3"}));
}

// A soloed track silences every other one, in the mix as on playback: a file per
// track for those was a file of silence.
TEST(AudioExportJobTest, PerTrackFilesAreMadeOnlyForTracksThatSound) {
    auto work = MakeWork();
    AddAudioTrack(*work, QStringLiteral("A"), 2, 30);
    AddAudioTrack(*work, QStringLiteral("B"), 10, 65)->set_solo(true);
    AddAudioTrack(*work, QStringLiteral("C"), 5, 20);
    const std::shared_ptr<Track> d = AddAudioTrack(*work, QStringLiteral("D"), 5, 20);
    d->set_solo(true);
    d->set_mute(true);  // soloed and muted stays silent
    ExportSettings settings;
    settings.savePath = QStringLiteral("/out");
    settings.fileName = QStringLiteral("x");
    settings.isSubTrack = 1;
    AudioExportJob job = BuildAudioExportJob(*work, settings, 42);
    EXPECT_EQ(job.paths, std::vector<std::string>{"/out/#2_x_B.mp3"});
    EXPECT_EQ(job.track_ids, std::vector<int>{work->GetTrack(1)->audio_track_id()});

    // Without a solo the mute flags alone decide.
    work->GetTrack(1)->set_solo(false);
    d->set_solo(false);
    job = BuildAudioExportJob(*work, settings, 42);
    EXPECT_EQ(job.paths, (std::vector<std::string>{"/out/#1_x_A.mp3", "/out/#2_x_B.mp3", "/out/#3_x_C.mp3"}));
}

// An audio track is named after its file, and a long file name made the track's
// export file name longer than the file system takes: that track got no file.
TEST(AudioExportJobTest, ALongTrackNameIsCutAtACharacterToAFileTheFolderTakes) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ExportSettings settings;
    settings.savePath = out.path();
    settings.fileName = QStringLiteral("twice");
    settings.isSubTrack = 1;
    const QString fits(60, QLatin1Char('a'));
    const struct {
        const char* what;
        QString track;
    } cases[] = {
        {"Chinese, three bytes each", QString(83, QChar(0x5BBD))},
        {"outside the basic plane, two UTF-16 units each", QString::fromUtf8("\xF0\x9F\x8E\xB5").repeated(70)},
        {"short enough", fits},
    };
    for (const auto& c : cases) {
        auto work = MakeWork();
        AddAudioTrack(*work, c.track, 0, 4);
        const std::vector<std::string> paths = BuildAudioExportJob(*work, settings, 42).paths;
        ASSERT_EQ(paths.size(), 1u) << c.what;
        const QString path = QString::fromStdString(paths[0]);
        const QString name = QFileInfo(path).fileName();
        EXPECT_LE(name.toUtf8().size(), 255) << c.what;
        EXPECT_TRUE(name.startsWith(QStringLiteral("#1_twice_") + c.track.left(20))) << c.what;
        EXPECT_TRUE(name.endsWith(QStringLiteral(".mp3"))) << c.what;
        EXPECT_FALSE(name.contains(QChar::ReplacementCharacter)) << c.what;
        // The engine writes under its longest temporary name first.
        QFile file(QFileInfo(path).path() + QStringLiteral("/tmp_999_") + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << c.what << ": " << file.errorString().toStdString();
        file.remove();
    }
    auto work = MakeWork();
    AddAudioTrack(*work, fits, 0, 4);
    EXPECT_EQ(BuildAudioExportJob(*work, settings, 42).paths,
              std::vector<std::string>{(out.path() + QStringLiteral("/#1_twice_") + fits + QStringLiteral(".mp3"))
                                           .toStdString()});
}

// The steps after "确认", with the engine closed, so it refuses every job.
class ExportFlowTest : public ExportDialogTest {
protected:
    void SetUp() override {
        ExportDialogTest::SetUp();
        auto track = std::make_shared<SingTrack>(QStringLiteral("#ff0000"), QStringLiteral("s"));
        work->AddTrack(track);
        AddAudioTrack(*work, QStringLiteral("a"), 0, 4);
        Open();
        QTest::keyClicks(Child<QLineEdit>("file_name_edit"), QStringLiteral("song"));
    }
    test::ScriptedSeams seams;
    test::ExportBus bus;
};

TEST_F(ExportFlowTest, LabelIsSubmittedOncePerChoiceAndARefusedJobLeavesTheDialogOpen) {
    Click("post_bt");
    test::ExportBus::AnswerRendering(1);  // someone else's progress
    EXPECT_TRUE(bus.submissions.isEmpty());
    test::ExportBus::AnswerRendering(6);
    ASSERT_EQ(bus.submissions.size(), 1);
    EXPECT_EQ(bus.submissions[0].id, QStringLiteral("P-77"));
    EXPECT_TRUE(bus.submissions[0].is_show);
    EXPECT_EQ(bus.submissions[0].content, JoinAllLyrics());
    EXPECT_TRUE(bus.submissions[0].is_export_audio);
    // A MIDI export's reply is not this dialog's.
    emit Singleton<ModelProvider>::Instance()->SnRepSubmitAiTagInfoSuccessByNet(QString(), false);
    EXPECT_FALSE(dialog->tag_submitted());
    test::ExportBus::AnswerSubmission(true);
    EXPECT_TRUE(dialog->tag_submitted());
    EXPECT_EQ(seams.toasts.last(), qMakePair(3, QStringLiteral("导出失败：AudioSDK导出返回失败")));
    EXPECT_EQ(StripText(), QStringLiteral("导出失败，请重新尝试"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->exported_files(), std::vector<std::string>{(out.path() + "/song.mp3").toStdString()});

    // The same choice again: no second submission.
    Click("post_bt");
    test::ExportBus::AnswerRendering(6);
    EXPECT_EQ(bus.submissions.size(), 1);
    EXPECT_EQ(seams.toasts.size(), 2);

    // The other choice is submitted anew, so the record matches the files.
    seams.hint_answer = 0;
    Click("post_bt");
    test::ExportBus::AnswerRendering(6);
    ASSERT_EQ(bus.submissions.size(), 2);
    EXPECT_FALSE(bus.submissions[1].is_show);
}

TEST_F(ExportFlowTest, FailuresOfRenderingAndSubmissionAreShownAndTheDialogStays) {
    Click("post_bt");
    test::ExportBus::AnswerRendering(8);
    EXPECT_EQ(seams.toasts.last(), qMakePair(3, QStringLiteral("导出失败：AI合成失败")));
    EXPECT_EQ(StripText(), QStringLiteral("导出失败，请重新尝试"));
    test::ExportBus::AnswerRendering(6);  // late, after the failure
    EXPECT_TRUE(bus.submissions.isEmpty());

    Click("post_bt");
    test::ExportBus::AnswerRendering(6);
    test::ExportBus::AnswerSubmission(false);
    EXPECT_FALSE(dialog->tag_submitted());
    EXPECT_EQ(seams.toasts.last(), qMakePair(3, QStringLiteral("导出信息提交失败，页面停留超时，请关闭后重新打开")));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->exported_files().empty());
}

// The folder is checked on 确认, but the files are only opened once the singing
// is rendered and the label submitted: a folder gone or turned read-only
// meanwhile is named, where the engine's refusal said nothing a person can act on.
TEST_F(ExportFlowTest, AFolderGoneDuringTheRenderingIsNamedWhenTheFilesWouldBeOpened) {
    Click("post_bt");
    // Moved away, and a file of its name in its place: it cannot be made again.
    ASSERT_TRUE(QDir(out.path()).removeRecursively());
    QFile in_the_way(out.path());
    ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
    in_the_way.close();
    test::ExportBus::AnswerRendering(6);
    test::ExportBus::AnswerSubmission(true);
    EXPECT_EQ(seams.toasts.last(),
              qMakePair(3, QStringLiteral("导出目录不存在：") + QDir::toNativeSeparators(out.path())));
    EXPECT_EQ(StripText(), QStringLiteral("导出失败，请重新尝试"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->exported_files().empty());
    QFile::remove(out.path());
}

// The files go where 确认 was pressed for: a name typed while the strip was
// closed and the singing still rendered went unasked over a file of that name.
TEST_F(ExportFlowTest, ChoicesChangedWhileTheExportIsOnItsWayDoNotRedirectIt) {
    QFile existing(out.path() + QStringLiteral("/other.mp3"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the user's own");
    existing.close();
    Click("post_bt");
    QTest::mouseClick(dialog->progress_dialog()->findChild<QPushButton*>(QStringLiteral("close_bt")), Qt::LeftButton);
    ASSERT_TRUE(dialog->progress_dialog()->isHidden());
    QLineEdit* name = Child<QLineEdit>("file_name_edit");
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("other"));
    test::ExportBus::AnswerRendering(6);
    test::ExportBus::AnswerSubmission(true);
    EXPECT_EQ(seams.overwrite_asked, 0);
    EXPECT_EQ(dialog->exported_files(), std::vector<std::string>{(out.path() + "/song.mp3").toStdString()});

    // The next 确认 takes the new choices, and asks before replacing the file.
    seams.overwrite_answer = 0;
    Click("post_bt");
    EXPECT_EQ(seams.overwrite_asked, 1);
}

// Escape on the strip, and closing it as a window (Alt+F4, the window system's
// close), are its 取消: the export stops and 确认 starts it again, where either
// closed the strip for good and left 确认 doing nothing, without a word.
TEST_F(ExportFlowTest, EscapeOrClosingTheStripCancelsAndConfirmStartsAgain) {
    const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> ways = {
        {"Escape", [](QWidget* strip) { QTest::keyClick(strip, Qt::Key_Escape); }},
        {"close", [](QWidget* strip) { strip->close(); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        Click("post_bt");
        ASSERT_NE(dialog->progress_dialog(), nullptr);
        ASSERT_TRUE(dialog->progress_dialog()->isVisible());
        const int before = bus.requests.size();
        const int submitted = bus.submissions.size();
        leave(dialog->progress_dialog());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_NE(dialog->progress_dialog(), nullptr);
        EXPECT_TRUE(dialog->progress_dialog()->IsCanceled());
        EXPECT_TRUE(dialog->progress_dialog()->isHidden());
        ASSERT_EQ(bus.requests.size(), before + 1);
        EXPECT_EQ(bus.requests.last().type, 4);
        test::ExportBus::AnswerRendering(6);
        EXPECT_EQ(bus.submissions.size(), submitted);

        Click("post_bt");
        EXPECT_EQ(StripText(), QStringLiteral("正在准备导出......"));
        test::ExportBus::AnswerRendering(6);
        EXPECT_EQ(bus.submissions.size(), submitted + 1);
        dialog->progress_dialog()->CancelExport();
    }
}

TEST_F(ExportFlowTest, AfterACancelNothingIsSubmittedOrExported) {
    Click("post_bt");
    dialog->progress_dialog()->CancelExport();
    test::ExportBus::AnswerRendering(6);
    EXPECT_TRUE(bus.submissions.isEmpty());

    Click("post_bt");
    test::ExportBus::AnswerRendering(6);
    ASSERT_EQ(bus.submissions.size(), 1);
    dialog->progress_dialog()->CancelExport();
    test::ExportBus::AnswerSubmission(true);
    EXPECT_FALSE(dialog->tag_submitted());
    EXPECT_TRUE(dialog->exported_files().empty());
    EXPECT_TRUE(seams.toasts.isEmpty());
    EXPECT_TRUE(dialog->progress_dialog()->isHidden());
}

}  // namespace
}  // namespace quorvel
