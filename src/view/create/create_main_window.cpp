/*
 * Builds the editor window's frame and keeps it running. The constructor makes only the presenter
 * and the connections to the services; InitView then builds the track area, tool bar, docks,
 * keyboard, menu bar and task widget, and ShowWindow needs all of that in place. Dock visibility
 * runs both ways through singletons: CreateModuleService signals show or hide a dock, and the
 * dock's own change is reported through TopBarModuleService. Key events the window receives are
 * copied to the on-screen keyboard, whose notes go on to AudioControl.
 */
#include "view/create/create_main_window.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "models/log/log_line.h"
#include "models/provider/model_provider.h"
#include "models/service/chat_module_service.h"
#include "models/service/create_module_service.h"
#include "models/service/home_module_service.h"
#include "models/service/top_bar_module_service.h"
#include "util/singleton.h"
#include "view/create/create_main_presenter.h"
#include "view/create/dock_tool_bar.h"
#include "view/create/hosted_areas.h"
#include "view/create/piano_dock_sizer.h"
#include "view/common/dialog_seams.h"
#include "view/edit/audio/audio_control.h"
#include "view/undo/undo_widget.h"
#include "view/util/restored_frame_fit.h"
#include "view/util/screen_util.h"

namespace quorvel {

namespace {

// Both the fallback handed to GetWindowGeometry and the marker ShowWindow compares with: getting
// it back means no geometry is stored, which selects the maximised first opening.
const QByteArray kEmptyGeometry = QByteArrayLiteral("empty");

}  // namespace

// No docks or bars exist yet when this returns; their pointers stay null until InitView runs.
CreateMainWindow::CreateMainWindow() : QMainWindow(nullptr) {
    setAcceptDrops(true);
    setObjectName(QStringLiteral("create_main_window"));
    Singleton<ScreenUtil>::Instance()->SetReferenceWindow(this);
    after_dialogs_ = new AfterModalDialogs(this);
    presenter_ = new CreateMainPresenter(this);
    presenter_->InitSn();
    // QMainWindow's built-in context menu lists the docks and tool bars with a toggle for each,
    // which would let the user hide the control bar.
    setContextMenuPolicy(Qt::NoContextMenu);
    // The first run's window fills the screen before it is maximised; restored, its frame must still fit.
    new RestoredFrameFit(this);
    connect(Singleton<HomeModuleService>::Instance(), &HomeModuleService::SnOpenProgramWorkPath, this,
            &CreateMainWindow::SlOpenProgramWorkPath);
    // Passing the window as the context object ends the connection with it, so the lambda can't
    // run on a destroyed window.
    connect(Singleton<AudioControl>::Instance(), &AudioControl::AudioDeviceChanged, this, [this] {
        ShowToast(QStringLiteral("检测到音频设备发生变化，如有需求可以在偏好设置中进行调整"), 0);
    });
}

// The presenter goes first, while the docks and other child widgets still exist; the QMainWindow
// base destroys those afterwards.
CreateMainWindow::~CreateMainWindow() {
    QV_DEBUG(LOG_CAT_CREATE) << "exit create main windows";
    delete presenter_;
}

// The order matters: the piano sizer's callback reads track_area_, WatchRecordButton searches the
// bar made by InitToolBar, and the title bar steps need the docks from InitDocks.
void CreateMainWindow::InitView() {
    setStyleSheet(QStringLiteral("QMainWindow::separator{background:#101216;width:1px;height:1px;}"));
    track_area_ = hosted_areas::CreateTrackArea(this);
    setCentralWidget(track_area_);
    InitToolBar();
    InitDocks();
    InitKeyboard();
    WatchRecordButton();
    // The singer and material docks go without a title strip.
    singer_dock_->setTitleBarWidget(new QWidget(singer_dock_));
    BindDockToolBar(undo_dock_);
    // Null when InitDocks found no chat characters; material_dock_ is likewise null without a rap
    // singer.
    if (chat_dock_ != nullptr) {
        BindDockToolBar(chat_dock_);
    }
    if (material_dock_ != nullptr) {
        // An empty widget is used because a null title bar widget would bring Qt's own title bar
        // back.
        material_dock_->setTitleBarWidget(new QWidget(material_dock_));
    }
    InitMenuBar();
    // Built last and raised, so it lies above the child widgets made before it.
    InitTaskLoading();
}

void CreateMainWindow::InitData() { presenter_->LoadData(); }

void CreateMainWindow::InitToolBar() {
    tool_bar_ = new QToolBar(this);
    tool_bar_->setObjectName(QStringLiteral("top_bar"));
    tool_bar_->setFixedHeight(53);
    top_tool_bar_ = hosted_areas::CreateTopToolBar();
    tool_bar_->addWidget(top_tool_bar_);
    tool_bar_->setMovable(false);
    tool_bar_->setFloatable(false);
    tool_bar_->setWindowTitle(tr("控制栏"));
    tool_bar_->setStyleSheet(QStringLiteral("background-color:#25282B;border-bottom:5px solid #101216;"));
    addToolBar(Qt::TopToolBarArea, tool_bar_);
    // Shows no messages here: a strip as high as the tool bar's bottom border, five pixels, and in
    // the same colour.
    auto* status = new QStatusBar(this);
    status->setFixedHeight(5);
    status->setStyleSheet(QStringLiteral("background-color:#101216;border:none;"));
    setStatusBar(status);
}

// Finds the dock through the content's parent, so the content must have been created with a
// QDockWidget as its parent; otherwise the cast gives null and the next line dereferences it. The
// orientation sets how docks sharing an area are split: those on the right are stacked one above
// another, those on the left stand side by side.
QDockWidget* CreateMainWindow::AddDock(const char* title, QWidget* content, const char* object_name,
                                       Qt::DockWidgetArea area) {
    auto* dock = qobject_cast<QDockWidget*>(content->parentWidget());
    dock->setWindowTitle(tr(title));
    dock->setWidget(content);
    dock->setObjectName(QLatin1String(object_name));
    addDockWidget(area, dock, area == Qt::LeftDockWidgetArea ? Qt::Horizontal : Qt::Vertical);
    return dock;
}

void CreateMainWindow::InitDocks() {
    // Gives all four corners to the side docks, so they run the full height and the piano roll at
    // the bottom fits between them.
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);

