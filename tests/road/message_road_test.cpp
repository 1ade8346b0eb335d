// The messages' road: a new user in a fresh home, which has no Desktop folder,
// exports the new work's audio through the real dialogs into the folder they
// propose and saves the work. Each success toast must stay above the editor in
// the window manager's stacking, though the editor is raised again once the
// dialogs close, and show in the screenshot. No toast takes the keys: Escape
// still closes the export dialog its refusal speaks for, and Ctrl+Z acts while
// a save's toast shows. Last the window is made smaller, and the track view
// keeps a track row in sight.

#include "road_fixture.h"

#include <cstdlib>
#include <functional>

namespace quorvel::road {
namespace {

constexpr int kExportMs = 120000;
constexpr int kSaveMs = 30000;
// The focus keeper raises the editor once the event loop has turned after the
// dialogs closed; the window manager restacks soon after.
constexpr int kRestackMs = 800;
// How long a toast's frame may take to reach the screen once it shows.
constexpr int kToastDrawnMs = 2000;

class MessageRoad : public RoadFixture {
protected:
    // The root's child holding the window: the window manager's frame, or the
    // window itself when it has none.
    QString TopLevelOf(quint64 id) {
        const QRegularExpression root(QStringLiteral("Root window id: (0x[0-9a-f]+)"));
        const QRegularExpression parent(QStringLiteral("Parent window id: (0x[0-9a-f]+)"));
        QString window = Hex(id);
        for (int depth = 0; depth < 8; ++depth) {
            const QString tree = QString::fromUtf8(X(QStringLiteral("xwininfo"),
                                                     {QStringLiteral("-id"), window, QStringLiteral("-tree")})
                                                       .out);
            const QString above = parent.match(tree).captured(1);
            if (above.isEmpty() || above == root.match(tree).captured(1)) {
                return window;
            }
            window = above;
        }
        throw RoadFailure(QStringLiteral("no top-level window above %1").arg(Hex(id)));
    }

    // How many of the root's children lie above the window's. xwininfo lists them
    // from the top down (the server's bottom-to-top order, reversed).
    int WindowsAbove(quint64 id) {
        const QString top_level = TopLevelOf(id);
        const QStringList lines = QString::fromUtf8(
            X(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")}).out)
                                      .split(QLatin1Char('\n'));
        int above = 0;
        for (const QString& line : lines) {
            const QString word = line.trimmed().section(QLatin1Char(' '), 0, 0);
            if (!word.startsWith(QLatin1String("0x"))) {
                continue;
            }
            if (word == top_level) {
                return above;
            }
            ++above;
        }
        throw RoadFailure(QStringLiteral("%1 is not among the root's children").arg(top_level));
    }

    // The window's frame as the window manager placed it, title bar included.
    QRect FrameOf(quint64 id) {
        const QString info = QString::fromUtf8(X(QStringLiteral("xwininfo"), {QStringLiteral("-id"), TopLevelOf(id)}).out);
        const auto number = [&info](const char* label) {
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label))).match(info);
            if (!match.hasMatch()) {
                throw RoadFailure(QStringLiteral("xwininfo gave no %1: %2").arg(QLatin1String(label), info));
            }
            return match.captured(1).toInt();
        };
        return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                     number("Height"));
    }

