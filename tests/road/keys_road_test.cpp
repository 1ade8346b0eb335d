// The keys' road: one table of the dialogs and notices a person opens from the
// editor window, each opened as a person does (menu, click, double click,
// shortcut) and held to the keyboard contract: it opens centred over the editor
// and active (read from the window manager), Escape cancels it and changes
// nothing, the editor has the keys once it closed (Ctrl+Z acts), and Return
// confirms it with the result applied. A menu holds the keys by its grab instead
// of the window manager's activation. The inline editors are held to the same
// keys, retyping what a field holds is no step, and a crash ends the road: the
// start after it asks its two questions, and its page deletes the record of
// the work saved before.
// Every point of every row is tried; the table of what held is written to
// contract-table.txt beside the screenshots.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <functional>
#include <utility>
#include <vector>

#include "road_fixture.h"

#include <signal.h>

namespace quorvel::road {
namespace {

// A point that does not hold shows within these; a loaded machine answers a
// key well inside them.
constexpr int kPointMs = 6000;
constexpr int kGoneMs = 1500;
// Centres of a dialog and the editor this far apart still count as centred (a
// framed dialog's title bar, odd sizes halved).
constexpr int kCentreSlack = 40;
constexpr int kExportMs = 60000;
// The backup timer's 16 s, and room for a loaded machine.
constexpr int kBackupMs = 60000;

enum Point { kCentred, kActive, kEscape, kKeysBack, kReturn, kPoints };
const char* const kPointNames[kPoints] = {"centred", "active", "Escape cancels", "keys back", "Return confirms"};

struct Row {
    QString name;
    // The dialog's window: its class (or object name) as the probe reports it.
    QString window;
    std::function<void()> open;
    // Before Return: what the person types (empty when nothing).
    std::function<void()> prepare;
    // Throws when Return's result is not there; empty: Return is no point of the row.
    std::function<void()> confirmed;
    // Throws when Escape left a change behind (beyond an edit, an export or a save,
    // which every row checks).
    std::function<void()> unchanged;
    // Closes what a cancel or confirm left open on the way back to the editor
    // (the export settings a label notice comes back to, a file chooser).
    std::function<void()> back_to_editor;
    // False for an inline editor, which opens at what it edits.
    bool centred = true;
    // The window the dialog opens over, whose keys come back.
    QString over = QStringLiteral("create_main_window");
    // Ctrl+Z acts only in the editor: the start page's rows leave it out.
    bool keys_back = true;
    // False where Escape is the program's end (the agreement's refusal): the
    // row only opens the dialog, and the next row goes on from it.
    bool escape = true;
    // A pop-up (a menu): it holds the keys by its grab, not by the window
    // manager's activation.
    bool popup = false;
    // What an inline editor is typed for Escape: text its field takes.
    QString typed = QStringLiteral("XY");
};

// The note the lyric box opens on, drawn into the first pattern.
constexpr DrawnNote kLyricNote{60, 960, "ab", 261.63};

class KeysRoad : public RoadFixture {
protected:
    // --- Reading the window manager ---

    quint64 WindowId(const QString& window) {
        const EditorSession::Place place = Where(QStringLiteral("window ") + window);
        return place.note.toULongLong();
    }
    QRect XGeometry(quint64 id) {
        const QString out =
            QString::fromUtf8(X(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(id)}).out);
        const QRegularExpressionMatch position = QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(out);
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(out);
        if (!position.hasMatch() || !size.hasMatch()) {
            throw RoadFailure(QStringLiteral("xdotool gave no geometry: ") + out);
        }
        return QRect(position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(),
                     size.captured(2).toInt());
    }
    quint64 ActiveWindow() {
        return X(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).out.trimmed().toULongLong();
    }
    bool Shown(const QString& window) { return Shows(QStringLiteral("window ") + window); }

    // --- The points ---

    void WaitShown(const QString& window) { WaitForWindow(window, kReactMs); }

    void ExpectActive(const QString& window) {
        const quint64 id = WindowId(window);
        QElapsedTimer clock;
        clock.start();
        quint64 active = 0;
        while ((active = ActiveWindow()) != id) {
            if (clock.elapsed() > kPointMs) {
                throw RoadFailure(QStringLiteral("the window manager's active window is %1, not the dialog %2")
                                      .arg(Hex(active), Hex(id)));
            }
            QThread::msleep(150);
        }
    }
    // The pop-up holds the keyboard grab: the keys go to it.
    void ExpectPopupHasTheKeys(const QString& window) {
        QElapsedTimer clock;
        clock.start();
        QString holder;
        while ((holder = Shows(QStringLiteral("popup")) ? Where(QStringLiteral("popup")).note : QString()) != window) {
            if (clock.elapsed() > kPointMs) {
                throw RoadFailure(QStringLiteral("the pop-up holding the keys is \"%1\", not %2").arg(holder, window));
            }
            QThread::msleep(150);
        }
    }
    void ExpectCentred(const QString& window, const QString& over) {
        const QRect dialog = XGeometry(WindowId(window));
        const QRect editor = XGeometry(WindowId(over));
        const QPoint off = dialog.center() - editor.center();
        if (std::abs(off.x()) > kCentreSlack || std::abs(off.y()) > kCentreSlack) {
            throw RoadFailure(QStringLiteral("the dialog lies at %1,%2 %3×%4, its centre %5,%6 px from the editor's")
                                  .arg(dialog.x())
                                  .arg(dialog.y())
                                  .arg(dialog.width())
                                  .arg(dialog.height())
                                  .arg(off.x())
                                  .arg(off.y()));
        }
    }
    void WaitHidden(const QString& window, int timeout_ms, const QString& what) {
        editor_->WaitFor(Line(QStringLiteral("^window hidden (%1 |\\S+ %1$)").arg(Regex(window))), timeout_ms, what);
    }
    // Nothing the cancel could have done: no edit, no export, no save since the mark.
    void ExpectNothingDoneSinceMark() {
        Shows(QStringLiteral("window quorvel__HomeWidget"));  // a round trip: reads what came meanwhile
        for (const char* done : {"^edit", "^undo index ", "^export ", "^work saved ", "^rendering request 0$"}) {
            const QList<qsizetype> found = editor_->Find(Line(QString::fromLatin1(done)));
            for (qsizetype index : found) {
                if (index >= mark_index_) {
                    throw RoadFailure(QStringLiteral("after Escape: ") + QString::fromUtf8(editor_->lines().at(index)));
                }
            }
        }
    }
    void MarkHere() {
        editor_->Mark();
        mark_index_ = editor_->lines().size();
    }
    // Ctrl+Z reaches the editor (the undo index moves), and Ctrl+Shift+Z puts the step back.
    void ExpectEditorHasTheKeys() {
        editor_->Mark();
        hands_->Key(QStringLiteral("ctrl+z"));
        editor_->WaitFor(Line(QStringLiteral("^undo index \\d+$")), kPointMs, QStringLiteral("Ctrl+Z acting in the editor"));
        editor_->Mark();
        hands_->Key(QStringLiteral("ctrl+shift+z"));
        editor_->WaitFor(Line(QStringLiteral("^undo index \\d+$")), kPointMs, QStringLiteral("Ctrl+Shift+Z acting"));
    }

