#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QButtonGroup;
class QPushButton;
class QShortcut;
namespace quorvel {

class Ui_PianoToolBar;

class PianoState;
class Work;

// The strip above the piano roll: solo, rendering ring, singing method and rap
// mode, grid and snap, the panel switches and the mouse tools, each with its
// keys. Grid changes go through the undo stack; snap, triplets, singing method
// and rap mode change the work directly.
class PianoToolBar : public QWidget {
    Q_OBJECT
public:
    PianoToolBar(PianoState* controller, QWidget* parent = nullptr);
    ~PianoToolBar() override;

    Ui_PianoToolBar* form() const { return ui_; }
    QButtonGroup* rap_type_group() const { return rap_type_group_; }
    QAction* current_method_action() const { return current_method_action_; }

    // Solo, rap pair and singing method follow the pattern the controller now shows.
    void SyncToPattern();
    // The singing methods of the shown track's singer; marks the pattern's own.
    void RefreshSingMethods();
    void UpdateToolButtons();
    void UpdateGridLabel();
    void UpdateTripletLook();

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void CreateSingMethodDialog(QAction* action);

private slots:
    // Receivers of the dialog's signals, which arrive by name.
    void OnSaveInfo(bool save);
    void OnCreatePatternToSaveInfo(bool toggle);

private:
    void InitSoloAndMaximise();
    void InitPanelSwitches();
    void InitGridAndSnap();
    void InitTools();
    void InitRapPair();
    void InitGuardedShortcuts();
    void AddToolButton(QPushButton* button, int key, const QString& title, const QString& key_text, int tool);
    QShortcut* AddShortcut(int key, QPushButton* button);
    void ClickTool(int tool);
    void SetGrid(int cells);
    void ShowGridMenu();
    void KeepCopyOnNewTrack(const QString& method_before);
    void SetMethodButtonText(const QAction* action);

    PianoState* controller_;
    Ui_PianoToolBar* ui_;
    QButtonGroup* rap_type_group_ = nullptr;
    QAction* current_method_action_ = nullptr;
    bool create_new_track_ = false;
    // The entry picked while its dialog runs.
    QPointer<QAction> pending_method_action_;
    // Q, W, E, T and snap: off while a count-in or recording runs or the
    // on-screen keyboard is shown.
    QList<QShortcut*> guarded_shortcuts_;
};

}  // namespace quorvel
