#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "../../core/support/text_fit_check.h"
#include "../../works/work_center_fixture.h"
#include "models/database/user_work_info.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/rendering/work_rendering_response_event.h"
#include "models/service/create_module_service.h"
#include "models/service/home_module_service.h"
#include "models/service/piano_module_service.h"
#include "models/service/track_module_service.h"
#include "models/service/undo_module_service.h"
#include "models/log/log_center.h"
#include "models/network/network_urls.h"
#include "models/startup/startup_seams.h"
#include "platform/recording_platform_integration.h"
#include "view/common/qv_toast.h"
#include "view/create/create_main_presenter.h"
#include "view/create/create_main_window.h"
#include "ui_dock_tool_bar.h"
#include "view/create/dock_tool_bar.h"
#include "view/create/hosted_areas.h"
#include "view/create/top_bar_seams.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/shortcut_key_show_dialog.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/audio_control.h"
#include "view/guide/beginner_guide_widget.h"
#include "view/guide/guide_dialog.h"
#include "view/piano/piano_area.h"
#include "view/piano/piano_state.h"
#include "view/piano/roll/keyboard_piano.h"
#include "view/track/singer_head_item.h"
#include "view/track/track_area.h"
#include "works/bean/sing_pattern.h"
#include "works/singer/singer_registry.h"
#include "view/track/track_singer_list.h"
#include "view/track/track_singer_widget.h"

