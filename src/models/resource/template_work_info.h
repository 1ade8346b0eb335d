#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel {

// One template work of the built-in catalogue.
struct TemplateWorkInfo {
    QString path;  // absolute path of its project file
    QStringList singers;
    int duration = 0;  // seconds
    QStringList styles;
    int sort = 0;
};

}  // namespace quorvel

Q_DECLARE_METATYPE(std::shared_ptr<quorvel::TemplateWorkInfo>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<quorvel::TemplateWorkInfo>>)
