/*
 * Lists the reverb presets by name and reports the picked one by its index through
 * SelectReverbType().
 */
#include "view/common/menu_set_reverb.h"

#include <QAction>

#include "util/constants.h"

namespace quorvel {

namespace {

ChoiceMenuLook ReverbLook() {
    ChoiceMenuLook look;
    look.font_px = 11;
    return look;
}

}  // namespace

MenuSetReverb::MenuSetReverb(int current_type) : ChoiceMenu(nullptr, 86, ReverbLook()), current_type_(current_type) {
    // The position in reverb_preset_names is the type itself, so reordering that list changes what
    // an index means. A current_type_ outside the list ticks nothing.
    for (int type = 0; type < reverb_preset_names.size(); ++type) {
        QAction* action = AddChoice(reverb_preset_names[type], type, type == current_type_);
        connect(action, &QAction::triggered, this, [this, action] { emit SelectReverbType(action->data().toInt()); });
    }
}

}  // namespace quorvel