    // The toast window once it holds `text`: a message waits while the one before
    // it is still on screen.
    EditorSession::Place ToastShowing(const QString& text) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            try {
                const EditorSession::Place toast = Where(QStringLiteral("window quorvel::QvToast"));
                if (toast.rect.contains(Where(QStringLiteral("text ") + text).rect)) {
                    return toast;
                }
            } catch (const RoadFailure&) {
                // between two messages the toast is hidden
            }
            if (clock.elapsed() > kReactMs) {
                throw RoadFailure(QStringLiteral("the toast never showed \"%1\"").arg(text));
            }
            QThread::msleep(100);
        }
    }

    // The toast gone from the screen, so the next message shows anew (an equal text
    // on screen would be dropped).
    void WaitForToastGone() {
        QElapsedTimer clock;
        clock.start();
        while (Shows(QStringLiteral("window quorvel::QvToast"))) {
            if (clock.elapsed() > kReactMs) {
                throw RoadFailure(QStringLiteral("the toast never went"));
            }
            QThread::msleep(100);
        }
    }

    // No toast was ever the active window.
    void ExpectNoToastActivated() {
        if (!editor_->Find(Line(QStringLiteral("^window activated \\S+ quorvel::QvToast$"))).isEmpty()) {
            throw RoadFailure(QStringLiteral("a toast took the activation"));
        }
    }

    // The toast on screen with `text`, over the editor by the stacking, and its
    // box in the screenshot: the dark frame around its text, not the editor.
    // On a loaded machine the toast's few seconds may end before the screen
    // is read; `show_again`, when given, brings the same toast back for
    // another look.
    void ExpectToastAboveTheEditor(const QString& text, const std::function<void()>& show_again = {}) {
        constexpr int kLooks = 3;
        for (int look = 1;; ++look) {
            if (ToastSeenAboveTheEditor(text)) {
                return;
            }
            if (!show_again || look == kLooks) {
                throw RoadFailure(QStringLiteral("the toast \"%1\" went before its frame was seen on the screen")
                                      .arg(text));
            }
            WaitForToastGone();
            editor_->Mark();
            show_again();
        }
    }

    // One look at the toast showing `text`: false when it went before the
    // look ended.
    bool ToastSeenAboveTheEditor(const QString& text) {
        const EditorSession::Place toast = ToastShowing(text);
        QThread::msleep(kRestackMs);
        const EditorSession::Place editor = Where(QStringLiteral("window create_main_window"));
        int over_toast = 0;
        int over_editor = 0;
        try {
            over_toast = WindowsAbove(toast.note.toULongLong());
            over_editor = WindowsAbove(editor.note.toULongLong());
        } catch (const RoadFailure&) {
            if (!Shows(QStringLiteral("window quorvel::QvToast"))) {
                return false;
            }
            throw;
        }
        ScreenshotNow();
        if (over_toast >= over_editor) {
            throw RoadFailure(QStringLiteral("the toast \"%1\" lies under the editor (%2 windows above it, %3 above the editor)")
                                  .arg(text)
                                  .arg(over_toast)
                                  .arg(over_editor));
        }
        // The frame's colour just inside its left edge, beside the icon. A
        // toast shown again for a queued message is mapped and drawn a moment
        // after the editor says so: the screen is read again for a while.
        QElapsedTimer drawn;
        drawn.start();
        for (;;) {
            const ToolResult pixel = RunTool(
                QStringLiteral("convert"),
                {StepScreen(), QStringLiteral("-crop"),
                 QStringLiteral("1x1+%1+%2").arg(toast.rect.left() + 5).arg(toast.rect.center().y()),
                 QStringLiteral("-format"), QStringLiteral("%[hex:p{0,0}]"), QStringLiteral("info:")},
                30000);
            const QString colour = QString::fromLatin1(pixel.out).trimmed().left(6).toUpper();
            if (colour == QLatin1String("282C30")) {
                return true;
            }
            if (!Shows(QStringLiteral("window quorvel::QvToast"))) {
                return false;
            }
            if (drawn.elapsed() > kToastDrawnMs) {
                throw RoadFailure(QStringLiteral("the screenshot shows %1 where the toast's frame is").arg(colour));
            }
            QThread::msleep(150);
            ScreenshotNow();
        }
    }
};

