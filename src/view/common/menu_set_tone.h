#pragma once

#include <QString>
#include <QStringList>

#include "view/common/choice_menu.h"

namespace quorvel {

// A key signature; an empty current value means the current work's first key.
class MenuSetTone : public ChoiceMenu {
    Q_OBJECT
public:
    MenuSetTone(QWidget* parent, const QString& current);

    // "-" (no key), the major keys from B down to C, then the minor keys.
    static const QStringList& ToneNames();

signals:
    void SetTone(QString tone);

private:
    QStringList items_;
    QString current_;
};

}  // namespace quorvel
