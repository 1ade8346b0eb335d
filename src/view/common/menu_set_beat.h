#pragma once

#include <QString>
#include <QStringList>

#include "view/common/choice_menu.h"

namespace quorvel {

// Time-signature presets and "自定义"; an empty current value means the current
// work's first time signature.
class MenuSetBeat : public ChoiceMenu {
    Q_OBJECT
public:
    MenuSetBeat(QWidget* parent, const QString& current);

signals:
    void SelectBeat(QString string);
    void StartCustom();

private:
    QStringList items_;
    QString current_;
};

}  // namespace quorvel
