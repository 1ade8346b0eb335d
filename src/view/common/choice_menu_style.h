#pragma once

#include <QString>

class QMenu;

namespace quorvel {

// The look of the list and choice menus: dark, a red bar under the mouse, a tick
// image beside the current entry. The menus differ only in these settings; the
// defaults are the choice menus' look, the list menu adds an item height and a
// right padding.
struct ChoiceMenuLook {
    int font_px = 13;
    QString selected_color = QStringLiteral("#FF3A3A");
    int item_height_px = 0;           // 0: no height rule
    int selected_right_padding_px = 0;  // 0: no right padding rule
};

QString ChoiceMenuStyle(const ChoiceMenuLook& look = ChoiceMenuLook());

// The frame these menus share: deleted on close whatever the parent, frameless,
// translucent, styled with the sheet.
void ApplyChoiceMenuFrame(QMenu* menu, const QString& style_sheet);

}  // namespace quorvel
