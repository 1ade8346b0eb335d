/*
 * Offers the grid steps as choices, ticks the one matching the current work when the menu is
 * built, and passes a picked text on through SelectAdsorb().
 */
#include "view/common/menu_set_adsorb.h"

#include <QAction>

#include <memory>

#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "works/bean/work.h"

namespace quorvel {

MenuSetAdsorb::MenuSetAdsorb(QWidget* parent)
    : ChoiceMenu(parent, 80, ChoiceMenuLook()),
      items_({QStringLiteral("1/4"), QStringLiteral("1/8"), QStringLiteral("1/16"), QStringLiteral("1/32"),
              QStringLiteral("1/64"), QStringLiteral("1/128")}) {
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    // A work with 16 piano cells gives "1/16". Without a work the text is empty and matches no
    // item, and a division outside the list ticks nothing either.
    const QString current = work != nullptr ? QStringLiteral("1/%1").arg(work->piano_cells()) : QString();
    for (const QString& item : items_) {
        QAction* action = AddChoice(item, item, item == current);
        connect(action, &QAction::triggered, this, [this, action] { emit SelectAdsorb(action->data().toString()); });
    }
}

}  // namespace quorvel
