#pragma once

#include <QObject>
#include <QString>

// Tools hub: rendering log lines for a log viewer.
class ToolsModuleService : public QObject {
    Q_OBJECT
signals:
    void SnSendRenderingLog(QString log);
};
