/*
 * Builds the main window's menu bar once and wires its entries to the services, dialogs and window
 * slots that do the work. Entries that depend on an optional dialog or a configured web address
 * are added even without it, but greyed out. Most handlers hold no logic of their own: they emit a
 * service's signal, call a window method or flip a setting, while undo, clipboard and dock entries
 * take their enabled or checked state back from the object they control. The chord shortcuts are
 * shared with the on-screen keyboard window last, once the entries that carry them exist.
 */
#include <QDialog>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include <algorithm>

#include "models/log/log_center.h"
#include "models/network/network_urls.h"
#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_response_event.h"
#include "models/service/track_module_service.h"
#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/common/command_keys.h"
#include "view/create/create_main_window.h"
#include "view/create/hosted_areas.h"
#include "view/common/dialog_seams.h"
#include "view/common/late_filled_menu.h"
#include "view/edit/audio/audio_control.h"
#include "view/edit/audio/preferences_dialog_seam.h"
#include "view/util/web_link.h"

namespace quorvel {

namespace {

// An entry that opens a dialog through its seam; disabled while the dialog is absent.
QAction* AddSeamEntry(QMenu* menu, const QString& text, QWidget* parent,
                      const std::function<void(QWidget*)>& open) {
    // The function is copied into the handler and the enabled state is decided here, once. A seam
    // filled in after the menu is built therefore neither enables the entry nor is called by it.
    QAction* action = menu->addAction(text);
    action->setEnabled(static_cast<bool>(open));
    QObject::connect(action, &QAction::triggered, parent, [open, parent] {
        if (open) {
            open(parent);
        }
    });
    return action;
}

// An entry that opens a page of group "server"; disabled without an address.
QAction* AddWebEntry(QMenu* menu, const QString& text, const QByteArray& key, const QString& anchor = QString()) {
    QAction* action = menu->addAction(text);
    // The address is read while the menu is built and kept in the handler, so a later change of
    // the setting does not reach an existing entry.
    const QString address = Singleton<ModelProvider>::Instance()->GetStringSetting("server", key, QString());
    action->setEnabled(!address.isEmpty());
    // The anchor is joined to the address as plain text, so it has to bring its own "#". The
    // emptiness check above looks at the address alone.
    QObject::connect(action, &QAction::triggered, menu,
                     [address, anchor] { OpenWithSystem(QUrl(address + anchor), address + anchor); });
    return action;
}

}  // namespace

void CreateMainWindow::InitMenuBar() {
    menuBar()->setStyleSheet(
        QStringLiteral("QMenuBar{background-color:#282C30;}QMenuBar::item:selected{background-color:#101216;}"
                       "QMenuBar::item{color:white;}"));
    InitAppMenu();
    InitFileMenu();
    InitEditMenu();
    InitTrackMenu();
    InitViewMenu();
    InitToolsMenu();
    InitHelpMenu();
    // This has to stay last: it walks the entries present at that moment, so a menu added after it
    // would not have its chords lent to the keyboard window.
    LendChordKeysToKeyboard();
}

namespace {

// Every entry of a menu and of its sub-menus.
void CollectEntries(const QList<QAction*>& actions, QList<QAction*>& entries) {
    for (QAction* action : actions) {
        entries.append(action);
        // The entry that opens a sub-menu is collected as well as its children. It does no harm,
        // since the caller passes over entries without a shortcut.
        if (QMenu* sub_menu = action->menu()) {
            CollectEntries(sub_menu->actions(), entries);
        }
    }
}

// Looks at the first key of the sequence only, and Shift alone does not count: Ctrl+K is a chord,
// while Delete, Escape and Shift+A are not. The empty check must come first because keys[0] needs
// at least one key.
bool IsChord(const QKeySequence& keys) {
    return !keys.isEmpty() &&
           (keys[0].keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

}  // namespace

// The on-screen keyboard is a window of its own and holds the keys while it is
// the active one. Its plain keys are notes, octaves and Escape, but a chord is
// none of those: without this Ctrl+K could not close it, Ctrl+Z lowered its
// octave instead of undoing, and Ctrl+S saved nothing.
void CreateMainWindow::LendChordKeysToKeyboard() {
    if (keyboard_piano_ == nullptr) {
        return;
    }
    // The window's own actions come first because the quit action is added to the window and is in
    // no menu; walking the menu bar alone would miss it.
    QList<QAction*> entries = actions();
    CollectEntries(menuBar()->actions(), entries);
    for (QAction* entry : entries) {
        const QList<QKeySequence> keys = entry->shortcuts();
        // An action is lent with all its shortcuts, so one plain key is enough to keep it out: the
        // delete entry, on Delete and Backspace, stays with the main window. The empty check is
        // needed because all_of is true for an empty list.
        if (!keys.isEmpty() && std::all_of(keys.begin(), keys.end(), IsChord)) {
            // The same action object is shared, not copied, so its enabled state and its handler
            // stay common to both windows.
            keyboard_piano_->addAction(entry);
        }
    }
}

void CreateMainWindow::InitAppMenu() {
    QMenu* menu = menuBar()->addMenu(tr(kProductTitle));
    DialogSeams& seams = DialogSeams::Get();
    AddSeamEntry(menu, tr("关于Corvane Vireon · Quorvel"), this, seams.show_about);
    QAction* preferences = menu->addAction(tr("偏好设置"));
    preferences->setShortcut(QKeySequence::Preferences);
    connect(preferences, &QAction::triggered, this, [this] {
        // The factory is looked up at each click, unlike the seam entries, which keep the function
        // they were built with. This entry stays enabled, and a click does nothing when there is
        // no factory or it returns null.
        const auto& create = PreferencesDialogSeam::Get().create_dialog;
        QDialog* dialog = create ? create(PreferencesDialogSeam::kGeneralTab) : nullptr;
        if (dialog != nullptr) {
            // Calling setParent without flags would clear the window flags and embed the dialog in
            // the main window as a child widget, so its own flags are passed back in.
            dialog->setParent(this, dialog->windowFlags());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // open() returns at once and leaves the dialog modal to this window; WA_DeleteOnClose
            // then frees it, as no pointer to it is kept here.
            dialog->open();
        }
    });
    AddWebEntry(menu, tr("软件官网"), "product_site_url");
    // On macOS Qt may move entries according to their role, or guess a role from their text.
    // Setting one role on each entry added so far replaces that guess. The quit action is created
    // after the loop and is not touched.
    for (QAction* action : menu->actions()) {
        action->setMenuRole(QAction::ApplicationSpecificRole);
    }
    // No menu entry of its own: the key runs the window's close, save prompt included.
    auto* quit = new QAction(tr("退出工程/软件"), this);
    quit->setShortcuts(QuitKeys());
    connect(quit, &QAction::triggered, this, &QWidget::close);
    // A shortcut works only while its action belongs to a widget. Adding it to the window makes
    // the key live without a menu entry, and lets LendChordKeysToKeyboard find it through
    // actions().
    addAction(quit);
}

void CreateMainWindow::InitFileMenu() {
    QMenu* menu = menuBar()->addMenu(tr("文件"));
    QAction* new_work = menu->addAction(tr("新建"));
    new_work->setShortcut(QKeySequence::New);
    connect(new_work, &QAction::triggered, this, &CreateMainWindow::RequestNewWork);
    QAction* open = menu->addAction(tr("打开工程"));
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, &CreateMainWindow::RequestOpenFile);
    // Created here without entries; SetRecentWorks fills it through this member.
    recent_menu_ = AddLateFilledMenu(menu, QStringLiteral("最近打开"));
    QAction* save = menu->addAction(tr("保存"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, [this] {
        // A prompt that was cancelled leaves its action recorded. Say "new" was asked for and
        // cancelled: pending_action_ is still kNewWork, and without this reset a plain save would
        // go on to replace the work with a new one as soon as it succeeded.
        pending_action_ = kNone;
        SaveWorks();
    });
    QAction* save_as = menu->addAction(tr("另存为"));
    save_as->setShortcuts(SaveAsKeys());
    connect(save_as, &QAction::triggered, this, [this] {
        pending_action_ = kNone;
        SaveWorksToLocal(true);
    });
    menu->addSeparator();
    AudioControl* audio = Singleton<AudioControl>::Instance();
    QMenu* import_menu = menu->addMenu(tr("导入"));
    connect(import_menu->addAction(tr("导入音频")), &QAction::triggered, audio, [audio] { emit audio->ImportAudio(); });
    connect(import_menu->addAction(tr("导入midi")), &QAction::triggered, audio, [audio] { emit audio->ImportMidi(); });
    QMenu* export_menu = menu->addMenu(QStringLiteral("导出"));
    connect(export_menu->addAction(tr("导出音频")), &QAction::triggered, audio, [audio] { emit audio->ExportAudio(); });
    connect(export_menu->addAction(tr("导出midi")), &QAction::triggered, audio, [audio] { emit audio->ExportMidi(); });
}

void CreateMainWindow::InitEditMenu() {
    QMenu* menu = menuBar()->addMenu(tr("编辑"));
    ClipBoardOperations* clipboard = ClipBoardOperations::Instance();
    UndoModuleService* undo_hub = Singleton<UndoModuleService>::Instance();
    // Returns the action so that the caller can keep those whose enabled state changes. The two
    // selection entries above the separator are not kept and stay enabled.
    auto add = [menu, clipboard](const QString& text, QList<QKeySequence> keys, void (ClipBoardOperations::*op)()) {
        QAction* action = menu->addAction(text);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, clipboard, op);
        return action;
    };
    add(tr("全选"), {QKeySequence::SelectAll}, &ClipBoardOperations::SelectAll);
    add(tr("取消选择"), {QKeySequence::Cancel}, &ClipBoardOperations::DeSelect);
    menu->addSeparator();
    QAction* undo = menu->addAction(tr("撤销"));
    undo->setShortcut(QKeySequence::Undo);
    // Starts disabled and then follows CanUndoChanged; redo does the same with CanRedoChanged.
    undo->setEnabled(false);
    connect(undo, &QAction::triggered, undo_hub, [undo_hub] { emit undo_hub->Undo(); });
    connect(undo_hub, &UndoModuleService::CanUndoChanged, undo, &QAction::setEnabled);
    QAction* redo = menu->addAction(tr("恢复"));
    redo->setShortcuts(RedoKeys());
    redo->setEnabled(false);
    connect(redo, &QAction::triggered, undo_hub, [undo_hub] { emit undo_hub->Redo(); });
    connect(undo_hub, &UndoModuleService::CanRedoChanged, redo, &QAction::setEnabled);
    menu->addSeparator();
    QAction* cut = add(tr("剪切"), {QKeySequence::Cut}, &ClipBoardOperations::Cut);
    QAction* copy = add(tr("复制"), {QKeySequence::Copy}, &ClipBoardOperations::Copy);
    QAction* paste = add(tr("粘贴"), {QKeySequence::Paste}, &ClipBoardOperations::Paste);
    // The key itself goes through tr(), so a translation can assign another one. The same holds
    // for the split entry.
    QAction* clone = add(tr("克隆"), {QKeySequence(tr("Ctrl+D", "Clone"))}, &ClipBoardOperations::Clone);
    QAction* remove =
        add(tr("删除"), {QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)}, &ClipBoardOperations::Delete);
    menu->addSeparator();
    QAction* split = add(tr("分割"), {QKeySequence(tr("Ctrl+E", "Split"))}, &ClipBoardOperations::Split);
    // Captures the action pointers by value because the connections below keep copies of it after
    // this method has returned. Cut, clone and delete share the test for copying, as all of them
    // need something selected.
    const auto refresh = [clipboard, cut, copy, paste, clone, remove, split] {
        const bool can_copy = clipboard->CanCopy();
        for (QAction* action : {cut, copy, clone, remove}) {
            action->setEnabled(can_copy);
        }
        paste->setEnabled(clipboard->CanPaste());
        split->setEnabled(clipboard->CanSplit());
    };
    connect(clipboard, &ClipBoardOperations::RefreshOperateCanUse, this, refresh);
    // The guards hold editing while recording and until the parameters asked
    // for by a play have come; entries set during the hold follow its end.
    AudioControl* audio = Singleton<AudioControl>::Instance();
    connect(audio, &AudioControl::MidiRecordStatus, this, refresh);
    connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnRepRenderingByWorkRendering, this,
            [refresh](const WorkRenderingResponseEvent& event) {
                // Only a finished or failed rendering can end the hold, so replies of other types
                // do not trigger a refresh.
                if (event.type == kHandlerEndResponse || event.type == kFailedResponse) {
                    refresh();
                }
            });
}