    auto* piano_dock = new QDockWidget();
    const hosted_areas::PianoAreaParts piano = hosted_areas::CreatePianoArea(piano_dock);
    piano_dock_ = AddDock("钢琴卷帘", piano.area, "dock_piano", Qt::BottomDockWidgetArea);
    piano_dock_->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    piano_dock_->setTitleBarWidget(piano.title_bar);
    // A callback rather than a number, so the height is worked out when the sizer asks for it.
    piano_sizer_ = new PianoDockSizer(this, piano_dock_,
                                      [this] { return hosted_areas::OneTrackShownHeight(track_area_); });

    auto* singer_dock = new QDockWidget();
    singer_dock_ = AddDock("歌手库", hosted_areas::CreateSingerPanel(singer_dock), "dock_singer",
                           Qt::LeftDockWidgetArea);
    // Hidden before the connection below exists, so this first hide can't overwrite the stored
    // singer_list_visibility that ShowWindow reads later.
    singer_dock_->hide();
    connect(singer_dock_, &QDockWidget::visibilityChanged, this, [this] {
        // Asks the dock itself, since the signal's argument is also false when the dock merely
        // lies behind another tab.
        const bool visible = singer_dock_->isVisible();
        Bus()->SetSetting("preferences", "singer_list_visibility", visible);
        emit Singleton<TopBarModuleService>::Instance()->SingerDockShowOrHide(visible);
    });
    connect(Singleton<CreateModuleService>::Instance(), &CreateModuleService::SnShowOrHideSingerDock, singer_dock_,
            &QWidget::setVisible);

    auto* undo_dock = new QDockWidget();
    auto* undo_widget = new UndoWidget(undo_dock);
    undo_widget->InitView();
    undo_widget->InitData();
    undo_dock_ = AddDock("历史记录", undo_widget, "dock_undo_list", Qt::RightDockWidgetArea);

    if (hosted_areas::HasChatCharacters()) {
        auto* chat_dock = new QDockWidget();
        chat_dock_ = AddDock("聊天", hosted_areas::CreateChatPanel(chat_dock), "dock_chat", Qt::RightDockWidgetArea);
        connect(chat_dock_, &QDockWidget::visibilityChanged, this, [](bool visible) {
            emit Singleton<TopBarModuleService>::Instance()->ChatDockShowOrHide(visible);
        });
        connect(Singleton<CreateModuleService>::Instance(), &CreateModuleService::SnShowOrHideChatDock, chat_dock_,
                [this](bool show) {
                    if (!show) {
                        chat_dock_->hide();
                        return;
                    }
                    // The greeting comes once per installation.
                    if (Bus()->GetBoolSetting("app_setting", "chat_first_show1", true)) {
                        // A missing setting counts as true, so the first show request greets. The
                        // flag is cleared before the signal goes out, and later requests only show
                        // the dock.
                        Bus()->SetSetting("app_setting", "chat_first_show1", false);
                        emit Singleton<ChatModuleService>::Instance()->SnInsertFirstShowChatMessage();
                    }
                    chat_dock_->show();
                });
    }
    if (hosted_areas::HasRapSinger()) {
        auto* material_dock = new QDockWidget();
        material_dock_ = AddDock("素材库", hosted_areas::CreateMaterialPanel(material_dock), "dock_material",
                                 Qt::RightDockWidgetArea);
        material_dock_->hide();
        connect(material_dock_, &QDockWidget::visibilityChanged, this, [](bool visible) {
            emit Singleton<TopBarModuleService>::Instance()->MaterialDockShowOrHide(visible);
        });
        connect(Singleton<CreateModuleService>::Instance(), &CreateModuleService::SnShowOrHideMaterialDock,
                material_dock_, &QWidget::setVisible);
    }
}

