#pragma once

#include <QMenu>
#include <QString>
#include <QVariant>

#include "view/common/choice_menu_style.h"

namespace quorvel {

// The shared frame of the one-value choice menus: frameless, translucent, fixed
// width, deleted on close; only the entry of the current value carries a tick.
class ChoiceMenu : public QMenu {
    Q_OBJECT
public:
    ChoiceMenu(QWidget* parent, int width, const ChoiceMenuLook& look);

protected:
    // An entry whose data is `data`; ticked (and only then checkable) when asked.
    QAction* AddChoice(const QString& text, const QVariant& data, bool ticked);

    QString style_sheet_;
};

}  // namespace quorvel
