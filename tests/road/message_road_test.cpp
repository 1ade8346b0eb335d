// The messages' road: a new user in a fresh home, which has no Desktop folder,
// exports the new work's audio through the real dialogs into the folder they
// propose and saves the work. Each success toast must stay above the editor in
// the window manager's stacking, though the editor is raised again once the
// dialogs close, and show in the screenshot.

#include "road_fixture.h"

namespace quorvel::road {
namespace {

constexpr int kExportMs = 120000;
constexpr int kSaveMs = 30000;
// The focus keeper raises the editor once the event loop has turned after the
// dialogs closed; the window manager restacks soon after.
constexpr int kRestackMs = 800;

class MessageRoad : public RoadFixture {
protected:
    ToolResult X(const QString& tool, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_.name());
        return RunTool(tool, arguments, 30000, environment);
    }

    static QString Hex(quint64 id) { return QStringLiteral("0x") + QString::number(id, 16); }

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

    // The toast on screen with `text`, over the editor by the stacking, and its
    // box in the screenshot: the dark frame around its text, not the editor.
    void ExpectToastAboveTheEditor(const QString& text) {
        const EditorSession::Place toast = ToastShowing(text);
        QThread::msleep(kRestackMs);
        const EditorSession::Place editor = Where(QStringLiteral("window create_main_window"));
        const int over_toast = WindowsAbove(toast.note.toULongLong());
        const int over_editor = WindowsAbove(editor.note.toULongLong());
        ScreenshotNow();
        if (over_toast >= over_editor) {
            throw RoadFailure(QStringLiteral("the toast \"%1\" lies under the editor (%2 windows above it, %3 above the editor)")
                                  .arg(text)
                                  .arg(over_toast)
                                  .arg(over_editor));
        }
        // The frame's colour just inside its left edge, beside the icon.
        const ToolResult pixel = RunTool(
            QStringLiteral("convert"),
            {StepScreen(), QStringLiteral("-crop"),
             QStringLiteral("1x1+%1+%2").arg(toast.rect.left() + 5).arg(toast.rect.center().y()),
             QStringLiteral("-format"), QStringLiteral("%[hex:p{0,0}]"), QStringLiteral("info:")},
            30000);
        const QString colour = QString::fromLatin1(pixel.out).trimmed().left(6).toUpper();
        if (colour != QLatin1String("282C30")) {
            throw RoadFailure(QStringLiteral("the screenshot shows %1 where the toast's frame is").arg(colour));
        }
    }
};

TEST_F(MessageRoad, SuccessToastsStayAboveTheEditorInAHomeWithoutDesktop) {
    ASSERT_FALSE(QDir(home_ + QStringLiteral("/Desktop")).exists());
    if (!OpenDisplayAndEditor()) {
        return;
    }
    LogInAndCreate();

    Step(4, "export-audio", [&] {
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

    Step(5, "save", [&] {
        SaveNewWork(home_ + QStringLiteral("/road-toast.qvp3"), kSaveMs);
        editor_->WaitFor(Line(QStringLiteral("^toast 0 工程保存成功$")), kSaveMs, QStringLiteral("the save's toast"));
        ExpectToastAboveTheEditor(QStringLiteral("工程保存成功"));
    });
}

}  // namespace
}  // namespace quorvel::road