namespace quorvel {
namespace {

using test::WaitUntil;

// Runs what the window and its layouts queued: the window system's geometry
// changes, the dock fit queued on them and the layout requests the fit posts.
// A short wait, then turns of the event loop: on a loaded machine the timed
// wait may end after one turn, and the turns settle it the same.
void SettleQueuedLayout() {
    QTest::qWait(50);
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

// A clipboard whose guards the test sets; it counts the deletes it was asked for.
class FakeClipBoard : public ClipBoardOperations {
public:
    void Delete() override { ++deletes; }
    bool CanCopy() const override { return can_copy; }
    bool CanPaste() const override { return can_paste; }
    bool can_copy = true;
    bool can_paste = true;
    int deletes = 0;
};

// The window, recording the toasts it asks for (the shared toast queues them).
class RecordingWindow : public CreateMainWindow {
public:
    void ShowToast(const QString& text, int level) override {
        toasts.append({level, text});
        CreateMainWindow::ShowToast(text, level);
    }
    QList<QPair<int, QString>> toasts;
};

class CreateMainWindowTest : public ::testing::Test {
protected:
    CreateMainWindowTest() {
        auto platform = std::make_unique<RecordingPlatformIntegration>();
        platform_ = platform.get();
        platform_->desktop_folder = settings_.root().Path();
        PlatformIntegration::SetInstance(std::move(platform));
        ClipBoardOperations::SetInstance(&clipboard_);
        // Opening a work hands it to the engine, which runs on the JACK dummy server.
        EXPECT_TRUE(Singleton<AudioBridge>::Instance()->CreateAudioSdk());
        DialogSeams& seams = DialogSeams::Get();
        saved_seams_ = seams;
        seams.ask_save = [this](QWidget*) {
            ++prompts_;
            return prompt_answer_;
        };
        saved_stop_ = StartupSeams::Get().stop_audio_engine;
        StartupSeams::Get().stop_audio_engine = [this] { steps_.append(QStringLiteral("engine")); };
        connect_release_ = QObject::connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnRelease,
                                            [this] { steps_.append(QStringLiteral("release")); });
    }

    ~CreateMainWindowTest() override {
        delete window_;
        QObject::disconnect(connect_release_);
        DialogSeams::Get() = saved_seams_;
        StartupSeams::Get().stop_audio_engine = saved_stop_;
        ClipBoardOperations::SetInstance(nullptr);
        Singleton<UserWorkCenter>::Instance()->WaitForTasks();
        QCoreApplication::processEvents();
    }

    // The window as the start page makes it, before any work is opened.
    RecordingWindow* MakeWindow() {
        window_ = new RecordingWindow();
        CreateMainContract::ViewInterface* view = window_;
        view->InitView();
        view->InitData();
        return window_;
    }

    // A window shown with a new work open.
    RecordingWindow* OpenNewWork() {
        MakeWindow();
        emit Singleton<CreateModuleService>::Instance()->SnOpenProjectByCreateService(WorkOpenType::New, -1,
                                                                                       QString());
        EXPECT_TRUE(WaitUntil([this] { return window_->windowTitle().startsWith(QLatin1String("Corvane")); }));
        return window_;
    }

    // A new work's window past the first second after the show (when a
    // person's resize comes), at its normal size.
    RecordingWindow* OpenNormalWindow() {
        OpenNewWork();
        QTest::qWait(1100);
        window_->showNormal();
        SettleQueuedLayout();
        return window_;
    }

    QAction* Entry(const QString& menu_title, const QString& text) const {
        for (QAction* menu_action : window_->menuBar()->actions()) {
            if (menu_action->text() == menu_title && menu_action->menu() != nullptr) {
                for (QAction* action : menu_action->menu()->actions()) {
                    if (action->text() == text) {
                        return action;
                    }
                }
            }
        }
        return nullptr;
    }

    // How many release requests (the close sequence's) the spy saw; pausing may
    // send other requests meanwhile.
    static int ReleaseRequests(const QSignalSpy& requests) {
        int count = 0;
        for (const QList<QVariant>& request : requests) {
            count += request.first().value<WorkRenderingRequestEvent>().type == 5 ? 1 : 0;
        }
        return count;
    }

    static void MarkModified() { emit Singleton<UndoModuleService>::Instance()->OccursChanged(1); }

    QPair<int, QString> LastToast() const {
        return window_->toasts.isEmpty() ? QPair<int, QString>() : window_->toasts.last();
    }

    // Waits for the work centre's save reply to reach the window.
    bool WaitForSave(QSignalSpy& done) { return WaitUntil([&] { return done.count() > 0; }, 10000); }

    test::SettingsScope settings_;
    test::FakeWorkDatabase database_;
    RecordingPlatformIntegration* platform_ = nullptr;
    FakeClipBoard clipboard_;
    DialogSeams saved_seams_;
    std::function<void()> saved_stop_;
    QMetaObject::Connection connect_release_;
    int prompt_answer_ = DialogSeams::kCancel;
    int prompts_ = 0;
    QStringList steps_;
    RecordingWindow* window_ = nullptr;
};

TEST_F(CreateMainWindowTest, MenuBarHasItsMenusAndTheEditEntriesFollowTheirGuards) {
    MakeWindow();
    QStringList titles;
    for (QAction* action : window_->menuBar()->actions()) {
        titles << action->text();
    }
    EXPECT_EQ(titles, (QStringList{"Corvane Vireon·Quorvel", "文件", "编辑", "轨道", "视图", "工具", "帮助"}));
    // No singer raps: neither the rap track nor the material panel.
    EXPECT_EQ(Entry("轨道", "新建说唱轨"), nullptr);
    EXPECT_EQ(Entry("视图", "素材库"), nullptr);
    EXPECT_EQ(window_->material_dock(), nullptr);
    // The beginner guide exists, and its last card names the entry that shows it
    // again; a web page without an address leaves its entry disabled.
    EXPECT_TRUE(Entry("帮助", "功能介绍")->isEnabled());
    EXPECT_TRUE(GuideDialog::ReplayHint().contains(QStringLiteral("「%1」").arg(Entry("帮助", "功能介绍")->text())));
    EXPECT_FALSE(Entry("帮助", "常见问题")->isEnabled());
    // The rendering-server choice is a developer's tool.
    EXPECT_EQ(Entry("工具", "选择地址"), nullptr);

    QAction* undo = Entry("编辑", "撤销");
    QAction* redo = Entry("编辑", "恢复");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    emit Singleton<UndoModuleService>::Instance()->CanUndoChanged(true);
    emit Singleton<UndoModuleService>::Instance()->CanRedoChanged(true);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_TRUE(redo->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Shift+Z"))));

    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    QSignalSpy redone(Singleton<UndoModuleService>::Instance(), &UndoModuleService::Redo);
    QTest::keyClick(window_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(redone.count(), 1);

    QTest::keyClick(window_, Qt::Key_Delete);
    EXPECT_EQ(clipboard_.deletes, 1);
    clipboard_.can_copy = false;
    emit clipboard_.RefreshOperateCanUse();
    for (const char* text : {"剪切", "复制", "克隆", "删除"}) {
        EXPECT_FALSE(Entry("编辑", QString::fromUtf8(text))->isEnabled()) << text;
    }
    EXPECT_TRUE(Entry("编辑", "全选")->isEnabled());
    EXPECT_TRUE(Entry("编辑", "粘贴")->isEnabled());
    QTest::keyClick(window_, Qt::Key_Delete);
    QTest::keyClick(window_, Qt::Key_Backspace);
    EXPECT_EQ(clipboard_.deletes, 1);
}

// The entries were last set while editing was held (playing before the
// parameters came, recording): when the hold ends they follow the guards again,
// or Ctrl+V after playing a selection did nothing.
TEST_F(CreateMainWindowTest, TheEditEntriesFollowTheGuardsWhenEditingIsHeldOrFreed) {
    MakeWindow();
    QAction* paste = Entry("编辑", "粘贴");
    clipboard_.can_copy = false;
    clipboard_.can_paste = false;
    emit clipboard_.RefreshOperateCanUse();
    ASSERT_FALSE(paste->isEnabled());
    clipboard_.can_copy = true;
    clipboard_.can_paste = true;
    WorkRenderingResponseEvent progress;
    progress.type = kFragmentSungResponse;
    emit Singleton<ModelProvider>::Instance()->SnRepRenderingByWorkRendering(progress);
    EXPECT_FALSE(paste->isEnabled());
    WorkRenderingResponseEvent done;
    done.type = kHandlerEndResponse;
    emit Singleton<ModelProvider>::Instance()->SnRepRenderingByWorkRendering(done);
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_TRUE(Entry("编辑", "复制")->isEnabled());

    clipboard_.can_paste = false;
    emit Singleton<AudioControl>::Instance()->MidiRecordStatus(AudioControl::kRecordingStarted);
    EXPECT_FALSE(paste->isEnabled());
}

// The shortcut table names the key each menu entry of the same name really has.
TEST_F(CreateMainWindowTest, ShortcutTableShowsTheMenuEntriesKeys) {
    MakeWindow();
    QMap<QString, QString> captions;
    for (const ShortcutKeyShowDialog::Row& row : ShortcutKeyShowDialog::Rows()) {
        captions.insert(row.first, row.second);
    }
    const QPair<const char*, const char*> entries[] = {
        {"文件", "打开工程"}, {"文件", "保存"}, {"文件", "另存为"}, {"编辑", "撤销"}, {"编辑", "恢复"},
        {"编辑", "剪切"},     {"编辑", "复制"}, {"编辑", "粘贴"},   {"编辑", "克隆"}, {"编辑", "全选"},
        {"编辑", "分割"},     {"编辑", "取消选择"}};
    for (const auto& [menu, text] : entries) {
        QAction* entry = Entry(QString::fromUtf8(menu), QString::fromUtf8(text));
        ASSERT_NE(entry, nullptr) << text;
        ASSERT_FALSE(entry->shortcut().isEmpty()) << text;
        EXPECT_EQ(captions.value(QString::fromUtf8(text)),
                  ShortcutKeyShowDialog::KeyCaption(entry->shortcut().toString(QKeySequence::NativeText)))
            << text;
    }
}

TEST_F(CreateMainWindowTest, DevelopersGetTheServerChoiceInTheToolsMenu) {
    qputenv("QUORVEL_DEVELOPER_TOOLS", "1");
    QWidget* opened_over = nullptr;
    DialogSeams::Get().show_server_choice = [&opened_over](QWidget* parent) { opened_over = parent; };
    MakeWindow();
    qunsetenv("QUORVEL_DEVELOPER_TOOLS");
    QAction* choice = Entry("工具", "选择地址");
    ASSERT_NE(choice, nullptr);
    choice->trigger();
    EXPECT_EQ(opened_over, window_);
}

TEST_F(CreateMainWindowTest, TheJobAddressEntryShowsTheAddressInUseAndRefusesPlainHttp) {
    DialogSeams::TextEntry asked;
    std::function<void(const QString&)> confirm;
    DialogSeams::Get().edit_text = [&](QWidget*, const DialogSeams::TextEntry& entry,
                                       std::function<void(const QString&)> confirmed) {
        asked = entry;
        confirm = std::move(confirmed);
    };
    MakeWindow();
    LogCenter* log = Singleton<LogCenter>::Instance();
    QAction* address = Entry("工具", "修改人声转换地址");
    ASSERT_NE(address, nullptr);
    address->trigger();
    EXPECT_EQ(asked.title, QStringLiteral("修改人声转换地址"));
    EXPECT_EQ(asked.content.value_or(QString()), UtilsUrl());
    ASSERT_TRUE(asked.refusal);
    const struct {
        const char* text;
        bool refused;
    } cases[] = {{"http://jobs.example/utils/", true}, {"jobs.example", true}, {"ftp://jobs.example", true},
                 {" https://jobs.example/utils/ ", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(asked.refusal(QString::fromUtf8(c.text)),
                  c.refused ? QStringLiteral("人声转换地址须为 https 地址") : QString())
            << c.text;
    }
    confirm(QStringLiteral(" https://jobs.example/utils/ "));
    EXPECT_EQ(log->job_address(), QStringLiteral("https://jobs.example/utils/"));
    address->trigger();
    EXPECT_EQ(asked.content.value_or(QString()), QStringLiteral("https://jobs.example/utils/"));
    confirm(UtilsUrl());  // the built-in address again is no override
    EXPECT_TRUE(log->job_address().isEmpty());
    confirm(QStringLiteral("https://jobs.example/utils/"));
    confirm(QString());
    EXPECT_TRUE(log->job_address().isEmpty());
}

TEST_F(CreateMainWindowTest, SavingNamesTheWindowAndSaveAsKeepsTheEditsFlag) {
    OpenNewWork();
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Corvane Vireon·Quorvel - 未命名工程"));

    const QString demo = settings_.root().Path() + QStringLiteral("/songs/demo.qvp3");
    QDir().mkpath(settings_.root().Path() + QStringLiteral("/songs"));
    platform_->save_answer = demo;
    MarkModified();
    QSignalSpy saved(Singleton<UserWorkCenter>::Instance(), &UserWorkCenter::SnSaveWork2FileSuccessByWorkCenter);
    Entry("文件", "保存")->trigger();
    ASSERT_TRUE(WaitForSave(saved));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Corvane Vireon·Quorvel - demo.qvp3"));
    EXPECT_EQ(LastToast(), qMakePair(0, QStringLiteral("工程保存成功")));
    EXPECT_FALSE(window_->presenter()->is_modified());
    EXPECT_EQ(Singleton<ModelProvider>::Instance()->GetStringSetting("preferences", "preferences_export_work_path", ""),
              settings_.root().Path() + QStringLiteral("/songs"));

    MarkModified();
    platform_->save_answer = settings_.root().Path() + QStringLiteral("/songs/copy.qvp3");
    saved.clear();
    Entry("文件", "另存为")->trigger();
    ASSERT_TRUE(WaitForSave(saved));
    EXPECT_TRUE(QFile::exists(platform_->save_answer));
    EXPECT_EQ(LastToast(), qMakePair(0, QStringLiteral("工程另存成功")));
    EXPECT_TRUE(window_->presenter()->is_modified());
}

// An edit the roll still holds open when the person saves (a vibrato being
// shaped) is in the file, by save and by save as alike.
TEST_F(CreateMainWindowTest, SavingWritesTheEditsTheRollStillHeldOpen) {
    OpenNewWork();
    float open_tempo = 96.0f;
    QObject finisher;
    QObject::connect(Singleton<PianoModuleService>::Instance(), &PianoModuleService::FinishOpenEdits, &finisher,
                     [&open_tempo] { Singleton<UserWorkCenter>::Instance()->CurrentWork()->ModifyTempo(0, open_tempo); });
    const QString first = settings_.root().Path() + QStringLiteral("/held.qvp3");
    const QString copy = settings_.root().Path() + QStringLiteral("/held-copy.qvp3");
    QSignalSpy saved(Singleton<UserWorkCenter>::Instance(), &UserWorkCenter::SnSaveWork2FileSuccessByWorkCenter);
    const auto tempo_in = [](const QString& path) {
        WorksParseError error;
        const std::shared_ptr<Work> loaded = ProjectFileManager::Load(path, &error);
        return loaded != nullptr ? loaded->GetTempo(0)->bpm() : -1.0f;
    };
    platform_->save_answer = first;
    MarkModified();
    Entry("文件", "保存")->trigger();
    ASSERT_TRUE(WaitForSave(saved));
    EXPECT_FLOAT_EQ(tempo_in(first), 96.0f);

    open_tempo = 97.0f;
    saved.clear();
    Entry("文件", "保存")->trigger();  // the work has its file now
    ASSERT_TRUE(WaitForSave(saved));
    EXPECT_FLOAT_EQ(tempo_in(first), 97.0f);

    open_tempo = 98.0f;
    platform_->save_answer = copy;
    saved.clear();
    Entry("文件", "另存为")->trigger();
    ASSERT_TRUE(WaitForSave(saved));
    EXPECT_FLOAT_EQ(tempo_in(copy), 98.0f);
}

// The save chooser starts in a folder that exists, with the work's name in its
// name field: a missing folder there would become the proposed file name.
TEST_F(CreateMainWindowTest, SaveChooserProposesTheWorksNameInAnExistingFolder) {
    OpenNewWork();
    const QString home = QDir::homePath();
    const QString root = settings_.root().Path();
    QDir().mkpath(root + QStringLiteral("/songs"));
    struct Case {
        QString desktop;
        QString stored;
        QString proposed;
    };
    const Case cases[] = {
        {root, QString(), root + QStringLiteral("/未命名工程")},
        {root + QStringLiteral("/Desktop"), QString(), home + QStringLiteral("/未命名工程")},
        {QString(), QString(), home + QStringLiteral("/未命名工程")},
        {root, root + QStringLiteral("/songs"), root + QStringLiteral("/songs/未命名工程")},
        {root, root + QStringLiteral("/gone"), root + QStringLiteral("/未命名工程")},
    };
    ModelProvider* settings = Singleton<ModelProvider>::Instance();
    for (const Case& c : cases) {
        platform_->desktop_folder = c.desktop;
        settings->SetSetting("preferences", "preferences_export_work_path", c.stored);
        platform_->calls.clear();
        Entry("文件", "保存")->trigger();
        ASSERT_EQ(platform_->calls.size(), 1);
        EXPECT_EQ(platform_->calls.first().section(QLatin1Char(' '), 2, 2), c.proposed) << c.desktop.toStdString();
    }

    // A saved work proposes its own name; Ctrl+Shift+S, shown in the menu, saves as.
    platform_->save_answer = root + QStringLiteral("/songs/demo.qvp3");
    QSignalSpy saved(Singleton<UserWorkCenter>::Instance(), &UserWorkCenter::SnSaveWork2FileSuccessByWorkCenter);
    Entry("文件", "保存")->trigger();
    ASSERT_TRUE(WaitForSave(saved));
    EXPECT_TRUE(Entry("文件", "另存为")->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Shift+S"))));
    platform_->calls.clear();
    platform_->save_answer.clear();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    QTest::keyClick(window_, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(platform_->calls.size(), 1);
    EXPECT_EQ(platform_->calls.first(), QStringLiteral("save 工程另存为 %1 Corvane Vireon·Quorvel Project (*.qvp3) .qvp3")
                                            .arg(root + QStringLiteral("/songs/demo")));
}

TEST_F(CreateMainWindowTest, RecentMenuListsFifteenWorksWithoutTheOpenOneByBaseName) {
    OpenNewWork();
    const QString open_path = settings_.root().Path() + QStringLiteral("/open.qvp3");
    Singleton<UserWorkCenter>::Instance()->CurrentWork()->set_project_file_path(open_path);
    QList<std::shared_ptr<UserWorkInfo>> works;
    for (int i = 0; i < 20; ++i) {
        auto info = std::make_shared<UserWorkInfo>();
        info->id = i;
        info->path = i == 0   ? open_path
                     : i == 1 ? QStringLiteral("/songs/song.v2.qvp3")
                              : QStringLiteral("/songs/work%1.qvp3").arg(i);
        works << info;
    }
    window_->presenter()->SlLoadUserWorkInfosSuccess(works);
    const QList<QAction*> entries = window_->recent_menu()->actions();
    ASSERT_EQ(entries.size(), 15);
    EXPECT_EQ(entries.first()->text(), QStringLiteral("song"));
    EXPECT_EQ(entries.first()->data().toString(), QStringLiteral("/songs/song.v2.qvp3"));
    for (QAction* entry : entries) {
        EXPECT_NE(entry->data().toString(), open_path);
    }
    // A work the centre lists later is appended, unless it is the open one.
    window_->presenter()->SlAddNewWorkInfo(0, works.at(0));
    window_->presenter()->SlAddNewWorkInfo(21, works.at(5));
    EXPECT_EQ(window_->recent_menu()->actions().size(), 16);
}

// The recent menu follows the open work: a work saved while it was open is
// listed once another one is open, and the one opened from it leaves it.
TEST_F(CreateMainWindowTest, RecentMenuListsTheWorkLeftAndLeavesOutTheWorkOpened) {
    OpenNewWork();
    auto recent_paths = [this] {
        QStringList paths;
        for (QAction* entry : window_->recent_menu()->actions()) {
            paths << entry->data().toString();
        }
        return paths;
    };
    const QString demo = settings_.root().Path() + QStringLiteral("/demo.qvp3");
    platform_->save_answer = demo;
    QSignalSpy saved(Singleton<UserWorkCenter>::Instance(), &UserWorkCenter::SnSaveWork2FileSuccessByWorkCenter);
    Entry("文件", "保存")->trigger();
    ASSERT_TRUE(WaitForSave(saved));
    EXPECT_FALSE(recent_paths().contains(demo));

    Entry("文件", "新建")->trigger();
    ASSERT_TRUE(WaitUntil([this] { return window_->windowTitle().endsWith(QStringLiteral("未命名工程")); }));
    ASSERT_EQ(recent_paths().count(demo), 1);

    window_->recent_menu()->actions().at(recent_paths().indexOf(demo))->trigger();
    ASSERT_TRUE(WaitUntil([this] { return window_->windowTitle().endsWith(QLatin1String("demo.qvp3")); }));
    EXPECT_FALSE(recent_paths().contains(demo));
}

// A work that cannot open leaves the open one as it was, its pattern still in
// the piano roll; a listed work whose file is gone is named so, before any
// question about the open work's edits.
TEST_F(CreateMainWindowTest, AWorkThatCannotOpenLeavesTheOpenOneInTheRoll) {
    OpenNewWork();
    auto* piano = window_->findChild<PianoArea*>();
    ASSERT_NE(piano, nullptr);
    const std::shared_ptr<SingPattern> shown = piano->controller()->CurrentPattern();
    ASSERT_NE(shown, nullptr);
    const QString title = window_->windowTitle();

    const QString broken = settings_.root().Path() + QStringLiteral("/broken.qvp3");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a project");
    file.close();
    window_->toasts.clear();
    emit Singleton<CreateModuleService>::Instance()->SnOpenDropWorks(broken);
    ASSERT_TRUE(WaitUntil([this] { return !window_->toasts.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(piano->controller()->CurrentPattern(), shown);
    EXPECT_EQ(window_->windowTitle(), title);

    auto gone = std::make_shared<UserWorkInfo>();
    gone->id = 7;
    gone->path = settings_.root().Path() + QStringLiteral("/gone.qvp3");
    window_->presenter()->SlAddNewWorkInfo(7, gone);
    MarkModified();
    window_->toasts.clear();
    window_->recent_menu()->actions().last()->trigger();
    EXPECT_EQ(LastToast(), qMakePair(int(kToastError), QStringLiteral("指定工程文件不存在!")));
    EXPECT_EQ(prompts_, 0);
    EXPECT_EQ(piano->controller()->CurrentPattern(), shown);
}

// The start page hands over a work that does not open (a damaged recent entry, a
// backup that does not parse): the window says so and shows a new work, whose
// tracks have their heads, instead of a work it never showed.
TEST_F(CreateMainWindowTest, AFirstOpenThatFailsLeavesANewWorkShown) {
    const QString broken = settings_.root().Path() + QStringLiteral("/broken.qvp3");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a project");
    file.close();
    MakeWindow();
    emit Singleton<CreateModuleService>::Instance()->SnOpenProjectByCreateService(WorkOpenType::File, -1, broken);
    ASSERT_TRUE(WaitUntil([this] { return !window_->toasts.isEmpty(); }));
    EXPECT_EQ(LastToast(), qMakePair(int(kToastError), QStringLiteral("打开工程失败，请重试：") + broken));
    ASSERT_TRUE(WaitUntil([this] { return window_->windowTitle().endsWith(QStringLiteral(" - 未命名工程")); }));

    auto* area = qobject_cast<TrackArea*>(window_->centralWidget());
    ASSERT_NE(area, nullptr);
    TrackSingerList* list = area->singer_widget()->list();
    // A track added, then a new work without saving: the column follows both.
    emit Singleton<TrackModuleService>::Instance()->SnCreateNewAudioTrackByMenu();
    const std::shared_ptr<Work> edited = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    ASSERT_NE(edited, nullptr);
    ASSERT_NE(list->HeadAt(edited->track_count() - 1), nullptr);
    EXPECT_EQ(list->HeadAt(edited->track_count() - 1)->track(), edited->GetTrack(edited->track_count() - 1));
    MarkModified();
    prompt_answer_ = DialogSeams::kDontSave;
    Entry("文件", "新建")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return Singleton<UserWorkCenter>::Instance()->CurrentWork() != edited; }));
    QCoreApplication::processEvents();
    const std::shared_ptr<Work> fresh = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    for (int i = 0; i < fresh->track_count(); ++i) {
        ASSERT_NE(list->HeadAt(i), nullptr) << i;
        EXPECT_EQ(list->HeadAt(i)->track(), fresh->GetTrack(i));
    }
}

TEST_F(CreateMainWindowTest, ClosingAsksFirstThenReleasesInOrderAndLeavesTheLoop) {
    OpenNewWork();
    MarkModified();
    QSignalSpy requests(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering);

    prompt_answer_ = DialogSeams::kCancel;
    window_->close();
    EXPECT_EQ(prompts_, 1);
    EXPECT_EQ(ReleaseRequests(requests), 0);

    prompt_answer_ = DialogSeams::kDontSave;
    window_->close();
    EXPECT_EQ(ReleaseRequests(requests), 1);
    EXPECT_NE(Singleton<ModelProvider>::Instance()->GetWindowGeometry("empty"), QByteArray("empty"));

    QTimer::singleShot(0, [] {
        WorkRenderingResponseEvent other;
        other.type = 2;
        emit Singleton<ModelProvider>::Instance()->SnRepRenderingByWorkRendering(other);
    });
    QTimer::singleShot(50, [this] {
        EXPECT_TRUE(steps_.isEmpty());
        WorkRenderingResponseEvent released;
        released.type = 3;
        emit Singleton<ModelProvider>::Instance()->SnRepRenderingByWorkRendering(released);
    });
    // The safety net ends with the test: fired later, it would end every loop after it.
    QObject safety_net;
    QTimer::singleShot(5000, &safety_net, [] { QCoreApplication::exit(99); });
    QPointer<CreateMainWindow> alive(static_cast<CreateMainWindow*>(window_));
    // The application's own loop, which the close sequence ends.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(steps_, (QStringList{"release", "engine"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    window_ = nullptr;
}

// Backing out of the real prompt with Escape loses nothing: the window stays,
// its edits stay unsaved, and nothing is released.
TEST_F(CreateMainWindowTest, EscapeOnTheSavePromptKeepsTheWindowAndItsEdits) {
    OpenNewWork();
    MarkModified();
    DialogSeams::Get().ask_save = saved_seams_.ask_save;
    QSignalSpy requests(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering);
    QString prompt;
    QTimer::singleShot(0, [&prompt] {
        QWidget* shown = QApplication::activeModalWidget();
        ASSERT_NE(shown, nullptr);
        prompt = shown->objectName();
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    window_->close();
    EXPECT_EQ(prompt, QStringLiteral("quorvel__SaveTipsDialog"));
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->presenter()->is_modified());
    EXPECT_EQ(ReleaseRequests(requests), 0);
}

// Ctrl+Q ("退出工程/软件") is the window's close: the save prompt first, and a
// cancel there keeps everything (the rest of the close is the test above's).
TEST_F(CreateMainWindowTest, CtrlQRunsTheWindowsCloseWithItsSavePrompt) {
    OpenNewWork();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    MarkModified();
    QSignalSpy requests(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering);
    prompt_answer_ = DialogSeams::kCancel;
    QTest::keyClick(window_, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(prompts_, 1);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(ReleaseRequests(requests), 0);
}

// The on-screen keyboard holds the keys while it is the active window; the menu
// entries bound to a chord still reach their commands from there, and the chord
// plays no note and moves no octave.
TEST_F(CreateMainWindowTest, TheMenusChordKeysWorkWhileTheOnScreenKeyboardHoldsTheKeys) {
    OpenNewWork();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    QTest::keyClick(window_, Qt::Key_K, Qt::ControlModifier);
    auto* keyboard = qobject_cast<KeyboardPiano*>(window_->keyboard_piano());
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(keyboard->isVisible());
    keyboard->activateWindow();
    ASSERT_TRUE(WaitUntil([keyboard] { return QApplication::activeWindow() == keyboard; }));
    const int octave = keyboard->octave();

    UndoModuleService* hub = Singleton<UndoModuleService>::Instance();
    emit hub->CanUndoChanged(true);
    emit hub->CanRedoChanged(true);
    QSignalSpy undos(hub, &UndoModuleService::Undo);
    QSignalSpy redos(hub, &UndoModuleService::Redo);
    QSignalSpy notes(keyboard, SIGNAL(NoteOn(int)));
    QTest::keyClick(keyboard, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(keyboard, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(keyboard, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(undos.count(), 1);
    EXPECT_EQ(redos.count(), 1);
    EXPECT_EQ(keyboard->octave(), octave);
    EXPECT_EQ(notes.count(), 0);

    MarkModified();
    prompt_answer_ = DialogSeams::kCancel;
    QTest::keyClick(keyboard, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(prompts_, 1);
    EXPECT_TRUE(window_->isVisible());

    // A plain key is still the keyboard's own.
    QTest::keyClick(keyboard, Qt::Key_A);
    EXPECT_EQ(notes.count(), 1);

    QTest::keyClick(keyboard, Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(keyboard->isVisible());
    EXPECT_FALSE(window_->keyboard_action()->isChecked());
    EXPECT_FALSE(Singleton<AudioControl>::Instance()->IsKeyboardPianoShown());
}

TEST_F(CreateMainWindowTest, SavingOnCloseWritesTheEditedWorkThenCloses) {
    OpenNewWork();
    Singleton<UserWorkCenter>::Instance()->CurrentWork()->ModifyTempo(0, 96.0f);
    MarkModified();
    const QString path = settings_.root().Path() + QStringLiteral("/closing.qvp3");
    platform_->save_answer = path;
    prompt_answer_ = DialogSeams::kSave;
    QSignalSpy requests(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering);
    QObject::connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering, window_,
            [](const WorkRenderingRequestEvent& request) {
                if (request.type == 5) {
                    WorkRenderingResponseEvent released;
                    released.type = 3;
                    QTimer::singleShot(0, [released] {
                        emit Singleton<ModelProvider>::Instance()->SnRepRenderingByWorkRendering(released);
                    });
                }
            });
    QTimer::singleShot(0, window_, [this] { window_->close(); });
    QObject safety_net;
    QTimer::singleShot(10000, &safety_net, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window_ = nullptr;
    WorksParseError error;
    const std::shared_ptr<Work> loaded = ProjectFileManager::Load(path, &error);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->GetTempo(0)->bpm(), 96.0f);
}

// A work restored after a crash that has no project file to go back to holds its
// edits only in the backup: leaving it asks first, as leaving unsaved edits does.
TEST_F(CreateMainWindowTest, ARestoredWorkWithoutAFileAsksToBeSavedBeforeItIsLeft) {
    UserWorkCenter* works = Singleton<UserWorkCenter>::Instance();
    const int id = 7321;
    std::shared_ptr<Work> recovered = works->CreateDefaultWork();
    recovered->ModifyTempo(0, 88.0f);
    ASSERT_TRUE(ProjectFileManager::Save(recovered, works->GetAutoBackupPath(id)));
    MakeWindow();
    emit Singleton<CreateModuleService>::Instance()->SnOpenProjectByCreateService(WorkOpenType::Restore, id,
                                                                                   QString());
    ASSERT_TRUE(WaitUntil([this] { return window_->windowTitle().endsWith(QStringLiteral(" - 未命名工程")); }));
    ASSERT_EQ(works->current_work_id(), id);
    EXPECT_FLOAT_EQ(works->CurrentWork()->GetTempo(0)->bpm(), 88.0f);
    EXPECT_TRUE(window_->presenter()->is_modified());

    prompt_answer_ = DialogSeams::kCancel;
    window_->close();
    EXPECT_EQ(prompts_, 1);
    EXPECT_TRUE(window_->isVisible());

    // A new work opened after it starts without edits again.
    prompt_answer_ = DialogSeams::kDontSave;
    Entry("文件", "新建")->trigger();
    EXPECT_EQ(prompts_, 2);
    ASSERT_TRUE(WaitUntil([works, id] { return works->current_work_id() != id && works->CurrentWork() != nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(window_->presenter()->is_modified());
}

TEST_F(CreateMainWindowTest, AFailedSaveKeepsTheWorkAndDropsWhatWaited) {
    OpenNewWork();
    MarkModified();
    // A folder that cannot be written: the save fails.
    platform_->save_answer = QStringLiteral("/proc/quorvel-no-such/closing.qvp3");
    prompt_answer_ = DialogSeams::kSave;
    QSignalSpy requests(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering);
    QSignalSpy failed(Singleton<UserWorkCenter>::Instance(), &UserWorkCenter::SnSaveWork2FileFailByWorkCenter);
    window_->close();
    ASSERT_TRUE(WaitForSave(failed));
    QCoreApplication::processEvents();
    EXPECT_EQ(ReleaseRequests(requests), 0);
    EXPECT_EQ(window_->pending_action(), CreateMainWindow::kNone);
    EXPECT_TRUE(window_->presenter()->is_modified());
    EXPECT_EQ(LastToast(), qMakePair(3, failed.first().at(1).toString()));
}

TEST_F(CreateMainWindowTest, OpeningGoesThroughThePromptAndRefusesTheOpenWork) {
    OpenNewWork();
    const QString first = settings_.root().Path() + QStringLiteral("/first.qvp3");
    ASSERT_TRUE(ProjectFileManager::Save(Singleton<UserWorkCenter>::Instance()->CreateDefaultWork(), first));

    MarkModified();
    prompt_answer_ = DialogSeams::kDontSave;
    emit Singleton<CreateModuleService>::Instance()->SnOpenDropWorks(first);
    EXPECT_EQ(prompts_, 1);
    ASSERT_TRUE(WaitUntil([this] { return window_->windowTitle().endsWith(QLatin1String("first.qvp3")); }));
    EXPECT_FALSE(window_->presenter()->is_modified());

    emit Singleton<HomeModuleService>::Instance()->SnOpenProgramWorkPath(first);
    EXPECT_TRUE(WaitUntil([this] { return LastToast() == qMakePair(int(kToastError), QStringLiteral("当前工程已打开")); }));
    EXPECT_EQ(prompts_, 1);

    // "新建" with edits: cancelling keeps everything, "不保存" makes the new work.
    MarkModified();
    prompt_answer_ = DialogSeams::kCancel;
    Entry("文件", "新建")->trigger();
    QTest::qWait(100);
    EXPECT_TRUE(window_->windowTitle().endsWith(QLatin1String("first.qvp3")));
    prompt_answer_ = DialogSeams::kDontSave;
    Entry("文件", "新建")->trigger();
    EXPECT_TRUE(WaitUntil([this] { return window_->windowTitle().endsWith(QStringLiteral("未命名工程")); }));
}

// A second start hands its path over while the export settings are open: the
// work switched under them, and their 确认 would have exported the new work under
// the old one's name. The path now waits for the dialog, and the last one handed
// over meanwhile is the one opened.
TEST_F(CreateMainWindowTest, APathHandedOverUnderADialogOpensOnceTheDialogHasClosed) {
    OpenNewWork();
    const QString first = settings_.root().Path() + QStringLiteral("/first.qvp3");
    const QString second = settings_.root().Path() + QStringLiteral("/second.qvp3");
    for (const QString& path : {first, second}) {
        ASSERT_TRUE(ProjectFileManager::Save(Singleton<UserWorkCenter>::Instance()->CreateDefaultWork(), path));
    }
    QDialog settings(window_);
    settings.open();
    emit Singleton<HomeModuleService>::Instance()->SnOpenProgramWorkPath(first);
    emit Singleton<HomeModuleService>::Instance()->SnOpenProgramWorkPath(second);
    QTest::qWait(500);
    EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral("未命名工程"))) << window_->windowTitle().toStdString();
    settings.reject();
    EXPECT_TRUE(WaitUntil([this] { return window_->windowTitle().endsWith(QLatin1String("second.qvp3")); }))
        << window_->windowTitle().toStdString();
}

TEST_F(CreateMainWindowTest, TheCentralTrackViewShowsTheWorksTracksInItsHeaderColumn) {
    DialogSeams::Get().show_mark_guide = [](QWidget*, const std::function<QRect()>&) {};
    OpenNewWork();
    auto* area = qobject_cast<TrackArea*>(window_->centralWidget());
    ASSERT_NE(area, nullptr);
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    ASSERT_GT(work->track_count(), 0);
    TrackSingerList* list = area->singer_widget()->list();
    for (int i = 0; i < work->track_count(); ++i) {
        ASSERT_NE(list->HeadAt(i), nullptr) << i;
        EXPECT_EQ(list->HeadAt(i)->track(), work->GetTrack(i));
    }
    // The Track menu's new tracks get their heads.
    emit Singleton<TrackModuleService>::Instance()->SnCreateNewAudioTrackByMenu();
    EXPECT_EQ(list->HeadAt(work->track_count() - 1)->track(), work->GetTrack(work->track_count() - 1));
    QPushButton* toggle = area->singer_widget()->control_area_button();
    EXPECT_EQ(hosted_areas::MarkGuideRect(area), QRect(toggle->mapTo(window_, QPoint(0, 0)), toggle->size()));
}

// The editor at its first-run size, with its tool bars, docks and a work open:
// every text fits its widget or is elided.
TEST_F(CreateMainWindowTest, EveryTextFitsItsWidget) {
    DialogSeams::Get().show_mark_guide = [](QWidget*, const std::function<QRect()>&) {};
    const test::ScopedProgramFont font;
    OpenNewWork();
    window_->show();
    QCoreApplication::processEvents();
    const QStringList overflows = test::TextFitCheck::Overflows(window_);
    EXPECT_TRUE(overflows.isEmpty()) << overflows.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CreateMainWindowTest, DocksKeyboardAndLaneEntriesStayInStep) {
    OpenNewWork();
    QAction* history = Entry("视图", "历史记录");
    window_->undo_dock()->show();
    EXPECT_TRUE(history->isChecked());
    auto* bar = qobject_cast<DockToolBar*>(window_->undo_dock()->titleBarWidget());
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->form()->close_btn, Qt::LeftButton);
    EXPECT_FALSE(window_->undo_dock()->isVisible());
    EXPECT_FALSE(history->isChecked());

    window_->singer_dock()->show();
    QAction* singers = Entry("视图", "歌手列表");
    EXPECT_TRUE(singers->isChecked());
    singers->trigger();
    EXPECT_FALSE(window_->singer_dock()->isVisible());
    EXPECT_FALSE(Singleton<ModelProvider>::Instance()->GetBoolSetting("preferences", "singer_list_visibility", true));

    QAction* keyboard = window_->keyboard_action();
    keyboard->trigger();
    EXPECT_TRUE(window_->keyboard_piano()->isVisible());
    EXPECT_TRUE(Singleton<AudioControl>::Instance()->IsKeyboardPianoShown());
    window_->keyboard_piano()->close();
    EXPECT_FALSE(keyboard->isChecked());
    EXPECT_FALSE(Singleton<AudioControl>::Instance()->IsKeyboardPianoShown());

    QSignalSpy lanes(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnRefreshControlAreaTrack);
    Entry("视图", "曲速、拍号、调号")->trigger();
    EXPECT_EQ(lanes.count(), 1);
    EXPECT_TRUE(Singleton<ModelProvider>::Instance()->GetBoolSetting("preferences", "preferences_control_area", false));

    // Each notice asks; the shared toast keeps one of the equal texts.
    const QString hint = QStringLiteral("检测到音频设备发生变化，如有需求可以在偏好设置中进行调整");
    QvToast* toast = Singleton<QvToast>::Instance();
    const int queued = toast->QueuedCount();
    emit Singleton<AudioControl>::Instance()->AudioDeviceChanged();
    const bool displayed = toast->findChild<QLabel*>(QStringLiteral("content_text"))->text() == hint;
    emit Singleton<AudioControl>::Instance()->AudioDeviceChanged();
    EXPECT_EQ(window_->toasts.count(qMakePair(0, hint)), 2);
    EXPECT_EQ(toast->QueuedCount() - queued + (displayed ? 1 : 0), 1);
}

TEST_F(CreateMainWindowTest, FirstRunMaximisesAndGuidesOnceThenRestoresTheStoredGeometry) {
    QList<QRect> guide_rects;
    DialogSeams::Get().start_beginner_guide = [&guide_rects](QWidget*, const DialogSeams::GuideRectSource& rects) {
        guide_rects = rects();
    };
    OpenNewWork();
    EXPECT_TRUE(window_->isMaximized());
    EXPECT_TRUE(window_->singer_dock()->isVisible());
    EXPECT_TRUE(guide_rects.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !guide_rects.isEmpty(); }, 2000));
    EXPECT_EQ(guide_rects.size(), 6);
    EXPECT_TRUE(Singleton<ModelProvider>::Instance()->GetBoolSetting("app_setting", "beginner_guide_is_show_3", false));
    EXPECT_TRUE(WaitUntil([this] { return window_->piano_dock()->height() > window_->height() / 2; }, 1000))
        << window_->piano_dock()->height() << " of " << window_->height();

    // The geometry stored at close is used next time, and the beginner guide is not offered again.
    Singleton<ModelProvider>::Instance()->SetSetting("preferences", "preferences_geometry_1_2_1_4",
                                                     window_->saveGeometry());
    delete window_;
    guide_rects.clear();
    OpenNewWork();
    QTest::qWait(400);
    EXPECT_TRUE(guide_rects.isEmpty());
    EXPECT_TRUE(window_->isVisible());
}

// The first run fills the screen and maximises; restoring gives the window a
// frame, and it must lie on the screen, title bar included. (The test screen is
// narrower than the window's least width, so only the left edge counts across.)
TEST_F(CreateMainWindowTest, RestoringTheFirstRunsMaximisedWindowKeepsItsFrameOnTheScreen) {
    OpenNewWork();
    ASSERT_TRUE(window_->isMaximized());
    const QRect maximised = window_->geometry();
    const QRect available = window_->screen()->availableGeometry();
    window_->showNormal();
    ASSERT_TRUE(WaitUntil([&] { return window_->geometry() != maximised; }, 2000));
    const auto on_screen = [&] {
        const QRect frame = window_->frameGeometry();
        return frame.left() >= available.left() && frame.top() >= available.top() &&
               frame.bottom() <= available.bottom();
    };
    EXPECT_TRUE(WaitUntil(on_screen, 2000)) << "frame from " << window_->frameGeometry().y() << " to "
                                            << window_->frameGeometry().bottom();
}

// Resizes the window and lets the queued dock sizing run.
void ResizeAndSettle(QWidget* window, int width, int height) {
    window->resize(width, height);
    SettleQueuedLayout();
}

// Drags the separator above the piano dock by dy through the window, as the
// pointer's events come.
void DragPianoSeparator(QMainWindow* window, QDockWidget* piano, int dy) {
    QWindow* handle = window->windowHandle();
    const QPoint separator(window->width() / 2, piano->geometry().top() - 1);
    QTest::mousePress(handle, Qt::LeftButton, {}, separator);
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(handle, separator + QPoint(0, dy * step / 5));
        QTest::qWait(20);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, separator + QPoint(0, dy));
    SettleQueuedLayout();
}

TEST_F(CreateMainWindowTest, ASmallerWindowKeepsATrackRowAndThePianoDockTheShareThePersonGaveIt) {
    OpenNormalWindow();
    QDockWidget* piano = window_->piano_dock();
    QWidget* tracks = window_->centralWidget();
    const auto track_row_shown = [&] { return tracks->height() >= hosted_areas::OneTrackShownHeight(tracks); };

    // From a full-screen 1920×1080 to 1280×720: the roll keeps its two thirds.
    ResizeAndSettle(window_, 1920, 1080);
    EXPECT_NEAR(piano->height(), 720, 2);
    ResizeAndSettle(window_, 1280, 720);
    EXPECT_NEAR(piano->height(), 480, 2);
    EXPECT_TRUE(track_row_shown()) << tracks->height() << " for " << hosted_areas::OneTrackShownHeight(tracks);

    // The person drags the separator above the roll 30 px up: that share holds
    // from now on.
    DragPianoSeparator(window_, piano, -30);
    ASSERT_NEAR(piano->height(), 510, 2);
    ResizeAndSettle(window_, 1280, 1000);
    EXPECT_NEAR(piano->height(), 510 * 1000 / 720, 3);

    // Too small for that share: the track view keeps its rulers and one row, the roll the rest.
    ResizeAndSettle(window_, 1280, 420);
    EXPECT_TRUE(track_row_shown()) << tracks->height() << " for " << hosted_areas::OneTrackShownHeight(tracks);
    EXPECT_GT(piano->height(), 150);
    // And back: the share the person gave, not the squeezed height.
    ResizeAndSettle(window_, 1280, 720);
    EXPECT_NEAR(piano->height(), 510, 3);
}

TEST_F(CreateMainWindowTest, ThePianoDockStaysInsideTheWindowThroughSeparatorDragsAndResizes) {
    OpenNormalWindow();
    QDockWidget* piano = window_->piano_dock();
    const auto inside = [&] { return piano->geometry().bottom() < window_->height(); };
    ResizeAndSettle(window_, 1920, 1080);
    ASSERT_NEAR(piano->height(), 720, 2);

    struct Step {
        const char* what;
        int drag;     // separator travel, px (down is positive)
        int height;   // window height afterwards, 0 for no resize
    };
    const Step steps[] = {{"down 150", 150, 0}, {"back up 150", -150, 0}, {"down 300", 300, 0},
                          {"smaller", 0, 800},  {"down 100", 100, 0},     {"larger", 0, 1080},
                          {"up 200", -200, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = piano->height();
        const int window_before = window_->height();
        if (step.drag != 0) {
            DragPianoSeparator(window_, piano, step.drag);
            EXPECT_NEAR(piano->height(), before - step.drag, 3);
        } else {
            ResizeAndSettle(window_, 1920, step.height);
            EXPECT_NEAR(piano->height(), before * step.height / window_before, 3);
        }
        EXPECT_TRUE(inside()) << piano->geometry().bottom() << " of " << window_->height();
    }
}

TEST_F(CreateMainWindowTest, TheRollsMaximiseButtonMaximisesThenGivesBackTheSharePersonHad) {
    OpenNormalWindow();
    QDockWidget* piano = window_->piano_dock();
    ResizeAndSettle(window_, 1600, 900);
    DragPianoSeparator(window_, piano, 100);
    const int chosen = piano->height();
    ASSERT_NEAR(chosen, 500, 3);
    const auto press_maximise = [] {
        emit Singleton<CreateModuleService>::Instance()->SnMaxPianoArea();
        SettleQueuedLayout();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        press_maximise();
        EXPECT_GT(piano->height(), chosen + 100);
        EXPECT_TRUE(piano->geometry().bottom() < window_->height());
        press_maximise();
        EXPECT_NEAR(piano->height(), chosen, 3);
    }
    // A separator dragged while maximised is a new share: the next press maximises.
    press_maximise();
    const int maximised = piano->height();
    DragPianoSeparator(window_, piano, 200);
    EXPECT_NEAR(piano->height(), maximised - 200, 3);
    press_maximise();
    EXPECT_NEAR(piano->height(), maximised, 3);
}

// Which guides a seam was asked for, in order.
struct GuideRecorder {
    explicit GuideRecorder(DialogSeams& seams) {
        seams.start_beginner_guide = [this](QWidget*, const DialogSeams::GuideRectSource& rects) {
            asked << QStringLiteral("beginner");
            beginner_rects = rects();
        };
        seams.show_mark_guide = [this](QWidget*, const std::function<QRect()>&) { asked << QStringLiteral("mark"); };
        seams.start_rap_guide = [this](QWidget*, const DialogSeams::GuideRectSource& rects, const QString& name) {
            asked << QStringLiteral("rap");
            rap_rects = rects();
            rap_singer_name = name;
        };
        seams.start_new_ui_guide = [this](QWidget*) { asked << QStringLiteral("new ui"); };
        seams.start_midi_record_guide = [this](QWidget*, const QPoint& quantize, const QPoint& record) {
            asked << QStringLiteral("midi");
            anchors = {quantize, record};
        };
    }
    QStringList asked;
    QList<QRect> beginner_rects;
    QList<QRect> rap_rects;
    QString rap_singer_name;
    QList<QPoint> anchors;
};

bool GuideFlag(const char* key) {
    return Singleton<ModelProvider>::Instance()->GetBoolSetting("app_setting", key, false);
}

TEST_F(CreateMainWindowTest, EachOpeningOffersTheNextUnseenGuideAfterItsDelay) {
    GuideRecorder guides(DialogSeams::Get());
    // Closed within the delay: no guide, nothing marked seen.
    OpenNewWork();
    delete window_;
    window_ = nullptr;
    QTest::qWait(400);
    EXPECT_TRUE(guides.asked.isEmpty());
    EXPECT_FALSE(GuideFlag("beginner_guide_is_show_3"));

    // A saved geometry no longer keeps the guides away.
    Singleton<ModelProvider>::Instance()->SetSetting("preferences", "preferences_geometry_1_2_1_4",
                                                     QByteArrayLiteral("not a geometry"));
    const QStringList order{QStringLiteral("beginner"), QStringLiteral("mark"), QStringLiteral("new ui")};
    for (int opening = 0; opening < 4; ++opening) {
        OpenNewWork();
        QTest::qWait(400);
        EXPECT_EQ(guides.asked, order.mid(0, opening + 1)) << opening;
        delete window_;
        window_ = nullptr;
    }
    for (const char* key : {"beginner_guide_is_show_3", "mark_track_is_show", "new_ui_is_show"}) {
        EXPECT_TRUE(GuideFlag(key)) << key;
    }
    EXPECT_FALSE(GuideFlag("material_lib_guide_is_show_5")) << "no rap singer, no rap guide";

    // "功能介绍" shows the beginner guide again.
    OpenNewWork();
    window_->singer_dock()->hide();
    Entry("帮助", "功能介绍")->trigger();
    EXPECT_TRUE(window_->singer_dock()->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return guides.asked.size() == 4; }, 2000));
    EXPECT_EQ(guides.asked.last(), QStringLiteral("beginner"));
    ASSERT_EQ(guides.beginner_rects.size(), 6);
    // The play button's rectangle holds the button itself.
    auto* play = window_->findChild<QPushButton*>(QStringLiteral("play_or_pause_btn_"));
    EXPECT_TRUE(guides.beginner_rects.at(5).contains(QRect(play->mapTo(window_, QPoint(0, 0)), play->size())));
}

TEST_F(CreateMainWindowTest, TheFirstPressOnTheRecordButtonOpensTheMidiGuideInsteadOfRecording) {
    GuideRecorder guides(DialogSeams::Get());
    OpenNewWork();
    auto* record = window_->findChild<QPushButton*>(QStringLiteral("record_midi_btn_"));
    ASSERT_NE(record, nullptr);
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_TRUE(guides.asked.contains(QStringLiteral("midi")));
    EXPECT_EQ(guides.anchors.at(1), record->mapTo(window_, QPoint(0, 0)));
    EXPECT_FALSE(Singleton<AudioControl>::Instance()->IsRecordingActive());
    EXPECT_FALSE(record->isChecked());
    EXPECT_TRUE(GuideFlag("midi_guide_is_show_2"));
    // Seen: the start does nothing, and the button records again.
    EXPECT_FALSE(window_->StartMidiRecordGuide());
    EXPECT_EQ(guides.asked.count(QStringLiteral("midi")), 1);
}

// The real overlay: the singer dock first, the guide a moment later, marked
// seen even when skipped at once.
TEST_F(CreateMainWindowTest, AFreshUserMeetsTheBeginnerGuideOverTheWindow) {
    OpenNewWork();
    EXPECT_TRUE(window_->singer_dock()->isVisible());
    EXPECT_EQ(window_->findChild<BeginnerGuideWidget*>(), nullptr);
    ASSERT_TRUE(WaitUntil([this] { return window_->findChild<BeginnerGuideWidget*>() != nullptr; }, 2000));
    auto* guide = window_->findChild<BeginnerGuideWidget*>();
    EXPECT_EQ(guide->geometry(), window_->rect());
    EXPECT_TRUE(GuideFlag("beginner_guide_is_show_3"));
    auto* card = qobject_cast<GuideDialog*>(guide->current_card());
    ASSERT_NE(card, nullptr);
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(190, 155));
    EXPECT_TRUE(WaitUntil([this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window_->findChild<BeginnerGuideWidget*>() == nullptr;
    }));
    EXPECT_TRUE(GuideFlag("beginner_guide_is_show_3"));
}

// Escape on the very first card ends the guide: a click on the menu bar then
// reaches it, through whatever lies on top of the window at that spot.
TEST_F(CreateMainWindowTest, EscapeOnTheFirstGuideCardLeavesTheWindowAnsweringClicks) {
    OpenNewWork();
    ASSERT_TRUE(WaitUntil([this] { return window_->findChild<BeginnerGuideWidget*>() != nullptr; }, 2000));
    auto* card = qobject_cast<GuideDialog*>(window_->findChild<BeginnerGuideWidget*>()->current_card());
    ASSERT_NE(card, nullptr);
    QTest::keyClick(card, Qt::Key_Escape);
    EXPECT_FALSE(card->isVisible());
    EXPECT_TRUE(GuideFlag("beginner_guide_is_show_3"));

    QMenuBar* bar = window_->menuBar();
    QAction* help = nullptr;
    for (QAction* action : bar->actions()) {
        help = action->text() == QStringLiteral("帮助") ? action : help;
    }
    ASSERT_NE(help, nullptr);
    const QPoint at = bar->mapTo(window_, bar->actionGeometry(help).center());
    QWidget* top = window_->childAt(at);
    ASSERT_NE(top, nullptr);
    QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(window_, at));
    EXPECT_EQ(top, bar) << top->metaObject()->className();
    EXPECT_TRUE(help->menu()->isVisible());
    help->menu()->hide();
}

// The singer list decides rap, as in the track header's menus. Singers are never
// removed, so this one runs last: the menu test above sees none.
TEST_F(CreateMainWindowTest, ARapSingerBringsTheRapTrackEntryAndTheMaterialDock) {
    auto rapper = std::make_shared<AISinger>();
    rapper->set_id(QStringLiteral("window-rap-singer"));
    rapper->set_name(QStringLiteral("Window Rapper"));
    rapper->set_is_rap(true);
    Singleton<SingerRegistry>::Instance()->AppendSingerIfNew(rapper);
    ASSERT_TRUE(hosted_areas::HasRapSinger());
    EXPECT_TRUE(TopBarSeams::Get().has_rap_singer());

    MakeWindow();
    QAction* rap_track = Entry("轨道", "新建说唱轨");
    ASSERT_NE(rap_track, nullptr);
    QSignalSpy created(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnCreateNewSingerTrackByMenu);
    rap_track->trigger();
    ASSERT_EQ(created.count(), 1);
    EXPECT_TRUE(created.first().at(0).toBool());
    ASSERT_NE(window_->material_dock(), nullptr);
    QAction* material = Entry("视图", "素材库");
    ASSERT_NE(material, nullptr);
    material->trigger();
    EXPECT_TRUE(window_->material_dock()->isVisibleTo(window_));
    delete window_;
    window_ = nullptr;

    // With the beginner and mark-track guides seen, the next opening offers the rap
    // guide; the singer and material docks, hidden at this opening, show first, so
    // each lit place is one the user sees.
    GuideRecorder guides(DialogSeams::Get());
    for (const char* key : {"beginner_guide_is_show_3", "mark_track_is_show"}) {
        Singleton<ModelProvider>::Instance()->SetSetting("app_setting", key, true);
    }
    OpenNewWork();
    EXPECT_FALSE(window_->singer_dock()->isVisible());
    EXPECT_FALSE(window_->material_dock()->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return !guides.asked.isEmpty(); }, 2000));
    EXPECT_EQ(guides.asked, QStringList{QStringLiteral("rap")});
    EXPECT_EQ(guides.rap_singer_name, QStringLiteral("Window Rapper"));
    ASSERT_EQ(guides.rap_rects.size(), 6);
    ASSERT_TRUE(window_->singer_dock()->isVisible());
    ASSERT_TRUE(window_->material_dock()->isVisible());
    const QRect singers = window_->singer_dock()->geometry();
    EXPECT_TRUE(singers.contains(guides.rap_rects.at(0).center()))
        << "card 1 lights no place in the singer dock " << guides.rap_rects.at(0).x() << ","
        << guides.rap_rects.at(0).y();
    EXPECT_EQ(guides.rap_rects.at(1), hosted_areas::NewTrackGuideRect(window_->centralWidget()));
    EXPECT_EQ(guides.rap_rects.at(2), window_->piano_dock()->geometry());
    EXPECT_EQ(guides.rap_rects.at(5), window_->material_dock()->geometry());
    EXPECT_NE(guides.rap_rects.at(5).topLeft(), QPoint(0, 0));
    EXPECT_TRUE(GuideFlag("material_lib_guide_is_show_5"));
}

}  // namespace
}  // namespace quorvel