    // Whatever a failed point left open goes, by the window manager's focus and
    // Escape, then by a click on the dialog's cancelling button.
    void CloseLeftovers(const QStringList& windows) {
        for (int round = 0; round < 4; ++round) {
            bool any = false;
            for (const QString& window : windows) {
                if (!Shown(window)) {
                    continue;
                }
                any = true;
                X(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(WindowId(window))});
                QThread::msleep(300);
                hands_->Key(QStringLiteral("Escape"));
                QThread::msleep(400);
                for (const char* cancel : {"取消", "关闭"}) {
                    if (Shown(window) && Shows(QStringLiteral("text ") + QString::fromUtf8(cancel))) {
                        ClickText(QString::fromUtf8(cancel));
                        QThread::msleep(400);
                    }
                }
            }
            if (!any) {
                return;
            }
        }
        throw RoadFailure(QStringLiteral("a dialog stays open: ") + windows.join(QStringLiteral(", ")));
    }

    // One point: its body, its outcome in the table.
    void Try(const Row& row, Point point, const std::function<void()>& body) {
        QString& cell = table_[row.name][point];
        try {
            body();
            cell = QStringLiteral("ok");
        } catch (const RoadFailure& error) {
            cell = QStringLiteral("FAILED");
            failures_ << QStringLiteral("%1 / %2: %3").arg(row.name, QLatin1String(kPointNames[point]),
                                                          QString::fromStdString(error.what()));
        }
    }

    void Walk(const Row& row, const QStringList& chain) {
        QStringList windows = chain;
        windows.prepend(row.window);
        windows.removeDuplicates();
        bool opened = false;
        Try(row, kActive, [&] {
            MarkHere();
            row.open();
            WaitShown(row.window);
            opened = true;
            // The window manager places the window first.
            QThread::msleep(300);
            ScreenshotNow();
            if (row.popup) {
                ExpectPopupHasTheKeys(row.window);
            } else {
                ExpectActive(row.window);
            }
        });
        if (!opened) {
            table_[row.name][kCentred] = table_[row.name][kEscape] = QStringLiteral("FAILED");
            Recover(row, windows);
            return;
        }
        if (row.centred) {
            Try(row, kCentred, [&] { ExpectCentred(row.window, row.over); });
        } else {
            table_[row.name][kCentred] = QStringLiteral("–");
        }
        if (!row.escape) {
            for (Point point : {kEscape, kKeysBack, kReturn}) {
                table_[row.name][point] = QStringLiteral("–");
            }
            return;
        }
        Try(row, kEscape, [&] {
            hands_->Key(QStringLiteral("Escape"));
            WaitHidden(row.window, kPointMs, QStringLiteral("the dialog closing on Escape"));
            // A cancel that leads on shows what it leads to meanwhile.
            QThread::msleep(kGoneMs);
            ExpectNothingDoneSinceMark();
            if (row.unchanged) {
                row.unchanged();
            }
            if (row.back_to_editor) {
                row.back_to_editor();
            }
        });
        Recover(row, windows);
        if (row.keys_back) {
            Try(row, kKeysBack, [&] { ExpectEditorHasTheKeys(); });
        } else {
            table_[row.name][kKeysBack] = QStringLiteral("–");
        }
        if (!row.confirmed) {
            table_[row.name][kReturn] = QStringLiteral("–");
            return;
        }
        Try(row, kReturn, [&] {
            MarkHere();
            row.open();
            WaitShown(row.window);
            // On a loaded machine the window manager may hand over the keys
            // later than it shows the window: a Return before would go to the
            // editor behind.
            if (row.popup) {
                QThread::msleep(300);
            } else {
                ExpectActive(row.window);
            }
            if (row.prepare) {
                row.prepare();
            }
            hands_->Key(QStringLiteral("Return"));
            row.confirmed();
        });
        Recover(row, windows);
    }

    // An inline editor: clicked, typed into, then left by Escape (the old value
    // back, no step) and by Return (the step), the editor's keys back each time.
    void WalkInline(const Row& row) {
        const QString& typed = row.typed;
        table_[row.name][kCentred] = table_[row.name][kActive] = QStringLiteral("–");
        Try(row, kEscape, [&] {
            MarkHere();
            row.open();
            hands_->Type(typed);
            WhereOnceShown(QStringLiteral("text ") + typed);
            hands_->Key(QStringLiteral("Escape"));
            WaitUntil(QStringLiteral("text ") + typed, false);
            if (row.unchanged) {
                row.unchanged();
            }
            ExpectNothingDoneSinceMark();
        });
        Try(row, kKeysBack, [&] { ExpectEditorHasTheKeys(); });
        Try(row, kReturn, [&] {
            MarkHere();
            row.open();
            if (row.prepare) {
                row.prepare();
            }
            hands_->Key(QStringLiteral("Return"));
            row.confirmed();
            ExpectEditorHasTheKeys();
        });
    }
    // Asks the probe until what it answers for the query is shown (or gone).
    void WaitUntil(const QString& query, bool shown, int timeout_ms = kPointMs) {
        QElapsedTimer clock;
        clock.start();
        while (Shows(query) != shown) {
            if (clock.elapsed() > timeout_ms) {
                throw RoadFailure((shown ? QStringLiteral("not shown: ") : QStringLiteral("still shown: ")) + query);
            }
            QThread::msleep(150);
        }
    }

