// The server jobs' road: after the login a person imports a sung file, turns its
// pattern into notes from the pattern's tools, follows the job in the task list,
// is refused a second job on a copy of the same file, separates a second file into
// a folder of their own and gets a singing track and two audio tracks. The saved
// project and the folder are read back; the jobs' times go to job-times.txt.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "road_fixture.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/note.h"
#include "works/bean/pattern_track.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"
#include "works/project/project_file_manager.h"
#include "works/project/works_parse_error.h"

namespace quorvel::road {
namespace {

constexpr int kSaveMs = 30000;
// Each job waits twice for the service (15 s each) before its result is there.
constexpr int kJobsMs = 90000;
// The sung take: a second of silence, eight notes of half a second each, a
// second of silence, which the stand-in's job transcribes.
const QList<int> kSungKeys = {57, 60, 62, 64, 62, 60, 59, 57};
constexpr double kFirstNoteSeconds = 1.0;
constexpr double kNoteSeconds = 0.5;

QString SoxMelody(const QString& path) {
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                          QStringLiteral("1"), path, QStringLiteral("synth"), QStringLiteral("1"),
                          QStringLiteral("sine"), QStringLiteral("100"), QStringLiteral("vol"), QStringLiteral("0")};
    for (const int key : kSungKeys) {
        arguments << QStringLiteral(":") << QStringLiteral("synth") << QString::number(kNoteSeconds)
                  << QStringLiteral("sine") << QString::number(440.0 * std::pow(2.0, (key - 69) / 12.0));
    }
    arguments << QStringLiteral(":") << QStringLiteral("synth") << QStringLiteral("1") << QStringLiteral("sine")
              << QStringLiteral("100") << QStringLiteral("vol") << QStringLiteral("0");
    RunTool(QStringLiteral("sox"), arguments, 30000);
    return path;
}

QString Sox(const QString& path, const QString& frequency) {
    RunTool(QStringLiteral("sox"),
            {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
             QStringLiteral("1"), path, QStringLiteral("synth"), QStringLiteral("6"), QStringLiteral("sine"),
             frequency},
            30000);
    return path;
}

class JobsRoad : public RoadFixture {
protected:
    // The line index of the toast of `level` whose text starts with `prefix`.
    qsizetype WaitForToast(const QString& prefix, int level = 0, int timeout_ms = kReactMs) {
        return editor_->WaitForIndex(Line(QStringLiteral("^toast %1 %2").arg(level).arg(Regex(prefix))), timeout_ms,
                                     QStringLiteral("the toast \"%1\"").arg(prefix));
    }

    // The first line since the editor started that matches, waiting for it as
    // long as `timeout_ms`: a job may end while the road is busy elsewhere.
    qsizetype WaitForAnyTime(const QString& pattern, int timeout_ms, const QString& what) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const QList<qsizetype> found = editor_->Find(Line(pattern));
            if (!found.isEmpty()) {
                return found.first();
            }
            if (clock.elapsed() > timeout_ms) {
                throw RoadFailure(QStringLiteral("no %1 within %2 s").arg(what).arg(timeout_ms / 1000));
            }
            editor_->Mark();  // reads what the editor printed meanwhile
            QThread::msleep(200);
        }
    }

    bool TaskButtonShown() {
        try {
            Where(QStringLiteral("widget quorvel__TaskLoading"));
            return true;
        } catch (const RoadFailure&) {
            return false;
        }
    }

    // Seconds from the job's "添加任务成功" to its end.
    double JobSeconds(qsizetype added, qsizetype done) const {
        return (editor_->ArrivalMs(done) - editor_->ArrivalMs(added)) / 1000.0;
    }
};

