// The singer library's road: after the login a person opens the singer list,
// searches a singer, stars it, reads its card, drags it onto the first track's
// head, double-clicks the rap singer and saves. The saved project is read back;
// a second start shows the star kept.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "road_fixture.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/project/project_file_manager.h"
#include "works/project/works_parse_error.h"

namespace quorvel::road {
namespace {

constexpr int kSaveMs = 30000;
constexpr int kDragPauseMs = 150;
// The web stand-in's catalogue.
const QString kStarred = QStringLiteral("Aster");
const QString kStarredId = QStringLiteral("0b6f3a52-9d1e-4c8a-8a41-3f1b7c2e5a01");
const QString kOther = QStringLiteral("Coral");
const QString kRapper = QStringLiteral("Stand-in rapper");
const QString kRapperId = QStringLiteral("fdf0e0c3-2b45-4dd3-b3c7-70fdfa55457f");

class SingerRoad : public RoadFixture {
protected:
    // Asks again until `query` shows (true) or, with `shown` false, until it is gone.
    EditorSession::Place WaitUntil(const QString& query, bool shown = true) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            try {
                const EditorSession::Place place = Where(query);
                if (shown) {
                    return place;
                }
            } catch (const RoadFailure&) {
                if (!shown) {
                    return {};
                }
            }
            if (clock.elapsed() > kReactMs) {
                throw RoadFailure(QStringLiteral("%1 never %2").arg(query, QLatin1String(shown ? "showed" : "went")));
            }
            QThread::msleep(200);
        }
    }

    void ToggleSingerListByMenu() {
        editor_->Mark();
        hands_->Click(WaitUntil(QStringLiteral("text 视图")).Centre());
        hands_->Click(WaitUntil(QStringLiteral("text 歌手列表")).Centre());
    }

    // 视图 ▸ 歌手列表, until the panel lists `name`. The first opening of the
    // editor (and a start after a session that left it open) shows it already:
    // the menu then hides it first.
    void OpenSingerList(const QString& name) {
        const QString panel = QStringLiteral("widget quorvel__SingerListWidget");
        if (Shows(panel)) {
            ToggleSingerListByMenu();
            WaitUntil(panel, false);
        }
        ToggleSingerListByMenu();
        WaitUntil(panel);
        WaitUntil(QStringLiteral("text ") + name);
    }
};