// Also hides the dock, so history and chat start closed until something shows them. Takes no null:
// callers check docks that may not exist.
void CreateMainWindow::BindDockToolBar(QDockWidget* dock) {
    auto* bar = new DockToolBar();
    dock->setStyleSheet(QStringLiteral("border:none;"));
    bar->BindDock(dock);
    dock->setTitleBarWidget(bar);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    dock->hide();
}

void CreateMainWindow::InitKeyboard() {
    keyboard_piano_ = hosted_areas::CreateKeyboardPiano(this);
    // The member is a plain QDialog, which declares none of these signals. A wrong name or
    // signature here still compiles and only gives a warning at run time.
    connect(keyboard_piano_, SIGNAL(KeyboardHide()), this, SLOT(OnKeyboardHide()));
    connect(keyboard_piano_, SIGNAL(NoteOn(int)), this, SLOT(OnKeyboardNoteOn(int)));
    connect(keyboard_piano_, SIGNAL(NoteOff(int)), this, SLOT(OnKeyboardNoteOff(int)));
}

void CreateMainWindow::OnKeyboardHide() {
    if (keyboard_action_ != nullptr) {
        // As an unchecking click: the entry hides the keyboard and clears the flag.
        keyboard_action_->setChecked(false);
        // setChecked alone emits toggled but not triggered, so the signal is sent by hand to reach
        // whatever is connected to triggered.
        emit keyboard_action_->triggered(false);
    }
}

void CreateMainWindow::OnKeyboardNoteOn(int pitch) { emit Singleton<AudioControl>::Instance()->MidiInput(pitch, true); }

void CreateMainWindow::OnKeyboardNoteOff(int pitch) {
    emit Singleton<AudioControl>::Instance()->MidiInput(pitch, false);
}

// Ends by offering a guide, which needs the docks and bars already shown and laid out.
void CreateMainWindow::ShowWindow() {
    const QByteArray geometry = Bus()->GetWindowGeometry(kEmptyGeometry);
    if (geometry != kEmptyGeometry) {
        restoreGeometry(geometry);
        show();
        piano_sizer_->SetShare(PianoDockSizer::kOpeningShare);
        // Runs the visibility handler from InitDocks if the state changes. In the other branch the
        // singer dock simply stays hidden.
        singer_dock_->setVisible(Bus()->GetBoolSetting("preferences", "singer_list_visibility", false));
    } else {
        // The screen's size first, for desktops whose window manager ignores maximising.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // The available area leaves out space the desktop reserves, such as a task bar.
            setGeometry(screen->availableGeometry());
        }
        showMaximized();
        piano_sizer_->SetShare(PianoDockSizer::kOpeningShare);
    }
    OfferGuide();
    emit Singleton<CreateModuleService>::Instance()->SnEditorShown();
}

// Docked, the piano roll can only grow inside the window, so the sizer changes its share.
// Floating, it is a window of its own and is maximised or restored as one.
void CreateMainWindow::MaxPianoArea() {
    if (!piano_dock_->isFloating()) {
        piano_sizer_->ToggleMaximised();
    } else if (piano_dock_->isMaximized()) {
        piano_dock_->showNormal();
    } else {
        piano_dock_->showMaximized();
    }
}

// Computer-key notes play while the editor has focus, as long as the keyboard shows.
void CreateMainWindow::ForwardToKeyboard(QKeyEvent* event) {
    if (keyboard_piano_ != nullptr && keyboard_piano_->isVisible()) {
        // sendEvent can change an event's accepted state, so the keyboard gets a clone and the
        // original keeps the state the base handler left. sendEvent returns after delivery and
        // takes no ownership, so the clone is freed here.
        std::unique_ptr<QEvent> copy(event->clone());
        QCoreApplication::sendEvent(keyboard_piano_, copy.get());
    }
}

// Qt passes a key up to the window when the focused child ignores it, so keys a child accepts,
// such as text typed in a field, don't reach the keyboard from here.
void CreateMainWindow::keyPressEvent(QKeyEvent* event) {
    QMainWindow::keyPressEvent(event);
    ForwardToKeyboard(event);
}

void CreateMainWindow::keyReleaseEvent(QKeyEvent* event) {
    QMainWindow::keyReleaseEvent(event);
    ForwardToKeyboard(event);
}

void CreateMainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Keeps the task widget at the bottom right corner: in a window 1000 pixels wide,
    // rect().right() is 999 and its left edge lands at 909. Resizes that come before
    // InitTaskLoading are harmless, as PlaceTaskLoading checks for null.
    PlaceTaskLoading();
}

}  // namespace quorvel
