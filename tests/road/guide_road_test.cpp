// The guide road: a new user's first editor window walks them through the
// beginner guide, has them draw the tutorial note and play it, and the saved
// project holds the tutorial melody with that note.

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>

#include "road_fixture.h"
#include "works/bean/note.h"
#include "works/bean/pattern_track.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"
#include "works/project/project_file_manager.h"
#include "works/project/works_parse_error.h"

namespace quorvel::road {
namespace {

constexpr int kSaveMs = 30000;
constexpr int kPlayMs = 120000;
// The card areas a person presses: "下一个"/"开始创作" and "跳过介绍".
const QPoint kCardNext(270, 155);
// The tutorial note the piano roll leaves for the user: tick 3840 of its
// pattern, key 66.
constexpr int kTutorialTick = 3840;
constexpr int kTutorialKey = 66;
constexpr int kTutorialLength = 240;

class GuideRoad : public RoadFixture {
protected:
    GuideRoad() {
        folder_suffix_ = QStringLiteral("-guide");
        unseen_guides_ = GuideFlags();
        walks_beginner_guide_ = true;
    }

    // A card has a moment to be placed by the window manager before it is pressed.
    void WaitForCard(const QString& card_class) {
        WaitForWindow(QStringLiteral("quorvel::") + card_class);
        QThread::msleep(300);
    }
};

TEST_F(GuideRoad, ANewUserDrawsTheTutorialNoteAndPlaysIt) {
    const QString saved_project = home_ + QStringLiteral("/guide-song.qvp3");
    if (!OpenDisplayAndEditor()) {
        return;
    }
    LogInAndCreate();

    Step(4, "cards", [&] {
        WaitForCard(QStringLiteral("GuideDialog"));
        // Steps 1 to 4 with "下一个", then "开始创作" on step 5.
        for (int step = 1; step <= 5; ++step) {
            editor_->Mark();
            if (step == 5) {
                Screenshot(StepScreen());
                step_screen_taken_ = true;
            }
            ClickCard(QStringLiteral("GuideDialog"), kCardNext);
            editor_->WaitFor(Line(QStringLiteral("^window hidden \\S+ quorvel::GuideDialog$")), kReactMs,
                             QStringLiteral("card %1 closing").arg(step));
            if (step < 5) {
                WaitForCard(QStringLiteral("GuideDialog"));
            }
        }
        WaitForCard(QStringLiteral("NoteGuideDialog"));
    });

    Step(5, "tutorial-note", [&] {
        const QList<qsizetype> shown = editor_->Find(Line(QStringLiteral("^piano pattern ")));
        if (shown.isEmpty()) {
            throw RoadFailure(QStringLiteral("the piano roll shows no pattern"));
        }
        const EditorSession::Place cell =
            Where(QStringLiteral("roll %1 %2").arg(kTutorialTick + kTutorialLength / 2).arg(kTutorialKey));
        if (cell.note != QLatin1String("in")) {
            throw RoadFailure(QStringLiteral("the tutorial note's cell is out of the roll's view"));
        }
        editor_->Mark();
        hands_->Click(cell.rect.topLeft());
        editor_->WaitFor(Line(QStringLiteral("^edit 添加音符$")), kReactMs, QStringLiteral("the tutorial note"));
        WaitForCard(QStringLiteral("NoteGuideDialog"));
    });

    // The lyric editor the guide opens on the note takes what the person types.
    Step(6, "lyric-card", [&] {
        editor_->Mark();
        hands_->Type(QStringLiteral("la"));
        hands_->Key(QStringLiteral("Return"));
        editor_->WaitFor(Line(QStringLiteral("^edit 音符歌词修改$")), kReactMs, QStringLiteral("the typed lyric"));
        editor_->Mark();
        const QRect window = Where(QStringLiteral("widget create_main_window")).rect;
        hands_->Click(window.center());
        WaitForCard(QStringLiteral("GuideDialog"));
    });

    Step(7, "play", [&] {
        editor_->Mark();
        ClickWidget(QStringLiteral("play_or_pause_btn_"));
        editor_->WaitFor(Line(QStringLiteral("^playback started at ")), kPlayMs, QStringLiteral("playback"));
        if (BeginnerGuideShows()) {
            throw RoadFailure(QStringLiteral("the guide still covers the window"));
        }
        Screenshot(StepScreen());
        step_screen_taken_ = true;
        editor_->Mark();
        ClickWidget(QStringLiteral("stop_btn_"));
        editor_->WaitFor(Line(QStringLiteral("^playback stopped at ")), kReactMs, QStringLiteral("the stop"));
    });

    Step(8, "save", [&] { SaveNewWork(saved_project, kSaveMs); });

    // Watched again from the Help menu, the guide is left with Escape, and the
    // window answers clicks again.
    Step(9, "guide-again", [&] {
        ChooseFromMenuBar(QStringLiteral("帮助"), QStringLiteral("功能介绍"));
        LeaveBeginnerGuideByEscape(StepScreen());
        step_screen_taken_ = true;
        OpenAndCloseMenu(QStringLiteral("帮助"));
    });
    if (failed_) {
        return;
    }
    EXPECT_TRUE(editor_->Find(Line(QStringLiteral("^toast 3 "))).isEmpty()) << "an error toast showed";

    WorksParseError error(WorksParseError::kNoError);
    const std::shared_ptr<Work> work = ProjectFileManager::Load(saved_project, &error);
    ASSERT_NE(work, nullptr) << error.ErrorText().toStdString();
    QList<QPair<int, int>> notes;  // (start in the pattern, key)
    QString tutorial_lyric;
    for (const std::shared_ptr<Track>& track : work->tracks()) {
        const auto patterns = std::dynamic_pointer_cast<PatternTrack>(track);
        for (const std::shared_ptr<Pattern>& pattern : patterns != nullptr ? patterns->patterns()
                                                                           : QList<std::shared_ptr<Pattern>>()) {
            if (const auto sung = std::dynamic_pointer_cast<SingPattern>(pattern)) {
                for (const std::shared_ptr<Note>& note : sung->notes()) {
                    notes.append({note->start(), note->key_index()});
                    if (note->start() == kTutorialTick) {
                        tutorial_lyric = note->GetLyric();
                    }
                }
            }
        }
    }
    std::sort(notes.begin(), notes.end());
    // The melody's second bar, the inserted note included.
    const QList<QPair<int, int>> expected{{1920, 61}, {2160, 61}, {2400, 68}, {2640, 68}, {2880, 70},
                                          {3120, 70}, {3360, 68}, {3840, 66}, {4080, 66}, {4320, 65},
                                          {4560, 65}, {4800, 63}, {5040, 63}, {5280, 61}};
    EXPECT_EQ(notes, expected);
    EXPECT_EQ(tutorial_lyric, QStringLiteral("la"));
}

}  // namespace
}  // namespace quorvel::road