TEST_F(SingerRoad, SearchStarPreviewDragAndDoubleClickReachTheSavedSong) {
    const QString saved_project = home_ + QStringLiteral("/singer-song.qvp3");
    if (!OpenDisplayAndEditor()) {
        return;
    }
    LogInAndCreate();

    Step(4, "singer-list", [&] { OpenSingerList(kStarred); });

    Step(5, "search-and-star", [&] {
        ClickWidget(QStringLiteral("search_singer_"));
        hands_->Type(kStarred);
        WaitUntil(QStringLiteral("text ") + kOther, false);
        const QRect name = Where(QStringLiteral("text ") + kStarred).rect;
        const QRect star = Where(QStringLiteral("widget star_box_")).rect;
        // The only star left in view is the found card's.
        if (star.bottom() < name.top() - 64 || star.top() > name.bottom() + 64) {
            throw RoadFailure(QStringLiteral("the star in view is not the found singer's"));
        }
        editor_->Mark();
        hands_->Click(star.center());
        editor_->WaitFor(Line(QStringLiteral("^pointer released$")), kReactMs, QStringLiteral("the star's click"));
    });

    Step(6, "introduction", [&] {
        editor_->Mark();
        hands_->Click(Where(QStringLiteral("text ") + kStarred).Centre());
        WaitForWindow(QStringLiteral("quorvel__SingerIntroWidget"));
        WaitUntil(QStringLiteral("text 音色试听"));
        Screenshot(StepScreen());
        step_screen_taken_ = true;
        // Outside the card: the panel's top margin, where a click does nothing else.
        editor_->Mark();
        const QRect frame = Where(QStringLiteral("widget singer_list_frame_")).rect;
        hands_->Click(QPoint(frame.center().x(), frame.top() + 6));
        editor_->WaitFor(Line(QStringLiteral("^window hidden quorvel__SingerIntroWidget ")), kReactMs,
                         QStringLiteral("the card closing"));
    });

    Step(7, "drag-onto-track", [&] {
        const QPoint from = Where(QStringLiteral("text ") + kStarred).Centre();
        const QPoint head = Where(QStringLiteral("widget quorvel__SingerHeadItem")).Centre();
        editor_->Mark();
        hands_->Drag(from, {from + QPoint(8, 0), from + QPoint(30, 0), (from + head) / 2, head}, 1, kDragPauseMs);
        editor_->WaitFor(Line(QStringLiteral("^edit 替换轨道歌手$")), kReactMs, QStringLiteral("the singer's drop"));
    });

    Step(8, "rap-track", [&] {
        ClickWidget(QStringLiteral("search_singer_"));
        hands_->Key(QStringLiteral("ctrl+a"));
        hands_->Key(QStringLiteral("BackSpace"));
        const QPoint rapper = WaitUntil(QStringLiteral("text ") + kRapper).Centre();
        editor_->Mark();
        hands_->DoubleClick(rapper);
        editor_->WaitFor(Line(QStringLiteral("^edit 添加轨道$")), kReactMs, QStringLiteral("the rap track"));
        // On a busy machine the first click's 100 ms may pass before the second
        // arrives: the card then opens as well, and a click outside closes it.
        QThread::msleep(300);
        if (Shows(QStringLiteral("widget quorvel__SingerIntroWidget"))) {
            Screenshot(StepScreen());
            step_screen_taken_ = true;
            editor_->Mark();
            const QRect frame = Where(QStringLiteral("widget singer_list_frame_")).rect;
            hands_->Click(QPoint(frame.center().x(), frame.top() + 6));
            WaitUntil(QStringLiteral("widget quorvel__SingerIntroWidget"), false);
        }
    });

    Step(9, "save", [&] {
        SaveNewWork(saved_project, kSaveMs);
    });
    if (failed_) {
        return;
    }
    EXPECT_TRUE(editor_->Find(Line(QStringLiteral("^toast 3 "))).isEmpty()) << "an error toast showed";

    WorksParseError error(WorksParseError::kNoError);
    const std::shared_ptr<Work> work = ProjectFileManager::Load(saved_project, &error);
    ASSERT_NE(work, nullptr) << error.ErrorText().toStdString();
    ASSERT_GE(work->tracks().size(), 2);
    const auto first = std::dynamic_pointer_cast<SingTrack>(work->tracks().first());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ai_singer_id(), kStarredId);
    EXPECT_FALSE(first->is_rap_track());
    const auto last = std::dynamic_pointer_cast<SingTrack>(work->tracks().last());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->ai_singer_id(), kRapperId);
    EXPECT_TRUE(last->is_rap_track());

    // The same user starts again: only the starred singer stays with the star on.
    editor_->Stop();
    editor_ = std::make_unique<EditorSession>(QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/launch-editor"),
                                              EditorEnvironment(), run_);
    // The user's own folders stay; whichever agreement shows again is taken again.
    Step(10, "restart", [&] {
        editor_->Start();
        WaitForActiveWindow(QStringLiteral("quorvel__HomeWidget"), kStartMs);
        editor_->WaitFor(Line(QStringLiteral("^account refresh (success|failure) ")), kStartMs,
                         QStringLiteral("the account refresh"));
    });
    Step(11, "login-again", [&] {
        editor_->Mark();
        ClickWidget(QStringLiteral("login_btn_"));
        const QByteArray shown = editor_->WaitFor(
            Line(QStringLiteral("^window shown (quorvel__UserAgreementDialog|quorvel__LoginDialog) ")), kReactMs,
            QStringLiteral("the agreement or the QR dialog"));
        if (shown.contains("quorvel__UserAgreementDialog")) {
            WaitForActiveWindow(QStringLiteral("quorvel__UserAgreementDialog"));
            ClickWidget(QStringLiteral("agree_cb"));
            ClickWidget(QStringLiteral("post_bt"));
            WaitForWindow(QStringLiteral("quorvel__LoginDialog"));
        }
        editor_->WaitFor(Line(QStringLiteral("^account refresh success is_user_request=true$")), kLoginMs,
                         QStringLiteral("the login"));
        editor_->WaitFor(Line(QStringLiteral("^window hidden quorvel__LoginDialog ")), kReactMs,
                         QStringLiteral("the QR dialog closing"));
    });
    Step(12, "create-again", [&] {
        editor_->Mark();
        ClickWidget(QStringLiteral("jump_studio_"));
        const QByteArray shown =
            editor_->WaitFor(Line(QStringLiteral("^window shown (quorvel__CreateAgreement1Dialog|create_main_window) ")),
                             kStartMs, QStringLiteral("the editor or its notice"));
        if (shown.contains("quorvel__CreateAgreement1Dialog")) {
            ClickText(QStringLiteral("我已知悉"));
            WaitForWindow(QStringLiteral("create_main_window"), kStartMs);
        }
        editor_->WaitFor(Line(QStringLiteral("^work opened \\d+ -$")), kStartMs, QStringLiteral("the new work"));
    });
    Step(13, "star-kept", [&] {
        OpenSingerList(kOther);
        editor_->Mark();
        ClickWidget(QStringLiteral("all_collected_cb_"));
        WaitUntil(QStringLiteral("text ") + kOther, false);
        WaitUntil(QStringLiteral("text ") + kStarred);
    });
}

}  // namespace
}  // namespace quorvel::road
