/*
 * Builds a styled menu of fixed width and gives subclasses a helper for adding entries that carry
 * a value.
 */
#include "view/common/choice_menu.h"

#include <QAction>

namespace quorvel {

ChoiceMenu::ChoiceMenu(QWidget* parent, int width, const ChoiceMenuLook& look)
    : QMenu(parent), style_sheet_(ChoiceMenuStyle(look)) {
    setFixedWidth(width);
    ApplyChoiceMenuFrame(this, style_sheet_);
}

QAction* ChoiceMenu::AddChoice(const QString& text, const QVariant& data, bool ticked) {
    QAction* action = addAction(text);
    if (ticked) {
        // setChecked alone would show nothing: an action that is not checkable has no tick.
        action->setCheckable(true);
        action->setChecked(true);
    }
    action->setData(data);
    return action;
}

}  // namespace quorvel
