#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

#include <memory>

#include "view/create/after_modal_dialogs.h"
#include "view/create/create_main_contract.h"

class QAction;
class QDialog;
class QDockWidget;
class QMenu;
class QToolBar;

namespace quorvel {

class CreateMainPresenter;
class PianoDockSizer;
class TaskLoading;
struct WorkRenderingResponseEvent;

// The editor window: the track view in the middle, the piano roll, singer,
// history, chat and material docks around it, the transport tool bar on top and
// the menu bar. It opens, saves and closes works behind the save prompt.
class CreateMainWindow : public QMainWindow, public CreateMainContract::ViewInterface {
    Q_OBJECT
public:
    // What to do once the save prompt is answered.
    enum PendingAction {
        kClose = 0,
        kOpenFile = 1,
        kNewWork = 2,
        kOpenPath = 3,
        kOpenRecent = 4,
        kOpenExample = 5,
        kNone = 6,
    };

    static constexpr char kProductTitle[] = "Corvane Vireon·Quorvel";
    // The name of a work that has no file yet.
    static constexpr char kUnnamedWork[] = "未命名工程";
    // The audio lengths the server jobs take, in seconds, both ends included.
    static constexpr double kJobMinSeconds = 5.0;
    static constexpr double kJobMaxSeconds = 300.0;

    CreateMainWindow();
    ~CreateMainWindow() override;

    void InitView() override;
    void InitData() override;
    void SetRecentWorks(const QList<std::shared_ptr<UserWorkInfo>>& works) override;
    void AddRecentWork(const std::shared_ptr<UserWorkInfo>& info) override;
    void ShowWindow() override;
    void OpenWorkSuccess(const std::shared_ptr<Work>& work) override;
    void OpenWorkFail(const QString& tips) override;
    void SaveWorkSuccess(bool is_save_as) override;
    void SaveWorkFail(const QString& file_path, const QString& tips) override;
    void MaxPianoArea() override;
    void SetExampleWorks(const QList<std::shared_ptr<TemplateWorkInfo>>& works) override;
    void AddA2MTask(const QString& audio_path, const std::shared_ptr<AudioPattern>& audio_pattern) override;
    void AddWaveSplitTask(const QString& audio_path, const QString& name) override;

    CreateMainPresenter* presenter() const { return presenter_; }
    int pending_action() const { return pending_action_; }
    QDockWidget* piano_dock() const { return piano_dock_; }
    QDockWidget* singer_dock() const { return singer_dock_; }
    QDockWidget* undo_dock() const { return undo_dock_; }
    QDockWidget* chat_dock() const { return chat_dock_; }
    QDockWidget* material_dock() const { return material_dock_; }
    QDialog* keyboard_piano() const { return keyboard_piano_; }
    QMenu* recent_menu() const { return recent_menu_; }
    QMenu* example_menu() const { return example_menu_; }
    QAction* keyboard_action() const { return keyboard_action_; }
    TaskLoading* task_loading() const { return task_loading_; }

    // The window title for a work's file path (empty for a work never saved).
    static QString TitleFor(const QString& file_path);
    // A menu entry's text for a project path: the file name up to its first dot.
    static QString MenuNameFor(const QString& path);

