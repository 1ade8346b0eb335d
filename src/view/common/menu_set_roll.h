#pragma once

#include <QString>
#include <QStringList>

#include "view/common/choice_menu.h"

namespace quorvel {

// How the key strip labels its keys: 0 note names, 1 solfège. The choice is
// stored in the settings before it is announced.
class MenuSetRoll : public ChoiceMenu {
    Q_OBJECT
public:
    explicit MenuSetRoll(QWidget* parent);

signals:
    void SetRollType(int type);
};

}  // namespace quorvel
