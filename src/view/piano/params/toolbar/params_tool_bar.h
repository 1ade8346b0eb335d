#pragma once

#include <QWidget>

#include <array>
#include <memory>

class QAction;
class QActionGroup;
namespace quorvel {

class Ui_ParamsToolBar;

class PianoState;
class QvMenu;

// The bar above one parameter panel: which curve the panel edits and which it
// previews, the panel's tool, and adding or closing panels. For rap patterns it
// offers the rap pitch trend as an extra choice. It only emits; the panel
// carries its choices to the canvas.
class ParamsToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPanels = 3;

    explicit ParamsToolBar(PianoState* controller, QWidget* parent = nullptr);
    ~ParamsToolBar() override;

    void SetEditParamType(int type);
    void SetRapEditParamType(bool on);
    void SetPreviewParamType(int type);
    void SetRapPreviewParamType(bool on);
    void ApplyRapMode(bool rap);

    Ui_ParamsToolBar* form() const { return ui_.get(); }
    int edit_type() const { return edit_type_; }
    int preview_type() const { return preview_type_; }
    bool rap_edit() const { return rap_edit_; }
    bool rap_preview() const { return rap_preview_; }
    int tool() const { return tool_; }
    int rap_tool() const { return rap_tool_; }
    QvMenu* edit_menu() const { return edit_menu_; }
    QvMenu* preview_menu() const { return preview_menu_; }
    QAction* edit_action(int type) const { return edit_actions_.at(type); }
    QAction* preview_action(int type) const { return preview_actions_.at(type); }
    QAction* rap_edit_action() const { return rap_edit_action_; }
    QAction* rap_preview_action() const { return rap_preview_action_; }

signals:
    void SignalToolType(int type);
    void SignalEditType(int type);
    void SignalPreviewType(int type);
    void SignalRapEditType(bool on);
    void SignalRapPreviewType(bool on);

public slots:
    void OnExchangeBtnClicked();
    void OnPenButtonClicked();
    void OnEraseButtonClicked();
    void OnFaderButtonClicked();
    void OnRapButtonClicked();
    void OnAnchorButtonClicked();
    void OnToolButtonClicked(int type);
    void OnCloseButtonClicked();
    void OnAddParamsButtonClicked();

private:
    // Builds one of the two type menus on its button.
    QvMenu* BuildTypeMenu(QWidget* button, QActionGroup* group, std::array<QAction*, 3>& actions, QAction*& rap,
                          void (ParamsToolBar::*set_type)(int), void (ParamsToolBar::*set_rap)(bool));
    void SetRapActionsOffered(bool offered);
    bool CurrentIsRap() const;
    bool HasTrackAndPattern() const;
    // Checks one tool button, remembers its strip tool and tells the panel.
    void PickTool(int tool, int strip_tool);

    std::unique_ptr<Ui_ParamsToolBar> ui_;
    PianoState* controller_;
    QActionGroup* edit_group_ = nullptr;
    std::array<QAction*, 3> edit_actions_{};
    QAction* rap_edit_action_ = nullptr;
    QActionGroup* preview_group_ = nullptr;
    std::array<QAction*, 3> preview_actions_{};
    QAction* rap_preview_action_ = nullptr;
    int edit_type_ = 1;
    int preview_type_ = 2;
    bool rap_edit_ = false;
    bool rap_preview_ = false;
    QvMenu* edit_menu_ = nullptr;
    QvMenu* preview_menu_ = nullptr;
    int tool_ = -1;
    int rap_tool_ = -1;
};

}  // namespace quorvel
