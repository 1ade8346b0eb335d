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
};

}  // namespace quorvel
