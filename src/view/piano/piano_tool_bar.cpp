#include "view/piano/piano_tool_bar.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include "view/piano/piano_state.h"
#include "view/piano/piano_tool_bar_form.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"

namespace quorvel {

PianoToolBar::PianoToolBar(PianoState* controller, QWidget* parent)
    : QWidget(parent), controller_(controller), ui_(new Ui_PianoToolBar) {
    ui_->setupUi(this);
    ui_->adsorb_label->installEventFilter(this);
    rap_type_group_ = new QButtonGroup(this);
    rap_type_group_->addButton(ui_->tool_rap_beat, SingPattern::kRapRhythm);
    rap_type_group_->addButton(ui_->tool_rap_freedom, SingPattern::kRapFree);
    ui_->tool_rap_type_container->hide();
}

PianoToolBar::~PianoToolBar() {
    ui_->adsorb_label->removeEventFilter(this);
    delete ui_;
}

void PianoToolBar::SyncToPattern() {
    const bool shown = controller_->HasPattern();
    ui_->solo_btn_->setEnabled(shown);
    ui_->tool_rap_type_container->hide();
    if (!shown) {
        return;
    }
    ui_->solo_btn_->setChecked(controller_->CurrentTrack()->solo());
    const int rap_type = controller_->CurrentPattern()->rap_type();
    if (rap_type == SingPattern::kNotRap) {
        return;
    }
    ui_->tool_rap_type_container->show();
    if (QAbstractButton* button = rap_type_group_->button(rap_type)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = rap_type_group_->checkedButton()) {
        // No button has that id: none stays checked.
        rap_type_group_->setExclusive(false);
        checked->setChecked(false);
        rap_type_group_->setExclusive(true);
    }
}

void PianoToolBar::RefreshSingMethodMenu() {}

}  // namespace quorvel
