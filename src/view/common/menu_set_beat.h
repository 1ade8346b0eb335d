#pragma once

#include <QString>
#include <QStringList>

#include "view/common/choice_menu.h"

class QLineEdit;

namespace quorvel {

// Time-signature presets and "自定义"; an empty current value means the current
// work's first time signature.
class MenuSetBeat : public ChoiceMenu {
    Q_OBJECT
public:
    MenuSetBeat(QWidget* parent, const QString& current);

    // Gives a "##/##" signature field the keys for a custom entry, its shown
    // signature selected: the cursor would otherwise stay behind it, where the
    // mask takes no typing.
    static void StartTypingIn(QLineEdit* field);

signals:
    void SelectBeat(QString string);
    void StartCustom();

private:
    QStringList items_;
    QString current_;
};

}  // namespace quorvel