    // Waits for an auto-backup newer than the saved project: what makes the start
    // after a crash ask to restore.
    void WaitForBackupNewerThan(const QString& project) {
        const QDateTime saved = QFileInfo(project).lastModified();
        const QDir folder(home_ + QStringLiteral("/.local/share/Brisel/Quorvel3/auto_backup"));
        QElapsedTimer clock;
        clock.start();
        while (true) {
            const QFileInfoList backups = folder.entryInfoList({QStringLiteral("*.qvp3")}, QDir::Files, QDir::Time);
            if (!backups.isEmpty() && backups.first().lastModified() > saved) {
                return;
            }
            if (clock.elapsed() > kBackupMs) {
                throw RoadFailure(QStringLiteral("no auto-backup newer than ") + project);
            }
            QThread::msleep(500);
        }
    }

    // The start after a crash: the crash report's question, then the restore
    // question. Each shows once a start, so each is held to the points it can
    // show once: the report confirmed by Return, the restore cancelled by Escape.
    void WalkStartAfterCrash(const Row& report, const Row& restore) {
        const QString home = QStringLiteral("quorvel__HomeWidget");
        bool reported = false;
        Try(report, kActive, [&] {
            report.open();
            // Shown while the start page comes up, before the probe reports shown windows.
            WaitForWindow(home, kStartMs);
            WaitUntil(QStringLiteral("window ") + report.window, true, kStartMs);
            reported = true;
            QThread::msleep(300);
            ScreenshotNow();
            ExpectActive(report.window);
        });
        if (!reported) {
            return;
        }
        Try(report, kCentred, [&] { ExpectCentred(report.window, home); });
        Try(report, kReturn, [&] {
            editor_->Mark();
            hands_->Key(QStringLiteral("Return"));
            WaitHidden(report.window, kPointMs, QStringLiteral("the report question closing on Return"));
            WaitUntil(QStringLiteral("window ") + restore.window, true);
        });
        Recover(report, {report.window});
        if (!Shown(restore.window)) {
            return;
        }
        Try(restore, kActive, [&] { ExpectActive(restore.window); });
        Try(restore, kCentred, [&] { ExpectCentred(restore.window, home); });
        Try(restore, kEscape, [&] {
            MarkHere();
            hands_->Key(QStringLiteral("Escape"));
            WaitHidden(restore.window, kPointMs, QStringLiteral("the restore question closing on Escape"));
            QThread::msleep(kGoneMs);
            for (const char* next : {"quorvel::UserAgreementDialog", "quorvel::LoginDialog",
                                     "quorvel::CreateAgreement1Dialog", "create_main_window"}) {
                ExpectNotShown(QString::fromLatin1(next), QStringLiteral("Escape went on to restore the work: ") +
                                                              QString::fromLatin1(next));
            }
        });
        Recover(restore, {restore.window});
    }

    // A row that cannot be left is a failure of its own; the next row starts over.
    void Recover(const Row& row, const QStringList& windows) {
        try {
            CloseLeftovers(windows);
        } catch (const RoadFailure& error) {
            failures_ << QStringLiteral("%1: %2").arg(row.name, QString::fromStdString(error.what()));
        }
    }

