#pragma once

#include <QObject>
#include <QString>

namespace quorvel {

// Start page and account events.
class HomeModuleService : public QObject {
    Q_OBJECT
signals:
    void SnShowHomePageByHomeService();
    void SnOpenProgramWorkPath(QString path);
    void SnUserEventLogoutByHomeService();
    void SnUserEventAtBlackListByHomeService();
    void SnUserEventLoginByHomeService();
    void SnUserCorvaneAvatarImgUpdateByHomeService();
    // The start page asks the application to end (the application listens).
    void SnQuitApplicationByHomeService();
};

}  // namespace quorvel
