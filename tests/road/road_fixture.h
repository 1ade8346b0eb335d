#pragma once

// What every road shares: the user's own folders, the road's X display, the
// editor started through the launcher with its start-up probe, steps with their
// screenshots and times, and the login and new work a person begins with.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>
#include <QThread>

#include <functional>
#include <memory>

#include "editor_session.h"
#include "road_display.h"
#include "road_process.h"
#include "x_input.h"

namespace quorvel::road {

// Bounds of the waits; roomy, since the road also runs while others compile.
inline constexpr int kDisplayMs = 30000;
inline constexpr int kStartMs = 90000;
inline constexpr int kReactMs = 20000;
inline constexpr int kLoginMs = 15000;
inline constexpr int kExitMs = 30000;
// The diagnosis ring turns 100 frames of 50 ms; a second more for a loaded machine.
inline constexpr int kDiagnosisMs = 6000;

inline constexpr char kBeginnerFlag[] = "beginner_guide_is_show_3";

// A note a road draws with the pen, and what it should sound like.
struct DrawnNote {
    int key;
    int tick;
    const char* lyric;
    double hz;
};
inline constexpr int kNoteTicks = 480;
inline constexpr int kGridTicks = 240;  // one cell of the default grid in 4/4

inline QString Regex(const QString& text) { return QRegularExpression::escape(text); }
inline QRegularExpression Line(const QString& pattern) { return QRegularExpression(pattern); }

// Each road's output folder (ROAD_OUTPUT_DIR) holds its screenshots and step
// times ("screens") and the run's home and logs ("run"), replaced each run.
class RoadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        output_ = QStringLiteral(ROAD_OUTPUT_DIR);
        screens_ = output_ + QStringLiteral("/screens") + folder_suffix_;
        run_ = output_ + QStringLiteral("/run") + folder_suffix_;
        home_ = run_ + QStringLiteral("/home");
        // Replaced each run: a new user every time, on a bare desktop with no
        // Desktop folder (a road that needs one makes it).
        QDir(screens_).removeRecursively();
        QDir(run_).removeRecursively();
        for (const QString& folder : {screens_, run_, home_, home_ + QStringLiteral("/.runtime")}) {
            ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
        }
        QFile::setPermissions(home_ + QStringLiteral("/.runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        times_.setFileName(screens_ + QStringLiteral("/step-times.txt"));
        ASSERT_TRUE(times_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    }

    void TearDown() override {
        if (editor_ != nullptr) {
            editor_->Stop();
        }
        display_.Stop();
    }

    QProcessEnvironment UserEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No Secret Service: the credential store starts empty, in memory.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("HOME"), home_);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_ + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_ + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_ + QStringLiteral("/.runtime"));
        return environment;
    }

    QProcessEnvironment EditorEnvironment() const {
        QProcessEnvironment environment = UserEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_.name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
        environment.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
        environment.insert(QStringLiteral("QUORVEL_STARTUP_PROBE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QUORVEL_BUILD_DIR"), QStringLiteral(QUORVEL_BUILD_DIR));
        environment.insert(QStringLiteral("QUORVEL_STANDIN_LOG_DIR"), run_);
        for (const char* service : {"QUORVEL_SYNTHESIS_URL", "QUORVEL_API_URL"}) {
            environment.remove(QString::fromLatin1(service));
        }
        if (own_jack_server_) {
            environment.remove(QStringLiteral("JACK_DEFAULT_SERVER"));
        }
        for (auto it = extra_environment_.cbegin(); it != extra_environment_.cend(); ++it) {
            environment.insert(it.key(), it.value());
        }
        return environment;
    }

    // One step of the road: its body, then a screenshot NN-name.png and its time.
    // A failed wait ends the road here, with what is needed to see why.
    void Step(int number, const char* name, const std::function<void()>& body) {
        if (failed_) {
            return;
        }
        const QString step = QStringLiteral("%1-%2").arg(number, 2, 10, QLatin1Char('0')).arg(QLatin1String(name));
        current_step_ = step;
        step_screen_taken_ = false;
        QElapsedTimer clock;
        clock.start();
        QString failure;
        try {
            body();
        } catch (const RoadFailure& error) {
            failure = QString::fromStdString(error.what());
        }
        const double seconds = clock.elapsed() / 1000.0;
        const QString screen = StepScreen();
        if (!step_screen_taken_ || !failure.isEmpty()) {
            Screenshot(screen);
        }
        QTextStream(&times_) << step << '\t' << QString::number(seconds, 'f', 2) << " s"
                             << (failure.isEmpty() ? QString() : QStringLiteral("\tFAILED")) << '\n';
        times_.flush();
        if (!failure.isEmpty()) {
            failed_ = true;
            ADD_FAILURE() << "step " << step.toStdString() << ": " << failure.toStdString() << "\n"
                          << FailureReport(screen).toStdString();
        }
    }

    void Screenshot(const QString& path) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_.name());
        try {
            RunTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}, 30000,
                    environment);
        } catch (const RoadFailure& error) {
            ADD_FAILURE() << "no screenshot " << path.toStdString() << ": " << error.what();
        }
    }

    static QString Tail(const QString& path, int lines) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return QStringLiteral("(no %1)\n").arg(path);
        }
        QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (all.size() > lines) {
            all = all.mid(all.size() - lines);
        }
        return QStringLiteral("--- %1 (last %2 lines)\n").arg(path).arg(lines) + all.join(QLatin1Char('\n')) +
               QLatin1Char('\n');
    }

    QString FailureReport(const QString& screen) const {
        QString report = QStringLiteral("screenshot: %1\n").arg(screen);
        report += Tail(run_ + QStringLiteral("/editor-stdout.log"), 40);
        report += Tail(run_ + QStringLiteral("/editor-stderr.log"), 40);
        for (const char* log : {"synthesis.log", "web.log", "web-requests.jsonl"}) {
            report += Tail(run_ + QLatin1Char('/') + QLatin1String(log), 15);
        }
        return report;
    }

    // An X tool (xdotool, xwininfo) on the road's display.
    ToolResult X(const QString& tool, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_.name());
        return RunTool(tool, arguments, 30000, environment);
    }

    static QString Hex(quint64 id) { return QStringLiteral("0x") + QString::number(id, 16); }

    // --- Acting as a person ---

    // The step's screenshot now, while what it shows is still open.
    void ScreenshotNow() {
        Screenshot(StepScreen());
        step_screen_taken_ = true;
    }

    // The probe's answer once what the query names has shown (a menu opening, a
    // lane appearing), asking again until it is there.
    EditorSession::Place WhereOnceShown(const QString& query) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            try {
                return Where(query);
            } catch (const RoadFailure&) {
                if (clock.elapsed() > kReactMs) {
                    throw;
                }
                QThread::msleep(200);
            }
        }
    }

    // Alt+F4 closes the window the window manager has focused; the closed dialogs
    // may have left the focus nowhere, so first a click on the editor's title bar.
    void CloseEditorWindow(int* exit_code) {
        editor_->Mark();
        const QRect window = Where(QStringLiteral("widget create_main_window")).rect;
        hands_->Click(QPoint(window.center().x(), window.top() - 8));
        hands_->Key(QStringLiteral("alt+F4"));
        if (!editor_->WaitForExit(kExitMs, exit_code)) {
            throw RoadFailure(QStringLiteral("the editor did not end within 30 s of Alt+F4"));
        }
    }

    // A text that shows once a menu or window opened; clicked when it is there.
    void ClickTextOnceShown(const QString& text) {
        hands_->Click(WhereOnceShown(QStringLiteral("text ") + text).Centre());
    }
    // Help ▸ "网络诊断": "开始诊断", the ring, then "知道了" (the painted buttons lie
    // at one spot).
    void RunNetworkDiagnosis() {
        editor_->Mark();
        ClickTextOnceShown(QStringLiteral("帮助"));
        ClickTextOnceShown(QStringLiteral("网络诊断"));
        WaitForActiveWindow(QStringLiteral("quorvel__DiagnosisDialog"));
        const QPoint button = Where(QStringLiteral("widget quorvel__DiagnosisDialog")).rect.topLeft() + QPoint(300, 145);
        hands_->Click(button);
        QThread::msleep(kDiagnosisMs);
        ScreenshotNow();
        editor_->Mark();
        hands_->Click(button);
        editor_->WaitFor(Line(QStringLiteral("^window hidden quorvel__DiagnosisDialog ")), kReactMs,
                         QStringLiteral("the diagnosis closing"));
    }

    // The undo stack's index the editor last reported.
    int UndoIndex() const {
        const QList<qsizetype> found = editor_->Find(Line(QStringLiteral("^undo index \\d+$")));
        return found.isEmpty() ? 0 : editor_->lines().at(found.last()).mid(11).toInt();
    }
    void WaitForUndoIndex(int index, const QString& what) {
        editor_->WaitFor(Line(QStringLiteral("^undo index %1$").arg(index)), kReactMs, what);
    }

    EditorSession::Place Where(const QString& query) { return editor_->Where(query); }

    void ClickWidget(const QString& object_name) { hands_->Click(Where(QStringLiteral("widget ") + object_name).Centre()); }

    void ClickText(const QString& text) { hands_->Click(Where(QStringLiteral("text ") + text).Centre()); }

    // A press at `offset` inside the shown guide card of the class (the cards are
    // painted: no widget or text to find).
    void ClickCard(const QString& card_class, const QPoint& offset) {
        const QRect card = Where(QStringLiteral("card ") + card_class).rect;
        if (card.isEmpty()) {
            throw RoadFailure(QStringLiteral("no %1 shows").arg(card_class));
        }
        hands_->Click(card.topLeft() + offset);
    }

    QByteArray WaitForWindow(const QString& name_or_class, int timeout_ms = kReactMs) {
        return editor_->WaitFor(Line(QStringLiteral("^window shown (%1 |\\S+ %1$)").arg(Regex(name_or_class))),
                                timeout_ms, QStringLiteral("window %1").arg(name_or_class));
    }

    // A window the window manager has placed and given the focus: only then do
    // its widgets lie where the probe says.
    QByteArray WaitForActiveWindow(const QString& name_or_class, int timeout_ms = kReactMs) {
        return editor_->WaitFor(
            Line(QStringLiteral("^window activated (%1 |\\S+ %1$)").arg(Regex(name_or_class))), timeout_ms,
            QStringLiteral("active window %1").arg(name_or_class));
    }

    // The roll cell of (tick, key), scrolling the roll with the wheel until the
    // key is in view.
    QPoint RollPoint(int tick, int key) {
        for (int notch = 0; notch < 60; ++notch) {
            const EditorSession::Place place = Where(QStringLiteral("roll %1 %2").arg(tick).arg(key));
            if (place.note == QLatin1String("in")) {
                return place.rect.topLeft();
            }
            const QRect view = Where(QStringLiteral("widget dock_piano")).rect;
            editor_->Mark();
            hands_->Wheel(view.center(), place.note == QLatin1String("above"));
            editor_->WaitFor(Line(QStringLiteral("^roll scrolled$")), kReactMs, QStringLiteral("roll scrolling"));
        }
        throw RoadFailure(QStringLiteral("key %1 never came into the roll's view").arg(key));
    }

    // The editor's guides, by their flags in the user's settings. A road meets
    // the beginner guide at its first opening, as every new user does, and
    // otherwise only the guides it names in unseen_guides_; the others are marked
    // seen before the editor first starts.
    static QStringList GuideFlags() {
        return {QStringLiteral("beginner_guide_is_show_3"), QStringLiteral("mark_track_is_show"),
                QStringLiteral("material_lib_guide_is_show_5"), QStringLiteral("new_ui_is_show"),
                QStringLiteral("midi_guide_is_show_2")};
    }

    void SeedSeenGuides() const {
        const QString config = home_ + QStringLiteral("/.local/share/Brisel/Quorvel3/Config");
        QDir().mkpath(config);
        QSettings settings(config + QStringLiteral("/setting.ini"), QSettings::IniFormat);
        for (const QString& flag : GuideFlags()) {
            if (flag != QLatin1String(kBeginnerFlag) && !unseen_guides_.contains(flag)) {
                settings.setValue(QStringLiteral("app_setting/") + flag, true);
            }
        }
        settings.sync();
    }

    // Opens File ▸ `submenu` ▸ `entry` with the pointer.
    void FileMenu(const QString& submenu, const QString& entry) {
        editor_->Mark();
        ClickText(QStringLiteral("文件"));
        WaitForWindow(QStringLiteral("QMenu"));
        editor_->Mark();
        ClickText(submenu);
        WaitForWindow(QStringLiteral("QMenu"));
        ClickText(entry);
    }

    // Types a path into the file chooser that opens and takes it with Return.
    void ChooseFile(const QString& path) {
        WaitForActiveWindow(QStringLiteral("QFileDialog"));
        hands_->Key(QStringLiteral("ctrl+a"));  // a save chooser proposes a name: replace it
        hands_->Type(path);
        hands_->Key(QStringLiteral("Return"));
    }

    // The first Ctrl+S of a work: its chooser takes `path`, and the work is saved there.
    void SaveNewWork(const QString& path, int timeout_ms) {
        editor_->Mark();
        hands_->Key(QStringLiteral("ctrl+s"));
        ChooseFile(path);
        editor_->WaitFor(Line(QStringLiteral("^work saved \\d+ %1$").arg(Regex(path))), timeout_ms,
                         QStringLiteral("the save"));
    }

    // The last track's first pattern, where a new track's import lands (the view
    // scrolls the new track into view), brought into full view with the wheel
    // when the view's edge still cuts it, as a person would.
    EditorSession::Place LastTrackPattern() {
        constexpr int kMaxTracks = 8;
        constexpr int kMaxNotches = 3;
        // A pattern this high is in view, not cut by the view's edge.
        constexpr int kShownPatternHeight = 40;
        for (int notch = 0;; ++notch) {
            EditorSession::Place last;
            // Tracks scrolled away above the view answer nothing: the last that answers counts.
            for (int track = 0; track < kMaxTracks; ++track) {
                try {
                    last = Where(QStringLiteral("pattern %1 0").arg(track));
                } catch (const RoadFailure&) {
                }
            }
            if (last.rect.isEmpty()) {
                throw RoadFailure(QStringLiteral("no pattern in the track view"));
            }
            if (last.rect.height() >= kShownPatternHeight) {
                return last;
            }
            if (notch == kMaxNotches) {
                throw RoadFailure(QStringLiteral("the last track never came into full view"));
            }
            editor_->Mark();
            hands_->Wheel(last.rect.center(), false);
        }
    }

    // The road's own X display, the hands on it and the editor to start there;
    // false, with the failure reported, when the display does not start.
    bool OpenDisplayAndEditor() {
        SeedSeenGuides();
        try {
            display_.Start(UserEnvironment(), kDisplayMs);
        } catch (const RoadFailure& error) {
            failed_ = true;
            ADD_FAILURE() << error.what();
            return false;
        }
        hands_ = std::make_unique<XInput>(display_.name());
        editor_ = std::make_unique<EditorSession>(launcher_, EditorEnvironment(), run_);
        return true;
    }

    // Steps 1 to 3: a new user at the start page logs in through the QR dialog
    // (the web stand-in plays the phone) and starts a new work.
    void LogInAndCreate() {
        Step(1, "start", [&] { StartAtHomePage(); });
        Step(2, "login", [&] {
            OpenQrLogin();
            // The step's screenshot shows the code.
            Screenshot(StepScreen());
            step_screen_taken_ = true;
            editor_->WaitFor(Line(QStringLiteral("^account refresh success is_user_request=true$")), kLoginMs,
                             QStringLiteral("the login"));
            editor_->WaitFor(Line(QStringLiteral("^window hidden quorvel__LoginDialog ")), kReactMs,
                             QStringLiteral("the QR dialog closing"));
            editor_->Mark();
            const QRect button = Where(QStringLiteral("widget login_btn_")).rect;
            if (!button.contains(Where(QStringLiteral("text Stand-in user")).rect)) {
                throw RoadFailure(QStringLiteral("the account button does not show the user's name"));
            }
        });
        Step(3, "create", [&] { CreateWork(); });
    }

    // The editor up, its start page shown and its first account refresh answered.
    void StartAtHomePage() {
        editor_->Start();
        WaitForActiveWindow(QStringLiteral("quorvel__HomeWidget"), kStartMs);
        editor_->WaitFor(Line(QStringLiteral("^account refresh (success|failure) ")), kStartMs,
                         QStringLiteral("the account refresh"));
        WaitForFocusBackOn(QStringLiteral("quorvel__HomeWidget"));
    }

    // The loading mark of the first refresh takes the focus for a moment; a key
    // pressed before the window manager hands it back reaches nothing, as it
    // would for a person. Waits until the named window is the last activated.
    void WaitForFocusBackOn(const QString& name) {
        const QDeadlineTimer deadline(kReactMs);
        const QRegularExpression activation = Line(QStringLiteral("^window (activated|deactivated) "));
        while (true) {
            Where(QStringLiteral("window ") + name);  // a round trip: reads what came meanwhile
            const QList<qsizetype> found = editor_->Find(activation);
            if (!found.isEmpty() &&
                editor_->lines().at(found.last()).startsWith(("window activated " + name + ' ').toUtf8())) {
                return;
            }
            if (deadline.hasExpired()) {
                throw RoadFailure(QStringLiteral("the focus never came back to ") + name);
            }
            QThread::msleep(50);
        }
    }

    // The account button, the agreement accepted, and the QR login showing its code.
    void OpenQrLogin() {
        editor_->Mark();
        ClickWidget(QStringLiteral("login_btn_"));
        AcceptAgreementForQrLogin();
    }

    // The agreement the start page opened ticked and accepted; the QR login shows its code.
    void AcceptAgreementForQrLogin() {
        WaitForActiveWindow(QStringLiteral("quorvel__UserAgreementDialog"));
        ClickWidget(QStringLiteral("agree_cb"));
        ClickWidget(QStringLiteral("post_bt"));
        WaitForWindow(QStringLiteral("quorvel__LoginDialog"));
        editor_->WaitFor(Line(QStringLiteral("^qr state 1$")), kReactMs, QStringLiteral("the QR code"));
    }

    // From the start page to a new work in the editor, past the beginner guide's
    // first card unless the road walks the guide itself.
    void CreateWork() {
        editor_->Mark();
        ClickWidget(QStringLiteral("jump_studio_"));
        WaitForWindow(QStringLiteral("quorvel__CreateAgreement1Dialog"));
        ClickText(QStringLiteral("我已知悉"));
        WaitForWindow(QStringLiteral("create_main_window"), kStartMs);
        editor_->WaitFor(Line(QStringLiteral("^work opened \\d+ -$")), kStartMs, QStringLiteral("the new work"));
        if (!walks_beginner_guide_) {
            LeaveBeginnerGuideByEscape(screens_ + QStringLiteral("/03b-beginner-guide.png"));
        }
    }

    // The pen from the roll's tool strip: a right press on empty roll space left
    // of `note`, dragged onto the strip's second cell, and released.
    void PickPenBefore(const DrawnNote& note) {
        const QPoint empty = RollPoint(note.tick - kGridTicks - kGridTicks / 2, note.key);
        editor_->Mark();
        hands_->Drag(empty, {empty + QPoint(10, 0), empty + QPoint(30, 0)}, 3);
        WaitForWindow(QStringLiteral("quorvel::MenuEditObj"));
        editor_->WaitFor(Line(QStringLiteral("^window hidden \\S+ quorvel::MenuEditObj$")), kReactMs,
                         QStringLiteral("the tool strip closing"));
    }

    // With the pen: pressed inside the note's first cell, dragged into the cell
    // where it should end.
    void DrawNote(const DrawnNote& note) {
        const QPoint from = RollPoint(note.tick + kGridTicks / 2, note.key);
        const QPoint to = RollPoint(note.tick + kNoteTicks + kGridTicks / 2, note.key);
        editor_->Mark();
        hands_->Drag(from, {from + QPoint(4, 0), to}, 1);
        editor_->WaitFor(Line(QStringLiteral("^edit 添加音符$")), kReactMs,
                         QStringLiteral("the note at key %1").arg(note.key));
    }

    // Whether the probe finds what the query names now.
    bool Shows(const QString& query) {
        try {
            Where(query);
            return true;
        } catch (const RoadFailure&) {
            return false;
        }
    }
    bool BeginnerGuideShows() { return Shows(QStringLiteral("widget beginner_guide")); }

    // The beginner guide's card shows; a click on its text gives it the focus and
    // Escape ends the guide: card and dimmed overlay go. `screen` shows the card.
    void LeaveBeginnerGuideByEscape(const QString& screen) {
        WaitForWindow(QStringLiteral("quorvel::GuideDialog"));
        // The window manager places the card first.
        QThread::msleep(300);
        Screenshot(screen);
        // Since the mark before the card's opening: the card may have had the focus from the start.
        ClickCard(QStringLiteral("GuideDialog"), QPoint(60, 100));
        WaitForActiveWindow(QStringLiteral("quorvel::GuideDialog"));
        editor_->Mark();
        hands_->Key(QStringLiteral("Escape"));
        editor_->WaitFor(Line(QStringLiteral("^window hidden \\S+ quorvel::GuideDialog$")), kReactMs,
                         QStringLiteral("the guide's card closing on Escape"));
        QElapsedTimer clock;
        clock.start();
        while (BeginnerGuideShows()) {
            if (clock.elapsed() > kReactMs) {
                throw RoadFailure(QStringLiteral("the guide's overlay stays over the window after Escape"));
            }
            QThread::msleep(200);
        }
    }

    // A click on the menu bar's `menu`, then on its `entry`.
    void ChooseFromMenuBar(const QString& menu, const QString& entry) {
        editor_->Mark();
        ClickText(menu);
        WaitForWindow(QStringLiteral("QMenu"));
        ClickText(entry);
    }

    // A click on the menu bar's `menu` opens it; Escape closes it again.
    void OpenAndCloseMenu(const QString& menu) {
        editor_->Mark();
        ClickText(menu);
        WaitForWindow(QStringLiteral("QMenu"));
        editor_->Mark();
        hands_->Key(QStringLiteral("Escape"));
        editor_->WaitFor(Line(QStringLiteral("^window hidden \\S+ QMenu$")), kReactMs,
                         QStringLiteral("the menu closing"));
    }

    QString StepScreen() const { return screens_ + QLatin1Char('/') + current_step_ + QStringLiteral(".png"); }

    // Set before OpenDisplayAndEditor: what starts the editor, the README's run
    // command unless a road wraps it.
    QString launcher_ = QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/launch-editor");
    // Set before OpenDisplayAndEditor: variables the editor's launcher gets on top.
    QMap<QString, QString> extra_environment_;

    // Set by a road that shares another's output folder, so its screenshots and
    // run files sit apart.
    QString folder_suffix_;
    // The guide flags a road leaves unset, so the editor shows it those guides.
    QStringList unseen_guides_;
    // Set by a road whose launcher starts a JACK server of its own, as on a desktop
    // without a sound card, rather than using the one the tests run under.
    bool own_jack_server_ = false;
    // Set by a road that goes through the beginner guide's cards itself.
    bool walks_beginner_guide_ = false;
    QString output_;
    QString screens_;
    QString run_;
    QString home_;
    QFile times_;
    bool failed_ = false;
    QString current_step_;
    bool step_screen_taken_ = false;
    RoadDisplay display_;
    std::unique_ptr<EditorSession> editor_;
    std::unique_ptr<XInput> hands_;
};

}  // namespace quorvel::road