    void WriteTable(const std::vector<Row>& rows) {
        QFile file(screens_ + QStringLiteral("/contract-table.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        QTextStream out(&file);
        out << "dialog";
        for (const char* point : kPointNames) {
            out << '\t' << point;
        }
        out << '\n';
        for (const Row& row : rows) {
            out << row.name;
            for (int point = 0; point < kPoints; ++point) {
                const QString cell = table_[row.name].value(point);
                out << '\t' << (cell.isEmpty() ? QStringLiteral("not reached") : cell);
            }
            out << '\n';
        }
        out << '\n';
        for (const QString& failure : failures_) {
            out << failure << '\n';
        }
    }

    // --- Opening, as a person does ---

    void Menu(const QString& menu, const QString& entry) {
        editor_->Mark();
        ClickTextOnceShown(menu);
        ClickTextOnceShown(entry);
    }
    void Retype(const QString& field, const QString& text) {
        ClickWidget(field);
        hands_->Key(QStringLiteral("ctrl+a"));
        hands_->Type(text);
    }
    QPoint LaneStart(const QString& lane) { return WhereOnceShown(QStringLiteral("lane ") + lane).Centre(); }
    void WaitForEdit(const QString& prefix) {
        editor_->WaitFor(Line(QStringLiteral("^edit %1").arg(Regex(prefix))), kPointMs, QStringLiteral("the edit ") + prefix);
    }
    void WaitGone(const QString& window) { WaitHidden(window, kPointMs, QStringLiteral("the dialog closing")); }
    void ExpectNotShown(const QString& window, const QString& what) {
        if (Shown(window)) {
            throw RoadFailure(what);
        }
    }
    // The export settings over the editor, their name field filled.
    void OpenExportSettings(const QString& name = QStringLiteral("road-keys")) {
        FileMenu(QStringLiteral("导出"), QStringLiteral("导出音频"));
        WaitForActiveWindow(QStringLiteral("quorvel::ExportAudioSettingDialog"));
        Retype(QStringLiteral("file_name_edit"), name);
    }
    void OpenLabelNotice() {
        OpenExportSettings();
        ClickText(QStringLiteral("确认"));
    }
    // A cancelled label notice leads back to the settings, which Escape closes.
    void LeaveExportSettings() {
        WaitForWindow(QStringLiteral("quorvel::ExportAudioSettingDialog"), kPointMs);
        WaitForActiveWindow(QStringLiteral("quorvel::ExportAudioSettingDialog"), kPointMs);
        editor_->Mark();
        hands_->Key(QStringLiteral("Escape"));
        WaitGone(QStringLiteral("quorvel::ExportAudioSettingDialog"));
    }
    void OpenJobNotice() {
        Menu(QStringLiteral("工具"), QStringLiteral("人声转midi"));
        ChooseFile(short_take_);
    }

    std::vector<Row> Rows() {
        const QString hint = QStringLiteral("quorvel::ExportHintDialog");
        const QString statement = QStringLiteral("quorvel::ExportNoTagDialog");
        const QString settings = QStringLiteral("quorvel::ExportAudioSettingDialog");
        const QString chooser = QStringLiteral("QFileDialog");
        std::vector<Row> rows;
        rows.push_back({QStringLiteral("标记名称 (MarkWidget)"), QStringLiteral("quorvel::MarkWidget"),
                        [&] { hands_->DoubleClick(WhereOnceShown(QStringLiteral("mark 0")).Centre()); },
                        [&] { hands_->Type(QStringLiteral("AB")); },
                        [&] {
                            WaitForEdit(QStringLiteral("编辑标记(AB"));
                            WaitGone(QStringLiteral("quorvel::MarkWidget"));
                        },
                        nullptr, nullptr, false});
        rows.push_back({QStringLiteral("曲速设置 (BPMSettingDialog)"), QStringLiteral("quorvel::BPMSettingDialog"),
                        [&] { hands_->Click(LaneStart(QStringLiteral("tempo"))); },
                        [&] { Retype(QStringLiteral("bpm_et_"), QStringLiteral("100")); },
                        [&] {
                            WaitForEdit(QStringLiteral("编辑速度"));
                            WaitGone(QStringLiteral("quorvel::BPMSettingDialog"));
                        },
                        nullptr, nullptr});
        rows.push_back({QStringLiteral("拍号 (TimeSignatureSettingDialog)"),
                        QStringLiteral("quorvel::TimeSignatureSettingDialog"),
                        [&] {
                            hands_->Click(LaneStart(QStringLiteral("beat")));
                            ClickTextOnceShown(QStringLiteral("自定义"));
                        },
                        [&] { Retype(QStringLiteral("ts1_et_"), QStringLiteral("3")); },
                        [&] {
                            WaitForEdit(QStringLiteral("编辑拍号"));
                            WaitGone(QStringLiteral("quorvel::TimeSignatureSettingDialog"));
                        },
                        nullptr, nullptr});
        rows.push_back({QStringLiteral("导出音频 (ExportAudioSettingDialog)"), settings, [&] { OpenExportSettings(); },
                        nullptr,
                        [&, hint] {
                            WaitForWindow(hint, kPointMs);
                        },
                        nullptr, nullptr});
        // The settings' folder button: its chooser opens over them, and once it
        // closes the keys are theirs again, so the next Escape closes them.
        Row folder{QStringLiteral("导出目录 (QFileDialog, 导出音频的文件夹按钮)"), chooser,
                   [&] {
                       OpenExportSettings();
                       ClickWidget(QStringLiteral("file_save_bt"));
                   },
                   [&] {
                       hands_->Key(QStringLiteral("ctrl+a"));
                       hands_->Type(export_folder_);
                   },
                   [&, settings] {
                       WaitForActiveWindow(settings, kPointMs);
                       WaitUntil(QStringLiteral("text ") + export_folder_, true);
                       LeaveExportSettings();
                   },
                   nullptr, [&] { LeaveExportSettings(); }};
        folder.over = settings;
        rows.push_back(folder);
        rows.push_back({QStringLiteral("责任声明 (ExportNoTagDialog)"), statement,
                        [&] {
                            OpenLabelNotice();
                            WaitForActiveWindow(QStringLiteral("quorvel::ExportHintDialog"));
                            ClickText(QStringLiteral("导出无AI标识版本"));
                        },
                        nullptr,
                        [&] {
                            // Not ticked: the confirming button says so and the statement stays.
                            editor_->WaitFor(Line(QStringLiteral("^toast \\d+ 请阅读并勾选责任声明$")), kPointMs,
                                             QStringLiteral("the statement's refusal"));
                        },
                        nullptr, [&] { LeaveExportSettings(); }});
        rows.push_back({QStringLiteral("导出须知 (ExportHintDialog)"), hint, [&] { OpenLabelNotice(); }, nullptr,
                        [&] {
                            editor_->WaitFor(Line(QStringLiteral("^toast 2 导出成功")), kExportMs,
                                             QStringLiteral("the labelled export's success"));
                        },
                        [&, statement] {
                            ExpectNotShown(statement, QStringLiteral("Escape led to the unlabelled export's statement"));
                        },
                        [&] { LeaveExportSettings(); }});
        // A labelled export whose label the web stand-in holds (the road's
        // scenario), so its strip stays up for the keys. Cancelled, the strip
        // gives them back to the settings; a window manager that then falls back
        // to the editor window under them (played here by focusing it) leaves
        // them there, where the settings still block every key.
        Row strip{QStringLiteral("导出进度 (ExportAudioProgressDialog)"), QStringLiteral("quorvel::ExportAudioProgressDialog"),
                  [&, hint] {
                      OpenExportSettings(QStringLiteral("road-keys-held"));
                      ClickText(QStringLiteral("确认"));
                      WaitForActiveWindow(hint);
                      hands_->Key(QStringLiteral("Return"));
                      // The export's start is the open's doing, not the Escape's.
                      editor_->WaitFor(Line(QStringLiteral("^rendering request 0$")), kPointMs,
                                       QStringLiteral("the export's start"));
                      mark_index_ = editor_->lines().size();
                  },
                  nullptr, nullptr, nullptr,
                  [&, settings] {
                      ExpectActive(settings);
                      editor_->Mark();
                      const QString editor = QStringLiteral("create_main_window");
                      X(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QString::number(WindowId(editor))});
                      WaitForActiveWindow(editor, kPointMs);
                      ExpectActive(settings);
                      editor_->Mark();
                      hands_->Key(QStringLiteral("Escape"));
                      WaitGone(settings);
                  },
                  false};
        strip.over = settings;
        rows.push_back(strip);
        // The labelled export above left its file: the same name asks first.
        rows.push_back({QStringLiteral("覆盖确认 (CommonConfirmDialog)"), QStringLiteral("quorvel::CommonConfirmDialog"),
                        [&] { OpenLabelNotice(); }, nullptr, [&, hint] { WaitForWindow(hint, kPointMs); },
                        [&, hint] { ExpectNotShown(hint, QStringLiteral("Escape went on to the export")); },
                        [&] { LeaveExportSettings(); }});
        rows.push_back({QStringLiteral("仅支持5~300s之间的音频文件 (DryLimitDialog)"), QStringLiteral("quorvel::DryLimitDialog"),
                        // Only a chooser after Return counts: the one that picked the take came before.
                        [&] { OpenJobNotice(); }, [&] { editor_->Mark(); },
                        [&, chooser] { WaitForActiveWindow(chooser, kPointMs); },
                        [&, chooser] { ExpectNotShown(chooser, QStringLiteral("a chooser opened on Escape")); },
                        nullptr});
        rows.push_back({QStringLiteral("人声转midi (DryToMidiDialog)"), QStringLiteral("quorvel::DryToMidiDialog"),
                        [&] {
                            Menu(QStringLiteral("工具"), QStringLiteral("人声转midi"));
                            ChooseFile(long_take_);
                        },
                        nullptr, nullptr, nullptr, nullptr});
        rows.push_back({QStringLiteral("人声伴奏分离 (VocalBgmSeparateDialog)"), QStringLiteral("quorvel::VocalBgmSeparateDialog"),
                        [&] {
                            Menu(QStringLiteral("工具"), QStringLiteral("人声伴奏分离"));
                            ChooseFile(long_take_);
                        },
                        nullptr, nullptr, nullptr, nullptr});
        rows.push_back({QStringLiteral("导入音频 (QFileDialog)"), chooser,
                        [&] { FileMenu(QStringLiteral("导入"), QStringLiteral("导入音频")); }, nullptr, nullptr, nullptr,
                        nullptr});
        rows.push_back({QStringLiteral("修改人声转换地址 (OpEditDialog)"), QStringLiteral("quorvel::OpEditDialog"),
                        [&] { Menu(QStringLiteral("工具"), QStringLiteral("修改人声转换地址")); },
                        [&] {
                            hands_->Key(QStringLiteral("ctrl+a"));
                            hands_->Type(QStringLiteral("https://127.0.0.1:9/"));
                        },
                        [&] { WaitGone(QStringLiteral("quorvel::OpEditDialog")); }, nullptr, nullptr});
        rows.push_back({QStringLiteral("偏好设置 (PreferencesSettingDialog)"), QStringLiteral("quorvel::PreferencesSettingDialog"),
                        [&] { Menu(QString::fromUtf8("Corvane Vireon·Quorvel"), QStringLiteral("偏好设置")); }, nullptr,
                        [&] { WaitGone(QStringLiteral("quorvel::PreferencesSettingDialog")); }, nullptr, nullptr});
        rows.push_back({QStringLiteral("关于 (AboutQvDialog)"), QStringLiteral("quorvel::AboutQvDialog"),
                        [&] {
                            Menu(QString::fromUtf8("Corvane Vireon·Quorvel"), QStringLiteral("关于Corvane Vireon · Quorvel"));
                        },
                        nullptr, nullptr, nullptr, nullptr});
        rows.push_back({QStringLiteral("快捷键 (ShortcutKeyShowDialog)"), QStringLiteral("quorvel::ShortcutKeyShowDialog"),
                        [&] { Menu(QStringLiteral("帮助"), QStringLiteral("快捷键")); }, nullptr, nullptr, nullptr, nullptr});
        rows.push_back({QStringLiteral("用户反馈 (FeedbackDialog)"), QStringLiteral("quorvel::FeedbackDialog"),
                        [&] { Menu(QStringLiteral("帮助"), QStringLiteral("用户反馈")); }, nullptr, nullptr, nullptr, nullptr});
        rows.push_back({QStringLiteral("网络诊断 (DiagnosisDialog)"), QStringLiteral("quorvel::DiagnosisDialog"),
                        [&] { Menu(QStringLiteral("帮助"), QStringLiteral("网络诊断")); }, nullptr, nullptr, nullptr, nullptr});
        rows.push_back({QStringLiteral("手动测速 (ManualSpeedTestDialog)"), QStringLiteral("quorvel::ManualSpeedTestDialog"),
                        [&] { Menu(QStringLiteral("工具"), QStringLiteral("手动测速")); },
                        [&] { Retype(QStringLiteral("speed_edit"), QStringLiteral("105")); },
                        [&] {
                            WaitForEdit(QStringLiteral("编辑速度"));
                            WaitGone(QStringLiteral("quorvel::ManualSpeedTestDialog"));
                        },
                        nullptr, nullptr});
        rows.push_back({QStringLiteral("保存提示 (SaveTipsDialog, Ctrl+Q)"), QStringLiteral("quorvel::SaveTipsDialog"),
                        [&] { hands_->Key(QStringLiteral("ctrl+q")); },
                        nullptr, nullptr,
                        [&] {
                            if (!Shown(QStringLiteral("create_main_window"))) {
                                throw RoadFailure(QStringLiteral("the editor closed on Escape"));
                            }
                        },
                        nullptr});
        rows.push_back({QStringLiteral("另存为 (QFileDialog)"), chooser, [&] { hands_->Key(QStringLiteral("ctrl+shift+s")); },
                        [&] {
                            hands_->Key(QStringLiteral("ctrl+a"));
                            hands_->Type(saved_project_);
                        },
                        [&] {
                            editor_->WaitFor(Line(QStringLiteral("^toast 0 工程另存成功$")), kReactMs,
                                             QStringLiteral("the save's toast"));
                            if (!QFileInfo::exists(saved_project_)) {
                                throw RoadFailure(QStringLiteral("no project at ") + saved_project_);
                            }
                        },
                        nullptr, nullptr});
        rows.push_back({QStringLiteral("导入midi (ImportMidiDialog)"), QStringLiteral("quorvel::ImportMidiDialog"),
                        [&] {
                            FileMenu(QStringLiteral("导入"), QStringLiteral("导入midi"));
                            ChooseFile(midi_);
                        },
                        nullptr, [&] { WaitForEdit(QStringLiteral("导入midi")); }, nullptr, nullptr});
        // The imported notes make the MIDI export possible.
        rows.push_back({QStringLiteral("导出midi (ExportMidiDialog)"), QStringLiteral("quorvel::ExportMidiDialog"),
                        [&] { FileMenu(QStringLiteral("导出"), QStringLiteral("导出midi")); },
                        [&] { Retype(QStringLiteral("file_name_edit"), QStringLiteral("road-keys")); },
                        [&] {
                            editor_->WaitFor(Line(QStringLiteral("^toast 2 导出成功")), kExportMs,
                                             QStringLiteral("the MIDI export's success"));
                        },
                        nullptr, nullptr});
        // The imported take's pattern: the last track's.
        rows.push_back({QStringLiteral("升降调 (RisingFallingToneDialog)"), QStringLiteral("quorvel::RisingFallingToneDialog"),
                        [&] {
                            if (!take_imported_) {
                                FileMenu(QStringLiteral("导入"), QStringLiteral("导入音频"));
                                ChooseFile(long_take_);
                                WaitForEdit(QStringLiteral("导入音频"));
                                take_imported_ = true;
                                MarkHere();
                            }
                            hands_->Click(LastTrackPattern().Centre(), 3);
                            ClickTextOnceShown(QStringLiteral("升降调"));
                        },
                        [&] {
                            ClickWidget(QStringLiteral("tone_edit"));
                            hands_->Key(QStringLiteral("ctrl+a"));
                            hands_->Key(QStringLiteral("minus"));  // xdotool reads a leading "-" as an option
                            hands_->Type(QStringLiteral("3"));
                        },
                        [&] { WaitForEdit(QStringLiteral("对音频分片进行升降调")); }, nullptr, nullptr});
        // Save As keeps the edits flag: the save prompt comes first, "不保存" goes on.
        rows.push_back({QStringLiteral("打开工程 (QFileDialog, Ctrl+O)"), chooser,
                        [&] {
                            hands_->Key(QStringLiteral("ctrl+o"));
                            WaitForActiveWindow(QStringLiteral("quorvel__SaveTipsDialog"));
                            ClickText(QStringLiteral("不保存"));
                        },
                        nullptr, nullptr, nullptr, nullptr});
        // Renaming a pattern from its menu: a new track's first pattern.
        rows.push_back({QStringLiteral("修改名称 (OpEditDialog, 片段重命名)"), QStringLiteral("quorvel::OpEditDialog"),
                        [&] {
                            hands_->Click(WhereOnceShown(QStringLiteral("pattern 0 0")).Centre(), 3);
                            ClickTextOnceShown(QStringLiteral("重命名"));
                        },
                        [&] {
                            hands_->Key(QStringLiteral("ctrl+a"));
                            hands_->Type(QStringLiteral("AB"));
                        },
                        [&] {
                            editor_->WaitFor(Line(QStringLiteral("^undo index \\d+$")), kPointMs,
                                             QStringLiteral("the rename's step"));
                            WaitGone(QStringLiteral("quorvel::OpEditDialog"));
                        },
                        nullptr, nullptr});
        // The first track head's reverb choice, a menu under its arrow.
        Row reverb{QStringLiteral("混响 (MenuSetReverb)"), QStringLiteral("quorvel::MenuSetReverb"),
                   [&] { ClickWidget(QStringLiteral("reverb_menu")); },
                   // Past the checked first entry to the second.
                   [&] {
                       hands_->Key(QStringLiteral("Down"));
                       hands_->Key(QStringLiteral("Down"));
                   },
                   [&] { WaitForEdit(QStringLiteral("设置轨道混响")); }, nullptr, nullptr, false};
        reverb.popup = true;
        rows.push_back(reverb);
        // The on-screen keyboard takes the computer keys while it shows; Escape puts it away.
        rows.push_back({QStringLiteral("屏幕键盘 (KeyboardPiano, Ctrl+K)"), QStringLiteral("quorvel::KeyboardPiano"),
                        [&] { hands_->Key(QStringLiteral("ctrl+k")); }, nullptr, nullptr, nullptr, nullptr});
        return rows;
    }

    // The inline editors, which hold no window of their own.
    std::vector<Row> InlineRows() {
        std::vector<Row> rows;
        rows.push_back({QStringLiteral("轨道名称 (title_edit)"), QString(),
                        [&] {
                            hands_->Click(WhereOnceShown(QStringLiteral("widget title_edit")).Centre());
                            hands_->Key(QStringLiteral("ctrl+a"));
                        },
                        [&] { hands_->Type(QStringLiteral("AB")); },
                        [&] { WaitForEdit(QStringLiteral("修改轨道名称")); }, nullptr, nullptr, false});
        // The tool bar's tempo field, typed into after a click.
        const auto open_tempo = [&] {
            ClickWidget(QStringLiteral("bpm_edit"));
            hands_->Key(QStringLiteral("ctrl+a"));
        };
        Row tempo{QStringLiteral("曲速 (bpm_edit)"), QString(), open_tempo,
                  [&] { hands_->Type(QStringLiteral("110")); },
                  [&, open_tempo] {
                      WaitForEdit(QStringLiteral("编辑速度"));
                      WaitUntil(QStringLiteral("text 110.0"), true);
                      ExpectRetypingIsNoStep(QStringLiteral("110"), open_tempo,
                                             [&] { WaitUntil(QStringLiteral("text 110.0"), true); });
                  },
                  nullptr, nullptr, false};
        tempo.typed = QStringLiteral("250");
        rows.push_back(tempo);
        // The first track head's fader: a double click opens its value field.
        Row fader{QStringLiteral("响度数值 (VolumeSetWidget)"), QString(),
                  [&] { hands_->DoubleClick(WhereOnceShown(QStringLiteral("widget volume_edit")).Centre()); },
                  [&] { hands_->Type(QStringLiteral("2.5")); },
                  [&] {
                      WaitForEdit(QStringLiteral("设置响度"));
                      ExpectRetypingIsNoStep(QStringLiteral("2.5"), [&] {
                          hands_->DoubleClick(WhereOnceShown(QStringLiteral("widget volume_edit")).Centre());
                      }, [&] { WaitUntil(QStringLiteral("text 2.5"), false); });
                  },
                  nullptr, nullptr, false};
        fader.typed = QStringLiteral("4.5");
        rows.push_back(fader);
        // The lyric box of the drawn note, opened by a double click on it.
        const auto open_lyric = [&] {
            hands_->DoubleClick(RollPoint(kLyricNote.tick + kNoteTicks / 2, kLyricNote.key));
            editor_->WaitFor(Line(QStringLiteral("^lyric entry on$")), kPointMs, QStringLiteral("the lyric box"));
        };
        const auto lyric_closed = [&] {
            editor_->WaitFor(Line(QStringLiteral("^lyric entry off$")), kPointMs, QStringLiteral("the lyric box closing"));
        };
        rows.push_back({QStringLiteral("歌词 (EditWordManager, 双击音符)"), QString(), open_lyric,
                        [&] { hands_->Type(QStringLiteral("AB")); },
                        [&, open_lyric, lyric_closed] {
                            WaitForEdit(QStringLiteral("音符歌词修改"));
                            lyric_closed();
                            ExpectRetypingIsNoStep(QString::fromLatin1(kLyricNote.lyric), open_lyric, lyric_closed);
                        },
                        lyric_closed, nullptr, false});
        return rows;
    }

    // The piano roll's tool bar: the singing-method menu, and the question a
    // new method asks. The stand-in's singer sings "标准" and "气声".
    std::vector<Row> RollRows() {
        const QString menu = QStringLiteral("quorvel::QvMenu");
        const auto method_shown = [&](const QString& method) {
            return [&, method] { WaitUntil(QStringLiteral("text ") + method, true); };
        };
        std::vector<Row> rows;
        Row methods{QStringLiteral("唱法 (sing_method 菜单)"), menu, [&] { ClickWidget(QStringLiteral("sing_method")); },
                    // From the checked first entry down to the second.
                    [&] {
                        hands_->Key(QStringLiteral("Down"));
                        hands_->Key(QStringLiteral("Down"));
                    },
                    [&] { WaitForWindow(QStringLiteral("quorvel::SingMethodDialog"), kPointMs); },
                    method_shown(QStringLiteral("标准")), nullptr, false};
        methods.popup = true;
        rows.push_back(methods);
        rows.push_back({QStringLiteral("唱法切换 (SingMethodDialog)"), QStringLiteral("quorvel::SingMethodDialog"),
                        [&] {
                            ClickWidget(QStringLiteral("sing_method"));
                            ClickTextOnceShown(QStringLiteral("气声"));
                        },
                        nullptr,
                        [&, method_shown] {
                            WaitGone(QStringLiteral("quorvel::SingMethodDialog"));
                            method_shown(QStringLiteral("气声"))();
                        },
                        method_shown(QStringLiteral("标准")), nullptr});
        return rows;
    }

    // Typing what the field already holds and Return: no step.
    void ExpectRetypingIsNoStep(const QString& text, const std::function<void()>& open,
                                const std::function<void()>& closed) {
        MarkHere();
        open();
        hands_->Type(text);
        hands_->Key(QStringLiteral("Return"));
        closed();
        ExpectNothingDoneSinceMark();
    }

    // The first pattern in the roll, with one note for the lyric box.
    void DrawNoteInFirstPattern() {
        editor_->Mark();
        hands_->Click(WhereOnceShown(QStringLiteral("pattern 0 0")).Centre());
        editor_->WaitFor(Line(QStringLiteral("^pointer released$")), kReactMs, QStringLiteral("the click"));
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            Shows(QStringLiteral("popup"));  // a round trip: reads what came meanwhile
            const QList<qsizetype> shown = editor_->Find(Line(QStringLiteral("^piano pattern ")));
            if (!shown.isEmpty() && editor_->lines().at(shown.last()) == "piano pattern 0 0") {
                break;
            }
            if (clock.elapsed() > kReactMs) {
                throw RoadFailure(QStringLiteral("the piano roll does not show the first pattern"));
            }
            QThread::msleep(150);
        }
        PickPenBefore(kLyricNote);
        DrawNote(kLyricNote);
    }