    // The guides' start operations; each builds a new overlay over the window
    // and marks its guide as seen. The beginner and rap ones show the docks their
    // cards speak of first and open the guide 250 ms later.
    void StartBeginnerGuide();
    void StartRapGuide();
    void StartNewUiGuide();
    // False, with nothing shown, once the guide was seen.
    bool StartMidiRecordGuide();

public slots:
    void SlOpenProgramWorkPath(const QString& path) override;
    void OpenExistWorks();
    void SaveWorks();
    void SaveWorksToLocal(bool is_save_as);
    void ShowSaveDialog();
    void CheckSaveState(bool success);

private slots:
    // The keyboard's signals, connected by name so any keyboard class fits.
    void OnKeyboardHide();
    void OnKeyboardNoteOn(int pitch);
    void OnKeyboardNoteOff(int pitch);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void InitToolBar();
    void InitDocks();
    void InitKeyboard();
    void InitMenuBar();
    void InitAppMenu();
    void InitFileMenu();
    void InitEditMenu();
    void InitTrackMenu();
    void InitViewMenu();
    void InitToolsMenu();
    void InitHelpMenu();
    void LendChordKeysToKeyboard();
    QDockWidget* AddDock(const char* title, QWidget* content, const char* object_name, Qt::DockWidgetArea area);
    void BindDockToolBar(QDockWidget* dock);
    QAction* AddDockToggle(QMenu* menu, const QString& text, QDockWidget* dock);

    void ForwardToKeyboard(QKeyEvent* event);
    void InitTaskLoading();
    void PlaceTaskLoading();
    // The duration of a job's audio file, picking the file first when `path` is
    // empty; negative when the job stops here (cancelled, unreadable, length
    // notice shown).
    double JobAudioDuration(QString& path, const QByteArray& folder_key);
    void OpenBeginnerGuide();
    void OpenRapGuide();
    // The areas the guides light, in the window's coordinates as they are now.
    QList<QRect> BeginnerGuideRects() const;
    QList<QRect> RapGuideRects() const;
    void ShowMarkGuide();
    // The first guide not yet seen, one per opening of the window.
    void OfferGuide();
    // The first press on the record button opens the MIDI-recording guide instead.
    void WatchRecordButton();
    QRect RectInWindow(const QWidget* widget) const;
    // Where a guide may light `widget`: its place in the window while it shows,
    // nothing while it is hidden (a hidden dock keeps a stale default geometry).
    QRect LitRect(const QWidget* widget, const QRect& place) const;
    QWidget* TopBarPart(const char* object_name) const;
    void RefreshTitle();
    QAction* AddWorkAction(QMenu* menu, const QString& path);

    // The open requests; each goes through the save prompt when there are unsaved edits.
    void RequestAction(int action);
    void RunPendingAction();
    void RequestNewWork();
    void RequestOpenFile();
    void RequestRecentWork(int work_id, const QString& path);
    void RequestExampleWork(const QString& path);
    void OpenWithLoading(int type, int work_id, const QString& path);
    bool IsModified() const;
    void SetModified(bool modified);
    // A stored chooser folder, or the Desktop when it is unset or gone.
    QString ChooserFolder(const QByteArray& key) const;
    // The save chooser's file name: the work's own, or the unnamed work's.
    static QString ProposedSaveName();
    void StoreChooserFolder(const QByteArray& key, const QString& file_path);

    void StartClose();
    void FinishClose(const WorkRenderingResponseEvent& event);

    CreateMainPresenter* presenter_ = nullptr;
    QWidget* track_area_ = nullptr;
    QDockWidget* singer_dock_ = nullptr;
    QDockWidget* undo_dock_ = nullptr;
    QDockWidget* chat_dock_ = nullptr;
    QDockWidget* piano_dock_ = nullptr;
    QDockWidget* material_dock_ = nullptr;
    QDialog* keyboard_piano_ = nullptr;
    QWidget* top_tool_bar_ = nullptr;
    QWidget* record_button_ = nullptr;
    QToolBar* tool_bar_ = nullptr;
    QMenu* recent_menu_ = nullptr;
    QMenu* example_menu_ = nullptr;
    QAction* keyboard_action_ = nullptr;
    TaskLoading* task_loading_ = nullptr;
    int pending_action_ = kNone;
    QString pending_path_;
    int pending_work_id_ = -1;
    AfterModalDialogs* after_dialogs_ = nullptr;
    bool closing_ = false;
    // A work has opened in this window: until then the views show none.
    bool shown_work_ = false;
    PianoDockSizer* piano_sizer_ = nullptr;
};

}  // namespace quorvel
