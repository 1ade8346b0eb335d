/*
 * Lets the user choose which curve a parameter panel edits, which one it previews and with which
 * tool, and announces each choice as a signal. The edit and the preview menu are built by the same
 * function and differ only in the setters they call. Pen, eraser and fader all go through
 * PickTool, which remembers the tool separately for rap and other patterns. When the current
 * pattern changes, ApplyRapMode offers or withdraws the pitch trend and picks the remembered tool
 * again, so the listeners are told even if nothing differs.
 */
#include "view/piano/params/toolbar/params_tool_bar.h"

#include <QAction>
#include <QActionGroup>
#include <glog/logging.h>

#include "resources/img/image_resources.h"
#include "util/singleton.h"
#include "view/common/menu_edit_obj.h"
#include "view/common/qv_menu.h"
#include "view/piano/params/curve_types.h"
#include "ui_params_tool_bar.h"
#include "view/piano/piano_state.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {
namespace {

constexpr int kParamsMenuStyle = 3;
// The codes the bar sends in SignalToolType.
constexpr int kPenCode = 0;
constexpr int kEraserCode = 1;
constexpr int kFaderCode = 2;
constexpr int kAnchorCode = 3;
constexpr int kRapCode = 4;

QString RapTrendName() { return QCoreApplication::translate("quorvel::ParamsToolBar", "音高趋势"); }

}  // namespace

ParamsToolBar::ParamsToolBar(PianoState* controller, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui_ParamsToolBar>()), controller_(controller) {
    InitImageResources();
    ui_->setupUi(this);

    ui_->edit_type_btn_->setText(curve_types::BarName(curve_types::kPower));
    edit_type_ = curve_types::kPower;
    edit_group_ = new QActionGroup(this);
    edit_group_->setExclusive(true);
    // Fills edit_actions_ and rap_edit_action_, so it has to run before any setter, as those check
    // these actions.
    edit_menu_ = BuildTypeMenu(ui_->edit_type_btn_, edit_group_, edit_actions_, rap_edit_action_,
                               &ParamsToolBar::SetEditParamType, &ParamsToolBar::SetRapEditParamType);
    edit_actions_[curve_types::kPower]->setChecked(true);

    ui_->preview_type_btn_->setText(curve_types::BarName(curve_types::kVolume));
    preview_type_ = curve_types::kVolume;
    preview_group_ = new QActionGroup(this);
    preview_group_->setExclusive(true);
    preview_menu_ = BuildTypeMenu(ui_->preview_type_btn_, preview_group_, preview_actions_, rap_preview_action_,
                                  &ParamsToolBar::SetPreviewParamType, &ParamsToolBar::SetRapPreviewParamType);
    preview_actions_[curve_types::kVolume]->setChecked(true);

    // A rap pattern, or no pattern at all, starts with the pitch trend as the edited type; any
    // other pattern starts with the power curve and without the trend entries.
    if (HasTrackAndPattern() && !CurrentIsRap()) {
        SetRapActionsOffered(false);
    } else {
        SetRapEditParamType(true);
        edit_actions_[curve_types::kPower]->setChecked(false);
        SetRapActionsOffered(true);
    }

    connect(ui_->exchange_btn_, &QToolButton::clicked, this, &ParamsToolBar::OnExchangeBtnClicked);
    connect(ui_->pen_btn_, &QPushButton::clicked, this, &ParamsToolBar::OnPenButtonClicked);
    connect(ui_->erase_btn_, &QPushButton::clicked, this, &ParamsToolBar::OnEraseButtonClicked);
    connect(ui_->fader_btn_, &QPushButton::clicked, this, &ParamsToolBar::OnFaderButtonClicked);
    connect(ui_->params_close_, &QPushButton::clicked, this, &ParamsToolBar::OnCloseButtonClicked);
    connect(ui_->add_params_btn_, &QPushButton::clicked, this, &ParamsToolBar::OnAddParamsButtonClicked);
    // The canvas emits this signal on each pen, eraser or fader move too, so the handler should
    // stay as cheap as it is.
    connect(controller_, &PianoState::SnParamsWidgetChanged, this,
            [this] { ui_->add_params_btn_->setVisible(controller_->panel_count() < kMaxPanels); });
    // With no pattern to switch to, the bar keeps the mode it had.
    connect(controller_, &PianoState::SnSwitchPattern, this, [this] {
        if (HasTrackAndPattern()) {
            ApplyRapMode(CurrentIsRap());
        }
    });

    ui_->widget->setMouseTracking(true);
    setMouseTracking(true);
    if (HasTrackAndPattern()) {
        ApplyRapMode(CurrentIsRap());
    }
}

