#pragma once

#include <QMap>
#include <QObject>
#include <QString>

namespace quorvel {

class AppLogMonitorWidget;

// Posts lines to the monitor windows from any thread; the windows live on the GUI
// thread and are only touched there.
class AppMonitorControl : public QObject {
    Q_OBJECT
public:
    enum MONITOR_TYPE {
        kLogMonitor = 0,
    };
    Q_ENUM(MONITOR_TYPE)

    AppMonitorControl();
    ~AppMonitorControl() override;

    AppLogMonitorWidget* Window(MONITOR_TYPE type);

signals:
    void notifyWidgetMsg(quorvel::AppMonitorControl::MONITOR_TYPE type, QString msg);

private slots:
    void receiveWidgetMsg(quorvel::AppMonitorControl::MONITOR_TYPE type, QString msg);

private:
    QMap<MONITOR_TYPE, AppLogMonitorWidget*> windows_;
    // From the application's last moment on no window is made again.
    bool quitting_ = false;
};

}  // namespace quorvel