    // The start page's dialogs on the way to the login: the agreement, then the QR login.
    std::vector<Row> HomeRows() {
        std::vector<Row> rows;
        rows.push_back({QStringLiteral("用户协议 (UserAgreementDialog)"), QStringLiteral("quorvel::UserAgreementDialog"),
                        [&] { ClickWidget(QStringLiteral("login_btn_")); }, nullptr, nullptr, nullptr, nullptr});
        rows.back().escape = false;
        rows.push_back({QStringLiteral("扫码登录 (LoginDialog)"), QStringLiteral("quorvel::LoginDialog"),
                        [&] {
                            // The agreement the row above left open, accepted; later logins skip it.
                            if (Shown(QStringLiteral("quorvel::UserAgreementDialog"))) {
                                ClickWidget(QStringLiteral("agree_cb"));
                                ClickWidget(QStringLiteral("post_bt"));
                            } else {
                                ClickWidget(QStringLiteral("login_btn_"));
                            }
                        },
                        nullptr, nullptr,
                        [&] {
                            if (!editor_->Find(Line(QStringLiteral("^account refresh success is_user_request=true$")))
                                     .isEmpty()) {
                                throw RoadFailure(QStringLiteral("logged in although the login was cancelled"));
                            }
                        },
                        nullptr});
        for (Row& row : rows) {
            row.over = QStringLiteral("quorvel__HomeWidget");
            row.keys_back = false;
        }
        return rows;
    }