void CreateMainWindow::InitTrackMenu() {
    QMenu* menu = menuBar()->addMenu(tr("轨道"));
    TrackModuleService* tracks = Singleton<TrackModuleService>::Instance();
    connect(menu->addAction(tr("新建演唱轨")), &QAction::triggered, tracks,
            [tracks] { emit tracks->SnCreateNewSingerTrackByMenu(false, QString()); });
    connect(menu->addAction(tr("新建音频轨")), &QAction::triggered, tracks,
            [tracks] { emit tracks->SnCreateNewAudioTrackByMenu(); });
    // Asked once while the menu is built. The entry emits the same signal as the singer track
    // above, with true as its first argument.
    if (hosted_areas::HasRapSinger()) {
        connect(menu->addAction(tr("新建说唱轨")), &QAction::triggered, tracks,
                [tracks] { emit tracks->SnCreateNewSingerTrackByMenu(true, QString()); });
    }
}

QAction* CreateMainWindow::AddDockToggle(QMenu* menu, const QString& text, QDockWidget* dock) {
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(dock->isVisible());
    // Read from the dock: a dock shown before the layout has its size may report
    // itself as not visible.
    connect(dock, &QDockWidget::visibilityChanged, action, [action, dock] { action->setChecked(dock->isVisible()); });
    // Uses triggered, which fires on a user's choice but not on setChecked. The update from the
    // dock above therefore cannot come back and show or hide the dock again.
    connect(action, &QAction::triggered, dock, &QWidget::setVisible);
    return action;
}

