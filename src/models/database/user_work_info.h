#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel {

// One row of the work list.
struct UserWorkInfo {
    int id = -1;  // -1 until stored
    QString path;
    int duration = 0;  // whole seconds
    QDateTime modify_time;
    QStringList singers;  // display names
};

}  // namespace quorvel

Q_DECLARE_METATYPE(std::shared_ptr<quorvel::UserWorkInfo>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<quorvel::UserWorkInfo>>)