    // After the login: the creation notice, whose Return opens the editor.
    Row CreationRow() {
        Row row{QStringLiteral("创作须知 (CreateAgreement1Dialog)"), QStringLiteral("quorvel::CreateAgreement1Dialog"),
                [&] { ClickWidget(QStringLiteral("jump_studio_")); }, nullptr,
                [&] {
                    WaitForWindow(QStringLiteral("create_main_window"), kStartMs);
                    editor_->WaitFor(Line(QStringLiteral("^work opened \\d+ -$")), kStartMs, QStringLiteral("the new work"));
                },
                [&] {
                    if (!editor_->Find(Line(QStringLiteral("^work opened "))).isEmpty() ||
                        Shown(QStringLiteral("create_main_window"))) {
                        throw RoadFailure(QStringLiteral("a work was created although the notice was cancelled"));
                    }
                },
                nullptr};
        row.over = QStringLiteral("quorvel__HomeWidget");
        row.keys_back = false;
        return row;
    }

    // The start page after the crash: the saved work's record, deleted from its
    // row's menu. Escape keeps the record, Return deletes it (the file stays).
    Row DeleteRecordRow() {
        const QString shown = QStringLiteral("text ") + QFileInfo(recorded_project_).completeBaseName();
        Row row{QStringLiteral("删除工程 (DeleteWorkDialog)"), QStringLiteral("quorvel::DeleteWorkDialog"),
                [&, shown] {
                    hands_->Click(WhereOnceShown(shown).Centre(), 3);
                    ClickTextOnceShown(QStringLiteral("删除"));
                },
                nullptr, [&, shown] { WaitUntil(shown, false); },
                [&, shown] {
                    if (!Shows(shown)) {
                        throw RoadFailure(QStringLiteral("the record went although the deletion was cancelled"));
                    }
                },
                nullptr};
        row.over = QStringLiteral("quorvel__HomeWidget");
        row.keys_back = false;
        return row;
    }

