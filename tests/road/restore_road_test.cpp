// The restore road: the works that reach the editor from outside a creation are
// opened logged in. A work the editor crashed on is restored after a restart
// through the login and plays with its edit; a file given on the command line
// to a logged-out start is named on the start page and opens after the login
// "开始创作" asks for; and the run command starts the editor with TMPDIR on a
// folder nobody may write.

#include <gtest/gtest.h>

#include <QFileInfo>

#include <signal.h>

#include "road_fixture.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/project/project_file_manager.h"
#include "works/project/works_parse_error.h"

namespace quorvel::road {
namespace {

// The backup timer's 16 s, and room for a loaded machine.
constexpr int kBackupMs = 60000;
constexpr int kPlayMs = 120000;
constexpr DrawnNote kEdit{64, 960, "", 329.63};

class RestoreRoad : public RoadFixture {
protected:
    // Each road's screenshots and run files apart.
    RestoreRoad() {
        folder_suffix_ = QLatin1Char('-') +
                         QLatin1String(::testing::UnitTest::GetInstance()->current_test_info()->name()).left(12);
    }

    // Lines of the synthesis stand-in's call record so far.
    int SynthesisCalls() const {
        QFile record(run_ + QStringLiteral("/synthesis-calls.jsonl"));
        if (!record.open(QIODevice::ReadOnly)) {
            return 0;
        }
        return static_cast<int>(record.readAll().count('\n'));
    }

    // The newest auto-backup in the user's data folder, if written after `after`.
    QString BackupWrittenAfter(const QDateTime& after) const {
        const QFileInfoList backups =
            QDir(home_ + QStringLiteral("/.local/share/Brisel/Quorvel3/auto_backup"))
                .entryInfoList({QStringLiteral("*.qvp3")}, QDir::Files, QDir::Time);
        return !backups.isEmpty() && backups.first().lastModified() > after ? backups.first().filePath() : QString();
    }

    // The sung notes of a project; -1 when it does not load.
    static int NoteCount(const QString& project) {
        WorksParseError error(WorksParseError::kNoError);
        const std::shared_ptr<Work> work = ProjectFileManager::Load(project, &error);
        if (work == nullptr) {
            return -1;
        }
        int notes = 0;
        for (const std::shared_ptr<Pattern>& pattern : work != nullptr ? work->GetSingPatterns()
                                                                       : QList<std::shared_ptr<Pattern>>()) {
            notes += static_cast<int>(std::static_pointer_cast<SingPattern>(pattern)->note_count());
        }
        return notes;
    }

    // The agreement ticked and accepted, then the QR code the stand-in scans.
    void LogInThroughTheAgreement() {
        AcceptAgreementForQrLogin();
        ScreenshotNow();
        editor_->WaitFor(Line(QStringLiteral("^account refresh success is_user_request=true$")), kLoginMs,
                         QStringLiteral("the login"));
    }
};

TEST_F(RestoreRoad, AWorkTheEditorCrashedOnIsRestoredAfterTheLoginAndPlays) {
    if (!OpenDisplayAndEditor()) {
        return;
    }
    LogInAndCreate();
    QString backup;
    Step(4, "edit", [&] {
        editor_->Mark();
        hands_->Click(Where(QStringLiteral("pattern 0 0")).Centre());
        editor_->WaitFor(Line(QStringLiteral("^pointer released$")), kReactMs, QStringLiteral("the click"));
        PickPenBefore(kEdit);
        DrawNote(kEdit);
    });
    Step(5, "backup", [&] {
        const QDateTime edited = QDateTime::currentDateTime();
        QElapsedTimer clock;
        clock.start();
        while ((backup = BackupWrittenAfter(edited)).isEmpty() || NoteCount(backup) != 1) {
            if (clock.elapsed() > kBackupMs) {
                throw RoadFailure(QStringLiteral("no auto-backup with the drawn note (newest: %1)").arg(backup));
            }
            QThread::msleep(500);
        }
    });
    Step(6, "crash", [&] {
        ::kill(static_cast<pid_t>(editor_->editor_pid()), SIGSEGV);
        int exit_code = 0;
        if (!editor_->WaitForExit(kExitMs, &exit_code)) {
            throw RoadFailure(QStringLiteral("the run did not end after the crash"));
        }
    });
    int calls_before = 0;
    Step(7, "restart", [&] {
        calls_before = SynthesisCalls();
        const QString second = run_ + QStringLiteral("/after-crash");
        QDir().mkpath(second);
        editor_ = std::make_unique<EditorSession>(launcher_, EditorEnvironment(), second);
        editor_->Start();
        WaitForActiveWindow(QStringLiteral("quorvel__UploadCrashDialog"), kStartMs);
        ScreenshotNow();
        editor_->Mark();
        ClickWidget(QStringLiteral("cancel_bt"));  // 拒绝
        WaitForActiveWindow(QStringLiteral("quorvel__OpSelDialog"), kStartMs);
    });
    Step(8, "restore-login", [&] {
        editor_->Mark();
        ClickWidget(QStringLiteral("confirm_bt"));  // 确定
        LogInThroughTheAgreement();
        WaitForWindow(QStringLiteral("quorvel__CreateAgreement1Dialog"));
        ClickText(QStringLiteral("我已知悉"));
        WaitForWindow(QStringLiteral("create_main_window"), kStartMs);
        editor_->WaitFor(Line(QStringLiteral("^work opened \\d+ -$")), kStartMs, QStringLiteral("the restored work"));
    });
    Step(9, "play", [&] {
        editor_->Mark();
        ClickWidget(QStringLiteral("play_or_pause_btn_"));
        editor_->WaitFor(Line(QStringLiteral("^play requested$")), kReactMs, QStringLiteral("play"));
        editor_->WaitFor(Line(QStringLiteral("^rendering request ")), kPlayMs, QStringLiteral("a rendering request"));
        editor_->WaitFor(Line(QStringLiteral("^playback at 1 s$")), kPlayMs, QStringLiteral("the position moving"));
        ScreenshotNow();
        if (SynthesisCalls() <= calls_before) {
            throw RoadFailure(QStringLiteral("the synthesis stand-in recorded no call for the restored work"));
        }
        editor_->Mark();
        ClickWidget(QStringLiteral("stop_btn_"));
        editor_->WaitFor(Line(QStringLiteral("^playback stopped at ")), kReactMs, QStringLiteral("the stop"));
    });
}

TEST_F(RestoreRoad, AFileOnTheCommandLineOpensAfterTheLoginTheStartAskedFor) {
    const QString song = home_ + QStringLiteral("/waiting-song.qvp3");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_SOURCE_DIR "/fuzz/project/qvp3/seeds/song.qvp3"), song));
    if (!OpenDisplayAndEditor()) {
        return;
    }
    Step(1, "start-with-file", [&] {
        editor_->Start({song});
        WaitForActiveWindow(QStringLiteral("quorvel__HomeWidget"), kStartMs);
        editor_->WaitFor(Line(QStringLiteral("^account refresh (success|failure) ")), kStartMs,
                         QStringLiteral("the account refresh"));
        WaitForFocusBackOn(QStringLiteral("quorvel__HomeWidget"));
        WhereOnceShown(QStringLiteral("text 登录后将打开：waiting-song.qvp3"));
    });
    Step(2, "start-creating", [&] {
        editor_->Mark();
        ClickWidget(QStringLiteral("jump_studio_"));
        LogInThroughTheAgreement();
    });
    Step(3, "file-opened", [&] {
        WaitForWindow(QStringLiteral("create_main_window"), kStartMs);
        editor_->WaitFor(Line(QStringLiteral("^work opened \\d+ .*waiting-song\\.qvp3$")), kStartMs,
                         QStringLiteral("the waiting file"));
    });
}