ParamsToolBar::~ParamsToolBar() = default;

// Makes one checkable entry per curve type plus the pitch trend, all in one group so that only one
// is checked. The caller passes the setters as member pointers, and button has to be a QPushButton
// because of the cast. The array holds three actions, so kCount may not grow past that without it.
QvMenu* ParamsToolBar::BuildTypeMenu(QWidget* button, QActionGroup* group, std::array<QAction*, 3>& actions,
                                     QAction*& rap, void (ParamsToolBar::*set_type)(int),
                                     void (ParamsToolBar::*set_rap)(bool)) {
    auto* menu = new QvMenu(this, kParamsMenuStyle);
    static_cast<QPushButton*>(button)->setMenu(menu);
    for (int type = 0; type < curve_types::kCount; ++type) {
        QAction* action = menu->addAction(QIcon(), curve_types::BarName(type));
        action->setCheckable(true);
        action->setChecked(false);
        group->addAction(action);
        // The signal triggered comes from a user's choice and not from setChecked, so the setters
        // can check their own action without being called again.
        connect(action, &QAction::triggered, this, [this, set_type, type] { (this->*set_type)(type); });
        actions[type] = action;
    }
    rap = menu->addAction(QIcon(), RapTrendName());
    rap->setCheckable(true);
    rap->setChecked(false);
    group->addAction(rap);
    connect(rap, &QAction::triggered, this, [this, set_rap](bool checked) { (this->*set_rap)(checked); });
    return menu;
}

// Adds or withdraws the pitch trend in both menus. The actions are not deleted on removal, so the
// same two come back later, and offering them twice leaves no duplicate entry. They leave the
// groups as well, after which checking a curve type no longer unchecks them.
void ParamsToolBar::SetRapActionsOffered(bool offered) {
    if (offered) {
        edit_menu_->addAction(rap_edit_action_);
        edit_group_->addAction(rap_edit_action_);
        preview_menu_->addAction(rap_preview_action_);
        preview_group_->addAction(rap_preview_action_);
    } else {
        edit_menu_->removeAction(rap_edit_action_);
        edit_group_->removeAction(rap_edit_action_);
        preview_menu_->removeAction(rap_preview_action_);
        preview_group_->removeAction(rap_preview_action_);
    }
}

bool ParamsToolBar::HasTrackAndPattern() const { return controller_->HasPattern(); }

// Without a pattern this is false, so PickTool then stores its choice in tool_.
bool ParamsToolBar::CurrentIsRap() const {
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    return pattern != nullptr && pattern->rap_type() != SingPattern::kNotRap;
}

void ParamsToolBar::SetEditParamType(int type) {
    LOG(INFO) << "quorvel::ParamsToolBar::SetEditParamType";
    // The type is used as an index into the actions, so anything that is not a curve has to stop
    // here.
    if (!curve_types::IsCurve(type)) {
        return;
    }
    rap_edit_ = false;
    edit_type_ = type;
    edit_actions_[type]->setChecked(true);
    ui_->edit_type_btn_->setText(curve_types::BarName(type));
    ui_->pen_btn_->setEnabled(true);
    emit SignalEditType(type);
}

// Switching off only clears the flag and the check mark. The button text, the pen and the signal
// are left to the SetEditParamType call that follows in OnExchangeBtnClicked.
void ParamsToolBar::SetRapEditParamType(bool on) {
    LOG(INFO) << "quorvel::ParamsToolBar::SetRapEditParamType" << " on " << (on ? 1 : 0);
    rap_edit_ = on;
    rap_edit_action_->setChecked(on);
    if (!on) {
        return;
    }
    ui_->edit_type_btn_->setText(RapTrendName());
    ui_->pen_btn_->setEnabled(false);
    // The pen cannot draw a pitch trend.
    if (rap_tool_ == 0) {
        OnFaderButtonClicked();
    }
    emit SignalRapEditType(true);
}

void ParamsToolBar::SetPreviewParamType(int type) {
    if (!curve_types::IsCurve(type)) {
        return;
    }
    rap_preview_ = false;
    preview_type_ = type;
    preview_actions_[type]->setChecked(true);
    ui_->preview_type_btn_->setText(curve_types::BarName(type));
    emit SignalPreviewType(type);
}

void ParamsToolBar::SetRapPreviewParamType(bool on) {
    rap_preview_ = true;
    rap_preview_action_->setChecked(true);
    ui_->preview_type_btn_->setText(RapTrendName());
    emit SignalRapPreviewType(on);
}