    qsizetype mark_index_ = 0;
    QString midi_;
    bool take_imported_ = false;
    QString short_take_;
    QString long_take_;
    QString saved_project_;
    QString export_folder_;
    // Where the work is saved (a save as keeps no record): the start page lists it.
    QString recorded_project_;
    QMap<QString, QMap<int, QString>> table_;
    QStringList failures_;
};

TEST_F(KeysRoad, EveryDialogTheWindowOpensKeepsTheKeyboardContract) {
    short_take_ = home_ + QStringLiteral("/short-take.wav");
    long_take_ = home_ + QStringLiteral("/long-take.wav");
    saved_project_ = home_ + QStringLiteral("/road-keys.qvp3");
    export_folder_ = home_ + QStringLiteral("/road exports");
    ASSERT_TRUE(QDir().mkpath(export_folder_));
    recorded_project_ = home_ + QStringLiteral("/road-record.qvp3");
    midi_ = home_ + QStringLiteral("/one-note.mid");
    {
        // Format 0, one quarter note C4 at 480 ticks a quarter.
        QFile file(midi_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0"
                              "MTrk\x00\x00\x00\x0D\x00\x90\x3C\x64\x83\x60\x80\x3C\x40\x00\xFF\x2F\x00",
                              35));
    }
    for (const auto& [path, seconds] : {std::pair{short_take_, "2"}, std::pair{long_take_, "10"}}) {
        // A silent take of the length: too short for the jobs, and long enough.
        const ToolResult made = RunTool(QStringLiteral("sox"),
                                        {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"),
                                         QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
                                         QStringLiteral("16"), path, QStringLiteral("trim"), QStringLiteral("0"),
                                         QString::fromLatin1(seconds)},
                                        30000, QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(made.exit_code, 0) << made.err.constData();
    }
    {
        // The labelled export's label is answered; the next one's is held until
        // the editor gives up on it, long after the export strip's row.
        const QString scenario = run_ + QStringLiteral("/web-scenario.json");
        QFile file(scenario);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"POST /tag/submit": [{}, {"stall_after": 0}]})");
        extra_environment_.insert(QStringLiteral("QUORVEL_WEB_SCENARIO"), scenario);
    }
    if (!OpenDisplayAndEditor()) {
        return;
    }
    const std::vector<Row> home_rows = HomeRows();
    const std::vector<Row> rows = Rows();
    const QStringList chain = {QStringLiteral("QFileDialog"), QStringLiteral("quorvel::CommonConfirmDialog"),
                               QStringLiteral("quorvel::ExportNoTagDialog"), QStringLiteral("quorvel::ExportHintDialog"),
                               QStringLiteral("quorvel::ExportAudioSettingDialog"),
                               QStringLiteral("quorvel::UserAgreementDialog"),
                               QStringLiteral("quorvel::SingMethodDialog")};
    const auto walk = [&](int step, const Row& row) {
        const QString name = row.window.section(QStringLiteral("::"), -1);
        Step(step, name.toUtf8().constData(), [&] { Walk(row, chain); });
    };
    Step(1, "start", [&] { StartAtHomePage(); });
    int step = 2;
    for (const Row& row : home_rows) {
        walk(step++, row);
    }
    Step(step++, "login", [&] {
        editor_->Mark();
        if (Shown(QStringLiteral("quorvel::UserAgreementDialog"))) {
            ClickWidget(QStringLiteral("agree_cb"));
            ClickWidget(QStringLiteral("post_bt"));
        } else {
            ClickWidget(QStringLiteral("login_btn_"));
        }
        WaitForWindow(QStringLiteral("quorvel__LoginDialog"));
        editor_->WaitFor(Line(QStringLiteral("^qr state 1$")), kReactMs, QStringLiteral("the QR code"));
        editor_->WaitFor(Line(QStringLiteral("^account refresh success is_user_request=true$")), kLoginMs,
                         QStringLiteral("the login"));
        editor_->WaitFor(Line(QStringLiteral("^window hidden quorvel__LoginDialog ")), kReactMs,
                         QStringLiteral("the QR dialog closing"));
    });
    const Row creation = CreationRow();
    walk(step++, creation);
    // A notice that did not confirm on Return leaves the creation to its button.
    Step(step++, "create", [&] {
        if (!Shown(QStringLiteral("create_main_window"))) {
            CreateWork();
        } else {
            LeaveBeginnerGuideByEscape(screens_ + QStringLiteral("/03b-beginner-guide.png"));
        }
    });

    // The lanes shown and a mark at the start: the rename's tag, and an undo step
    // for Ctrl+Z to act on.
    Step(step++, "lanes-and-mark", [&] {
        Menu(QStringLiteral("视图"), QStringLiteral("曲速、拍号、调号"));
        const QPoint band = LaneStart(QStringLiteral("mark"));
        editor_->Mark();
        hands_->DoubleClick(band + QPoint(400, 0));
        editor_->WaitFor(Line(QStringLiteral("^edit 编辑标记\\(未命名\\)$")), kReactMs, QStringLiteral("the first mark"));
    });

    const std::vector<Row> roll_rows = RollRows();
    const std::vector<Row> inline_rows = InlineRows();
    Row report{QStringLiteral("崩溃日志 (UploadCrashDialog, 重启后)"), QStringLiteral("quorvel::UploadCrashDialog"),
               [&] {
                   // The work open now is the one saved last: only a backup newer
                   // than its file is offered for restoring after the crash.
                   WaitForBackupNewerThan(recorded_project_);
                   ::kill(static_cast<pid_t>(editor_->editor_pid()), SIGSEGV);
                   int exit_code = 0;
                   if (!editor_->WaitForExit(kExitMs, &exit_code)) {
                       throw RoadFailure(QStringLiteral("the run did not end after the crash"));
                   }
                   const QString second = run_ + QStringLiteral("/after-crash");
                   QDir().mkpath(second);
                   editor_ = std::make_unique<EditorSession>(launcher_, EditorEnvironment(), second);
                   editor_->Start();
               }};
    Row restore{QStringLiteral("恢复工程文件 (OpSelDialog)"), QStringLiteral("quorvel::OpSelDialog")};
    const Row delete_record = DeleteRecordRow();
    for (Row* row : {&report, &restore}) {
        table_[row->name][kKeysBack] = QStringLiteral("–");
    }
    table_[report.name][kEscape] = table_[restore.name][kReturn] = QStringLiteral("–");
    std::vector<Row> all = home_rows;
    all.push_back(creation);
    all.insert(all.end(), rows.begin(), rows.end());
    all.insert(all.end(), roll_rows.begin(), roll_rows.end());
    all.insert(all.end(), inline_rows.begin(), inline_rows.end());
    all.push_back(report);
    all.push_back(restore);
    all.push_back(delete_record);
    for (const Row& row : rows) {
        walk(step++, row);
        // After each row: a road cut short by its time-out still leaves the table.
        WriteTable(all);
    }
    Step(step++, "save", [&] { SaveNewWork(recorded_project_, kReactMs); });
    Step(step++, "roll-note", [&] { DrawNoteInFirstPattern(); });
    for (const Row& row : roll_rows) {
        walk(step++, row);
        WriteTable(all);
    }
    for (const Row& row : inline_rows) {
        Step(step++, "inline", [&] { WalkInline(row); });
        WriteTable(all);
    }
    Step(step++, "after-crash", [&] { WalkStartAfterCrash(report, restore); });
    WriteTable(all);
    walk(step++, delete_record);
    WriteTable(all);
    EXPECT_TRUE(failures_.isEmpty()) << failures_.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace quorvel::road
