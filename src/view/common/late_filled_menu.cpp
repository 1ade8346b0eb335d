/*
 * Creates the sub-menu through `parent`, which owns it, and returns it still empty.
 */
#include "view/common/late_filled_menu.h"

#include <QMenu>

namespace quorvel {

QMenu* AddLateFilledMenu(QMenu* parent, const QString& title) {
    QMenu* menu = parent->addMenu(title);
    menu->setMinimumSize(1, 1);
    return menu;
}

}  // namespace quorvel
