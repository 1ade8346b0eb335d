#pragma once

#include <QString>
#include <QStringList>

#include "view/common/choice_menu.h"

namespace quorvel {

// A track's reverb preset by index.
class MenuSetReverb : public ChoiceMenu {
    Q_OBJECT
public:
    explicit MenuSetReverb(int current_type);

signals:
    void SelectReverbType(int type);

private:
    int current_type_;
};

}  // namespace quorvel
