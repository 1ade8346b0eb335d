#pragma once

#include <QObject>

// The chat panel's hub.
class ChatModuleService : public QObject {
    Q_OBJECT
signals:
    void SnInsertFirstShowChatMessage();
};
