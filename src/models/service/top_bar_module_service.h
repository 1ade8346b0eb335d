#pragma once

#include <QObject>

// Dock visibility, reported to the top tool bar.
class TopBarModuleService : public QObject {
    Q_OBJECT
signals:
    void SingerDockShowOrHide(bool show);
    void ChatDockShowOrHide(bool show);
    void MaterialDockShowOrHide(bool show);
};