// TMPDIR on a folder nobody may write: a read-only mount of its own for root,
// whom no file mode stops, the write bits off for anyone else. The launcher and
// its JACK script keep their files elsewhere and say where; the editor starts.
class ReadOnlyTemporaryFolderRoad : public RoadFixture {
protected:
    ReadOnlyTemporaryFolderRoad() {
        folder_suffix_ = QStringLiteral("-read-only-tmp");
        own_jack_server_ = true;
    }
    void TearDown() override {
        RoadFixture::TearDown();
        QFile::setPermissions(read_only_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString read_only_;
};

TEST_F(ReadOnlyTemporaryFolderRoad, TheRunCommandReachesTheEditor) {
    if (QFile::exists(QStringLiteral("/dev/snd/controlC0"))) {
        GTEST_SKIP() << "a sound card: the launcher starts no JACK script";
    }
    read_only_ = run_ + QStringLiteral("/read-only-tmp");
    ASSERT_TRUE(QDir().mkpath(read_only_));
    const QString wrapper = run_ + QStringLiteral("/launch-with-read-only-tmp");
    {
        QFile script(wrapper);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\n"
            "if [ \"$(id -u)\" = 0 ]; then\n"
            "  exec unshare -m --propagation private sh -c "
            "'mount --bind -o ro \"$TMPDIR\" \"$TMPDIR\" && exec \"$0\"' \"$ROAD_LAUNCHER\"\n"
            "fi\n"
            "chmod a-w \"$TMPDIR\" && exec \"$ROAD_LAUNCHER\"\n");
    }
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    extra_environment_.insert(QStringLiteral("ROAD_LAUNCHER"), launcher_);
    extra_environment_.insert(QStringLiteral("TMPDIR"), read_only_);
    launcher_ = wrapper;
    if (!OpenDisplayAndEditor()) {
        return;
    }
    Step(1, "start", [&] { StartAtHomePage(); });
    Step(2, "quit", [&] {
        hands_->Key(QStringLiteral("alt+F4"));
        int exit_code = -1;
        if (!editor_->WaitForExit(kExitMs, &exit_code) || exit_code != 0) {
            throw RoadFailure(QStringLiteral("the run did not end well (exit code %1)").arg(exit_code));
        }
        QFile errors(run_ + QStringLiteral("/editor-stderr.log"));
        if (!errors.open(QIODevice::ReadOnly)) {
            throw RoadFailure(QStringLiteral("no launcher output"));
        }
        const QString said = QString::fromUtf8(errors.readAll());
        for (const char* script : {"launch-editor", "with-jack"}) {
            const QString line = QStringLiteral("%1: the temporary folder %2 cannot be written; this run's files are in ")
                                     .arg(QLatin1String(script), read_only_);
            if (!said.contains(line)) {
                throw RoadFailure(QStringLiteral("%1 did not say where its files went").arg(QLatin1String(script)));
            }
        }
        if (!QDir(read_only_).isEmpty()) {
            throw RoadFailure(QStringLiteral("something was written into the read-only folder"));
        }
    });
}

}  // namespace
}  // namespace quorvel::road
