/*
 * Fills a fixed-style menu from a list of texts, storing each text as its action's data so that a
 * handler of triggered can read the choice back.
 */
#include "view/common/menu_common.h"

#include <QAction>
#include <QActionGroup>

#include "view/common/choice_menu_style.h"

namespace quorvel {

namespace {

ChoiceMenuLook ListLook() {
    ChoiceMenuLook look;
    look.item_height_px = 22;
    look.selected_right_padding_px = 10;
    return look;
}

}  // namespace

MenuCommon::MenuCommon(int min_width, QWidget* parent) : QMenu(parent), style_sheet_(ChoiceMenuStyle(ListLook())) {
    setMinimumWidth(min_width);
    ApplyChoiceMenuFrame(this, style_sheet_);
}

void MenuCommon::SetItems(const QStringList& items, int checked_index) {
    clear();
    auto* group = new QActionGroup(this);
    for (int i = 0; i < items.size(); ++i) {
        QAction* action = addAction(items[i]);
        action->setData(items[i]);
        // Just the current entry is made checkable, so the others carry no check state. An index
        // of -1 or items.size() never equals i, which leaves the menu without a tick.
        if (i == checked_index) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        group->addAction(action);
    }
}

}  // namespace quorvel
