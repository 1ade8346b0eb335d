#pragma once

#include <QString>
#include <QStringList>

#include "view/common/choice_menu.h"

namespace quorvel {

// An audio file format; an empty current value means "WAV".
class MenuSetAudioFmt : public ChoiceMenu {
    Q_OBJECT
public:
    MenuSetAudioFmt(QWidget* parent, const QString& current);

signals:
    void SetAudioFmt(QString tone);

private:
    QStringList items_;
    QString current_;
};

}  // namespace quorvel