TEST_F(MessageRoad, ToastsStayAboveTheEditorAndLeaveItTheKeysAndASmallerWindowKeepsATrackInSight) {
    ASSERT_FALSE(QDir(home_ + QStringLiteral("/Desktop")).exists());
    if (!OpenDisplayAndEditor()) {
        return;
    }
    LogInAndCreate();

    Step(4, "refused-export", [&] {
        editor_->Mark();
        ClickWidget(QStringLiteral("export_btn_"));
        WaitForActiveWindow(QStringLiteral("quorvel__ExportAudioSettingDialog"));
        ClickWidget(QStringLiteral("file_name_edit"));
        hands_->Key(QStringLiteral("ctrl+a"));
        hands_->Key(QStringLiteral("BackSpace"));
        editor_->Mark();
        ClickText(QStringLiteral("确认"));
        const QString refusal = QStringLiteral("路径或文件名不能为空哦");
        editor_->WaitFor(Line(QStringLiteral("^toast \\d+ %1$").arg(Regex(refusal))), kReactMs,
                         QStringLiteral("the empty name's toast"));
        ToastShowing(refusal);
        ScreenshotNow();
        // The keys are still the dialog's: Escape closes it.
        editor_->Mark();
        hands_->Key(QStringLiteral("Escape"));
        editor_->WaitFor(Line(QStringLiteral("^window hidden \\S+ quorvel::ExportAudioSettingDialog$")), kReactMs,
                         QStringLiteral("the export dialog closing on Escape after its toast"));
        ExpectNoToastActivated();
    });

    Step(5, "export-audio", [&] {
        WaitForToastGone();
        editor_->Mark();
        ClickWidget(QStringLiteral("export_btn_"));
        WaitForActiveWindow(QStringLiteral("quorvel__ExportAudioSettingDialog"));
        // No Desktop: the home folder is proposed.
        if (!Where(QStringLiteral("widget file_path_label")).rect.contains(Where(QStringLiteral("text ") + home_).rect)) {
            throw RoadFailure(QStringLiteral("the export does not propose the home folder ") + home_);
        }
        ClickWidget(QStringLiteral("file_name_edit"));
        hands_->Key(QStringLiteral("ctrl+a"));
        hands_->Type(QStringLiteral("road-toast"));
        editor_->Mark();
        ClickText(QStringLiteral("确认"));
        WaitForActiveWindow(QStringLiteral("quorvel__ExportHintDialog"));
        ClickText(QStringLiteral("直接导出"));
        const QString done = QStringLiteral("导出成功：") + home_;
        editor_->WaitFor(Line(QStringLiteral("^toast 2 %1$").arg(Regex(done))), kExportMs, QStringLiteral("the export's toast"));
        ExpectToastAboveTheEditor(done);
    });

    Step(6, "save", [&] {
        SaveNewWork(home_ + QStringLiteral("/road-toast.qvp3"), kSaveMs);
        editor_->WaitFor(Line(QStringLiteral("^toast 0 工程保存成功$")), kSaveMs, QStringLiteral("the save's toast"));
        ExpectToastAboveTheEditor(QStringLiteral("工程保存成功"), [&] {
            hands_->Key(QStringLiteral("ctrl+s"));
            editor_->WaitFor(Line(QStringLiteral("^toast \\d+ 工程保存成功$")), kSaveMs,
                             QStringLiteral("the save's toast again"));
        });
    });

    Step(7, "undo-under-toast", [&] {
        WaitForToastGone();
        editor_->Mark();
        ClickWidget(QStringLiteral("add_singer_"));
        WaitForWindow(QStringLiteral("quorvel::QvMenu"));
        ClickTextOnceShown(QStringLiteral("新建音频轨"));
        editor_->WaitFor(Line(QStringLiteral("^edit 添加轨道$")), kReactMs, QStringLiteral("the new track"));
        const int index = UndoIndex();
        editor_->Mark();
        hands_->Key(QStringLiteral("ctrl+s"));
        editor_->WaitFor(Line(QStringLiteral("^toast \\d+ 工程保存成功$")), kSaveMs, QStringLiteral("the second save's toast"));
        ToastShowing(QStringLiteral("工程保存成功"));
        // While the toast shows, the editor still has the keys.
        editor_->Mark();
        hands_->Key(QStringLiteral("ctrl+z"));
        WaitForUndoIndex(index - 1, QStringLiteral("Ctrl+Z while the save's toast shows"));
        ScreenshotNow();
        ExpectNoToastActivated();
    });

    Step(8, "restored-frame-on-screen", [&] {
        const EditorSession::Place window = Where(QStringLiteral("window create_main_window"));
        if (window.rect.width() < 1900) {
            throw RoadFailure(QStringLiteral("the editor does not start maximised"));
        }
        // A double click on the title bar restores the window, as a person does:
        // the whole frame, title bar included, stays on the screen.
        hands_->DoubleClick(QPoint(window.rect.center().x(), window.rect.top() - 8));
        const QRect screen(0, 0, 1920, 1080);
        QElapsedTimer clock;
        clock.start();
        QRect frame;
        // Restored once the client rectangle leaves the maximised one; then the frame must come to lie on the screen.
        while (Where(QStringLiteral("window create_main_window")).rect == window.rect ||
               !screen.contains(frame = FrameOf(window.note.toULongLong()))) {
            if (clock.elapsed() > kReactMs && frame.isNull()) {
                throw RoadFailure(QStringLiteral("the double click on the title bar did not restore the window"));
            }
            if (clock.elapsed() > kReactMs) {
                throw RoadFailure(QStringLiteral("the restored window's frame lies at %1,%2 %3×%4, beyond the screen")
                                      .arg(frame.x())
                                      .arg(frame.y())
                                      .arg(frame.width())
                                      .arg(frame.height()));
            }
            QThread::msleep(200);
        }
    });

    Step(9, "smaller-window", [&] {
        // The restored window is made 1280×720.
        const EditorSession::Place window = Where(QStringLiteral("window create_main_window"));
        X(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), Hex(window.note.toULongLong()), QStringLiteral("1280"),
                                      QStringLiteral("720")});
        QElapsedTimer clock;
        clock.start();
        while (Where(QStringLiteral("widget create_main_window")).rect.size() != QSize(1280, 720)) {
            if (clock.elapsed() > kReactMs) {
                throw RoadFailure(QStringLiteral("the window did not become 1280×720"));
            }
            QThread::msleep(200);
        }
        // The docks follow once the layout has turned.
        QThread::msleep(kRestackMs);
        ScreenshotNow();
        const QRect tracks = Where(QStringLiteral("widget quorvel__TrackArea")).rect;
        const QRect header = Where(QStringLiteral("widget quorvel__SingerHeadItem")).rect;
        const QRect piano = Where(QStringLiteral("widget dock_piano")).rect;
        if (header.top() < tracks.top() || header.bottom() > tracks.bottom() || header.bottom() >= piano.top()) {
            throw RoadFailure(QStringLiteral("no track header in sight: header %1,%2 %3 high, track view %4 to %5, roll from %6")
                                  .arg(header.left())
                                  .arg(header.top())
                                  .arg(header.height())
                                  .arg(tracks.top())
                                  .arg(tracks.bottom())
                                  .arg(piano.top()));
        }
        // The roll keeps the two thirds of the height it opened with.
        if (std::abs(piano.height() - 720 * 2 / 3) > 3) {
            throw RoadFailure(QStringLiteral("the roll is %1 px high in a 720 px window").arg(piano.height()));
        }
    });
}

}  // namespace
}  // namespace quorvel::road
