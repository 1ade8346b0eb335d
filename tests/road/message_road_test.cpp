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

    // Where the window stands among the root's children, which xwininfo lists
    // from the bottom to the top.
    int StackPlace(quint64 id) {
        const QString top_level = TopLevelOf(id);
        const QStringList lines = QString::fromUtf8(
            X(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")}).out)
                                      .split(QLatin1Char('\n'));
        int place = 0;
        for (const QString& line : lines) {
            const QString word = line.trimmed().section(QLatin1Char(' '), 0, 0);
            if (!word.startsWith(QLatin1String("0x"))) {
                continue;
            }
            if (word == top_level) {
                return place;
            }
            ++place;
        }
        throw RoadFailure(QStringLiteral("%1 is not among the root's children").arg(top_level));
    }

    // The toast on screen with `text`, over the editor by the stacking, and its
    // box in the screenshot: the dark frame around its text, not the editor.
    void ExpectToastAboveTheEditor(const QString& text) {
        QThread::msleep(kRestackMs);
        const EditorSession::Place toast = Where(QStringLiteral("window quorvel::QvToast"));
        const EditorSession::Place editor = Where(QStringLiteral("window create_main_window"));
        const int toast_place = StackPlace(toast.note.toULongLong());
        const int editor_place = StackPlace(editor.note.toULongLong());
        ScreenshotNow();
        if (toast_place <= editor_place) {
            throw RoadFailure(QStringLiteral("the toast \"%1\" lies under the editor (stacking %2 ≤ %3)")
                                  .arg(text)
                                  .arg(toast_place)
                                  .arg(editor_place));
        }
        const QRect label = Where(QStringLiteral("text ") + text).rect;
        if (!toast.rect.contains(label)) {
            throw RoadFailure(QStringLiteral("the toast does not hold \"%1\"").arg(text));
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
