#include "view/common/choice_menu.h"

#include <QAction>

#include "resources/img/image_resources.h"

namespace quorvel {

ChoiceMenuLook ChoiceLook() {
    return ChoiceMenuLook();
}

ChoiceMenu::ChoiceMenu(QWidget* parent, int width, const ChoiceMenuLook& look)
    : QMenu(parent), style_sheet_(ChoiceMenuStyle(look)) {
    InitImageResources();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(width);
    setStyleSheet(style_sheet_);
}

QAction* ChoiceMenu::AddChoice(const QString& text, const QVariant& data, bool ticked) {
    QAction* action = addAction(text);
    if (ticked) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    action->setData(data);
    return action;
}

}  // namespace quorvel