TEST_F(JobsRoad, VoiceToMidiAndSeparationFromTheWindow) {
    const QString vocal = SoxMelody(home_ + QStringLiteral("/vocal.wav"));
    const QString copy = home_ + QStringLiteral("/vocal copy.wav");
    ASSERT_TRUE(QFile::copy(vocal, copy));
    const QString second = Sox(home_ + QStringLiteral("/duet.wav"), QStringLiteral("330"));
    const QString folder = home_ + QStringLiteral("/separated");
    const QString saved_project = home_ + QStringLiteral("/jobs-road.qvp3");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(home_ + QStringLiteral("/Desktop")));

    if (!OpenDisplayAndEditor()) {
        return;
    }
    LogInAndCreate();

    Step(4, "import-audio", [&] {
        FileMenu(QStringLiteral("导入"), QStringLiteral("导入音频"));
        ChooseFile(vocal);
        editor_->WaitFor(Line(QStringLiteral("^edit 导入音频$")), kReactMs, QStringLiteral("the audio import"));
    });

    qsizetype midi_added = -1;
    Step(5, "voice-to-midi", [&] {
        editor_->Mark();
        hands_->Click(LastTrackPattern().Centre(), 3);
        WaitForWindow(QStringLiteral("quorvel::QvMenu"));
        editor_->Mark();
        ClickText(QStringLiteral("工具"));
        WaitForWindow(QStringLiteral("quorvel::QvMenu"));
        ClickText(QStringLiteral("人声转midi"));
        WaitForActiveWindow(QStringLiteral("quorvel::DryToMidiDialog"));
        ScreenshotNow();
        editor_->Mark();
        ClickText(QStringLiteral("开始转换"));
        // The pattern plays the work's own copy of the file, which the job takes.
        midi_added = WaitForToast(QStringLiteral("添加任务成功："));
        WhereOnceShown(QStringLiteral("widget quorvel__TaskLoading"));
    });

    Step(6, "task-list", [&] {
        editor_->Mark();
        ClickWidget(QStringLiteral("quorvel__TaskLoading"));
        WaitForWindow(QStringLiteral("quorvel::TaskLayout"));
        const QRect list = Where(QStringLiteral("widget task_list_")).rect;
        for (const QString& text : {QStringLiteral("人声转midi"), QStringLiteral("vocal.wav")}) {
            if (!list.contains(Where(QStringLiteral("text ") + text).rect)) {
                throw RoadFailure(QStringLiteral("the task list shows no row with \"%1\"").arg(text));
            }
        }
        ScreenshotNow();
        editor_->Mark();
        hands_->Key(QStringLiteral("Escape"));
        editor_->WaitFor(Line(QStringLiteral("^window hidden \\S+ quorvel::TaskLayout$")), kReactMs,
                         QStringLiteral("the task list closing"));
    });

    // Opens Tools ▸ 人声伴奏分离 on `file`; the separation dialog is then active.
    auto open_separation = [&](const QString& file) {
        editor_->Mark();
        ClickText(QStringLiteral("工具"));
        WaitForWindow(QStringLiteral("QMenu"));
        ClickText(QStringLiteral("人声伴奏分离"));
        ChooseFile(file);
        WaitForActiveWindow(QStringLiteral("quorvel__VocalBgmSeparateDialog"));
    };

    Step(7, "separation-of-a-copy", [&] {
        open_separation(copy);
        editor_->Mark();
        ClickText(QStringLiteral("确认"));
        WaitForToast(QStringLiteral("添加失败：任务已存在"), 3);
    });

    qsizetype split_added = -1;
    Step(8, "separation", [&] {
        open_separation(second);
        editor_->Mark();
        ClickWidget(QStringLiteral("file_save_bt"));
        ChooseFile(folder);
        WaitForActiveWindow(QStringLiteral("quorvel__VocalBgmSeparateDialog"));
        WhereOnceShown(QStringLiteral("text ") + folder);
        ClickText(QStringLiteral(".WAV"));
        ScreenshotNow();
        editor_->Mark();
        ClickText(QStringLiteral("确认"));
        split_added = WaitForToast(QStringLiteral("添加任务成功：") + second);
    });

    Step(9, "results", [&] {
        const qsizetype midi_done =
            WaitForAnyTime(QStringLiteral("^toast 0 转换完成："), kJobsMs, QStringLiteral("\"转换完成：\""));
        const qsizetype split_done =
            WaitForAnyTime(QStringLiteral("^toast 0 分离完成："), kJobsMs, QStringLiteral("\"分离完成：\""));
        if (!editor_->Find(Line(QStringLiteral("^toast 3 任务失败"))).isEmpty()) {
            throw RoadFailure(QStringLiteral("a job failed"));
        }
        WaitForAnyTime(QStringLiteral("^edit 导入midi$"), kReactMs, QStringLiteral("the notes' import"));
        // Both separated files come in as tracks of their own, after the road's own import.
        QElapsedTimer clock;
        clock.start();
        while (editor_->Find(Line(QStringLiteral("^edit 导入音频$"))).size() < 3) {
            if (clock.elapsed() > kReactMs) {
                throw RoadFailure(QStringLiteral("the separated files did not both come in"));
            }
            editor_->Mark();
            QThread::msleep(200);
        }
        for (;;) {
            if (!TaskButtonShown()) {
                break;
            }
            if (clock.elapsed() > 2 * kReactMs) {
                throw RoadFailure(QStringLiteral("the task button stays after both jobs ended"));
            }
            QThread::msleep(200);
        }
        QFile times(screens_ + QStringLiteral("/job-times.txt"));
        if (times.open(QIODevice::WriteOnly | QIODevice::Text)) {
            QTextStream(&times) << "wav2midi\t" << QString::number(JobSeconds(midi_added, midi_done), 'f', 2)
                                << " s\nwavsplit\t" << QString::number(JobSeconds(split_added, split_done), 'f', 2)
                                << " s\n";
        }
        std::cout << "job times: wav2midi " << JobSeconds(midi_added, midi_done) << " s, wavsplit "
                  << JobSeconds(split_added, split_done) << " s" << std::endl;
    });

    Step(10, "save", [&] {
        SaveNewWork(saved_project, kSaveMs);
    });
    if (failed_) {
        return;
    }
    // The refused second job for the same take was the road's own doing.
    EXPECT_TRUE(editor_->Find(Line(QStringLiteral("^toast 3 (?!添加失败：任务已存在$)"))).isEmpty())
        << "an error toast showed";

    const QStringList separated = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(separated, (QStringList{"duet_bgm.wav", "duet_vocals.wav"}));

    WorksParseError error(WorksParseError::kNoError);
    const std::shared_ptr<Work> work = ProjectFileManager::Load(saved_project, &error);
    ASSERT_NE(work, nullptr) << error.ErrorText().toStdString();
    // Every imported file plays from the work's own copy: the patterns go by their names.
    std::shared_ptr<AudioPattern> source;
    QStringList audio_names;
    QList<std::shared_ptr<SingPattern>> sung;
    for (const std::shared_ptr<Track>& track : work->tracks()) {
        const auto patterns = std::dynamic_pointer_cast<PatternTrack>(track);
        for (const std::shared_ptr<Pattern>& pattern : patterns != nullptr ? patterns->patterns()
                                                                           : QList<std::shared_ptr<Pattern>>()) {
            if (const auto audio = std::dynamic_pointer_cast<AudioPattern>(pattern)) {
                audio_names << audio->name();
                if (audio->name() == QLatin1String("vocal")) {
                    source = audio;
                }
            } else if (const auto notes = std::dynamic_pointer_cast<SingPattern>(pattern)) {
                if (!notes->notes().isEmpty()) {
                    sung << notes;
                }
            }
        }
    }
    std::sort(audio_names.begin(), audio_names.end());
    EXPECT_EQ(audio_names, (QStringList{"duet_bgm", "duet_vocals", "vocal"}));
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(sung.size(), 1) << "one singing pattern with the job's notes";
    const int from = source->real_pos() + source->play_pos();
    const int to = from + source->play_dur();
    // The take's keys, each starting on its half second of the take, give or take
    // the job's grid cell (125 ms).
    const double take_start = work->TickToTime(source->real_pos());
    const int cell = work->TimeToTick(take_start + 0.125) - work->TimeToTick(take_start);
    QList<int> keys;
    for (const std::shared_ptr<Note>& note : sung.first()->notes()) {
        const int start = sung.first()->real_pos() + note->start();
        EXPECT_GE(start, from);
        EXPECT_LE(start + note->width(), to);
        const double seconds = kFirstNoteSeconds + kNoteSeconds * keys.size();
        EXPECT_NEAR(start, work->TimeToTick(take_start + seconds), cell) << keys.size();
        keys << note->key_index();
    }
    EXPECT_EQ(keys, kSungKeys);
}

}  // namespace
}  // namespace quorvel::road