// Swaps what is edited with what is previewed. With the trend on both sides, or the same curve on
// both, there is nothing to swap.
void ParamsToolBar::OnExchangeBtnClicked() {
    if (rap_edit_ && rap_preview_) {
        return;
    }
    // The trend setters leave edit_type_ and preview_type_ alone, so the curve for the other side
    // can still be read from them. Editing the trend while previewing volume becomes editing
    // volume while previewing the trend.
    if (rap_edit_) {
        SetRapEditParamType(false);
        rap_preview_ = true;
        SetRapPreviewParamType(true);
        SetEditParamType(preview_type_);
        return;
    }
    if (rap_preview_) {
        rap_edit_ = true;
        SetRapEditParamType(true);
        SetPreviewParamType(edit_type_);
        return;
    }
    if (edit_type_ == preview_type_) {
        return;
    }
    // Both are copied first because the setters overwrite the members: with power edited and
    // volume previewed, the second call would otherwise read volume again.
    const int old_edit = edit_type_;
    const int old_preview = preview_type_;
    SetEditParamType(old_preview);
    SetPreviewParamType(old_edit);
}

// Stores the tool for the kind of pattern now open, so going from a rap pattern to another and
// back restores each one's own tool. It also sets the strip's last tool, then tells the listeners.
void ParamsToolBar::PickTool(int tool, int strip_tool) {
    (CurrentIsRap() ? rap_tool_ : tool_) = tool;
    ui_->pen_btn_->setChecked(tool == kPenCode);
    ui_->erase_btn_->setChecked(tool == kEraserCode);
    ui_->fader_btn_->setChecked(tool == kFaderCode);
    Singleton<MenuEditObj>::Instance()->SetLastTool(kParamObject, strip_tool);
    emit SignalToolType(tool);
}

void ParamsToolBar::OnPenButtonClicked() { PickTool(kPenCode, kPenTool); }

void ParamsToolBar::OnEraseButtonClicked() { PickTool(kEraserCode, kEraserTool); }

void ParamsToolBar::OnFaderButtonClicked() { PickTool(kFaderCode, kFaderTool); }

// Shows the pen button as checked but stores neither tool_ nor rap_tool_, so the next pattern
// switch goes back to the tool picked before.
void ParamsToolBar::OnRapButtonClicked() {
    ui_->pen_btn_->setChecked(true);
    ui_->erase_btn_->setChecked(false);
    ui_->fader_btn_->setChecked(false);
    Singleton<MenuEditObj>::Instance()->SetLastTool(kParamObject, kRapTool);
    emit SignalToolType(kRapCode);
}

// Stores nothing, not even the strip's last tool; it only unchecks the three buttons and sends the
// code.
void ParamsToolBar::OnAnchorButtonClicked() {
    ui_->pen_btn_->setChecked(false);
    ui_->erase_btn_->setChecked(false);
    ui_->fader_btn_->setChecked(false);
    emit SignalToolType(kAnchorCode);
}

// Takes the same codes as the canvas's pen, eraser and fader tools; other codes, such as those for
// the anchor and the trend, are ignored.
void ParamsToolBar::OnToolButtonClicked(int type) {
    switch (type) {
    case kPenCode: OnPenButtonClicked(); break;
    case kEraserCode: OnEraseButtonClicked(); break;
    case kFaderCode: OnFaderButtonClicked(); break;
    default: break;
    }
}

// The panel to remove is found as the bar's parent, so the bar has to be a direct child of its
// panel.
void ParamsToolBar::OnCloseButtonClicked() { controller_->RemoveParamsPanel(parentWidget()); }

void ParamsToolBar::OnAddParamsButtonClicked() { controller_->AddParamsPanel(); }

// Brings the bar in line with the kind of pattern. A rap pattern only gains the trend entries and
// keeps the edited and previewed types, while any other pattern is put back on its last curve
// types.
void ParamsToolBar::ApplyRapMode(bool rap) {
    if (rap) {
        SetRapActionsOffered(true);
        switch (rap_tool_) {
        case 0: OnPenButtonClicked(); break;
        case 1: OnEraseButtonClicked(); break;
        default: OnFaderButtonClicked(); break;
        }
    } else {
        SetRapActionsOffered(false);
        // The actions have left their groups by now, so checking a curve type would not uncheck
        // them; it has to be done by hand.
        rap_edit_action_->setChecked(false);
        rap_preview_action_->setChecked(false);
        // Both calls also clear the rap flags and send the types again, which takes the listeners
        // out of the trend.
        SetEditParamType(edit_type_);
        SetPreviewParamType(preview_type_);
        switch (tool_) {
        case 1: OnEraseButtonClicked(); break;
        case 2: OnFaderButtonClicked(); break;
        default: OnPenButtonClicked(); break;
        }
    }
    update();
}

}  // namespace quorvel