void CreateMainWindow::InitViewMenu() {
    QMenu* menu = menuBar()->addMenu(tr("视图"));
    AddDockToggle(menu, QStringLiteral("歌手列表"), singer_dock_);
    AddDockToggle(menu, QStringLiteral("历史记录"), undo_dock_);
    if (material_dock_ != nullptr) {
        AddDockToggle(menu, tr("素材库"), material_dock_);
    }
    if (chat_dock_ != nullptr) {
        AddDockToggle(menu, QStringLiteral("聊天"), chat_dock_);
    }
    keyboard_action_ = menu->addAction(tr("虚拟键盘"));
    keyboard_action_->setCheckable(true);
    keyboard_action_->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    connect(keyboard_action_, &QAction::triggered, this, [this](bool checked) {
        keyboard_piano_->setVisible(checked);
        Singleton<AudioControl>::Instance()->SetKeyboardPianoShown(checked);
    });
    QAction* control_area = menu->addAction(tr("曲速、拍号、调号"));
    control_area->setCheckable(true);
    connect(control_area, &QAction::triggered, this, [](bool checked) {
        // Stored before the signal goes out, so that a receiver reading the setting finds the new
        // value.
        Singleton<ModelProvider>::Instance()->SetSetting("preferences", "preferences_control_area", checked);
        emit Singleton<TrackModuleService>::Instance()->SnRefreshControlAreaTrack();
    });
    // The lanes may be toggled elsewhere: the stored state wins each time.
    connect(menu, &QMenu::aboutToShow, control_area, [control_area] {
        control_area->setChecked(
            Singleton<ModelProvider>::Instance()->GetBoolSetting("preferences", "preferences_control_area", false));
    });
}

