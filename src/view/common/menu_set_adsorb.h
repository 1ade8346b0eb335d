#pragma once

#include <QString>
#include <QStringList>

#include "view/common/choice_menu.h"

namespace quorvel {

// The snap grid of the piano roll: "1/4" .. "1/128", ticked from the current
// work's grid divisions.
class MenuSetAdsorb : public ChoiceMenu {
    Q_OBJECT
public:
    explicit MenuSetAdsorb(QWidget* parent);

signals:
    void SelectAdsorb(QString string);

private:
    QStringList items_;
};

}  // namespace quorvel
