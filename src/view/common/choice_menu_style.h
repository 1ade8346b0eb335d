#pragma once

#include <QString>

namespace quorvel {

// The look of the list and choice menus: dark, a red bar under the mouse, a tick
// image beside the current entry. The menus differ only in these settings.
struct ChoiceMenuLook {
    int font_px = 13;
    QString selected_color = QStringLiteral("#FF3A3A");
    int item_height_px = 0;           // 0: no height rule
    int selected_right_padding_px = 0;  // 0: no right padding rule
};

QString ChoiceMenuStyle(const ChoiceMenuLook& look = ChoiceMenuLook());

}  // namespace quorvel