void CreateMainWindow::InitToolsMenu() {
    QMenu* menu = menuBar()->addMenu(tr("工具"));
    DialogSeams& seams = DialogSeams::Get();
    QAction* split = menu->addAction(tr("人声伴奏分离"));
    connect(split, &QAction::triggered, this, [this] { AddWaveSplitTask(QString(), QString()); });
    // Opened from the menu, the tap-tempo dialog keeps the selected area's start offered.
    std::function<void(QWidget*)> speed_test;
    // The wrapper is made only when the seam is filled. Wrapping an empty function would give a
    // non-empty one, and AddSeamEntry would then enable an entry that has nothing to open.
    if (seams.show_manual_speed_test) {
        speed_test = [show = seams.show_manual_speed_test](QWidget* parent) { show(parent, false); };
    }
    AddSeamEntry(menu, tr("手动测速"), this, speed_test);
    QAction* a2m = menu->addAction(tr("人声转midi"));
    connect(a2m, &QAction::triggered, this, [this] { AddA2MTask(QString(), nullptr); });
    QAction* address = menu->addAction(tr("修改人声转换地址"));
    address->setEnabled(static_cast<bool>(seams.edit_text));
    connect(address, &QAction::triggered, this, [this] {
        if (const auto& edit = DialogSeams::Get().edit_text) {
            const QString refusal = tr("人声转换地址须为 https 地址");
            DialogSeams::TextEntry entry{tr("修改人声转换地址"), QString(), JobServiceUrl()};
            // An empty result means the text is accepted. Blank text passes because it clears the
            // override, and both this check and the store below trim first, so they judge the same
            // text.
            entry.refusal = [refusal](const QString& content) {
                const QString address = content.trimmed();
                return address.isEmpty() || IsJobServiceAddress(address) ? QString() : refusal;
            };
            // An empty text, or the built-in address, clears the override.
            edit(this, entry, [](const QString& content) {
                const QString address = content.trimmed();
                Singleton<LogCenter>::Instance()->set_job_address(address == UtilsUrl() ? QString() : address);
            });
        }
    });
    // The rendering-server choice is for developers only.
    if (qEnvironmentVariable("QUORVEL_DEVELOPER_TOOLS") == QLatin1String("1")) {
        AddSeamEntry(menu, tr("选择地址"), this, seams.show_server_choice);
    }
}

void CreateMainWindow::InitHelpMenu() {
    QMenu* menu = menuBar()->addMenu(tr("帮助"));
    DialogSeams& seams = DialogSeams::Get();
    AddWebEntry(menu, tr("授权文档"), "license_doc_url");
    AddSeamEntry(menu, tr("用户反馈"), this, seams.show_feedback);
    AddSeamEntry(menu, tr("快捷键"), this, seams.show_shortcut_keys);
    QAction* guide = menu->addAction(tr("功能介绍"));
    // The seam decides only whether the entry is enabled; a click goes to the window's
    // StartBeginnerGuide.
    guide->setEnabled(static_cast<bool>(seams.start_beginner_guide));
    connect(guide, &QAction::triggered, this, &CreateMainWindow::StartBeginnerGuide);
    AddWebEntry(menu, tr("使用教程"), "product_site_url", QStringLiteral("#jiaocheng"));
    AddWebEntry(menu, tr("常见问题"), "faq_url");
    AddSeamEntry(menu, tr("网络诊断"), this, seams.show_network_diagnosis);
    example_menu_ = AddLateFilledMenu(menu, tr("示例工程"));
}

}  // namespace quorvel
