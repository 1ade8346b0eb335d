#include "view/monitor/app_monitor_control.h"

#include <QApplication>

#include "view/monitor/app_log_monitor_widget.h"

namespace quorvel {

AppMonitorControl::AppMonitorControl() {
    windows_.insert(kLogMonitor, new AppLogMonitorWidget());
    connect(this, &AppMonitorControl::notifyWidgetMsg, this, &AppMonitorControl::receiveWidgetMsg);
    // The control is a process-wide singleton that outlives the application
    // object; its windows must go while the application still exists.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        qDeleteAll(windows_);
        windows_.clear();
    });
}

AppMonitorControl::~AppMonitorControl() {
    qDeleteAll(windows_);
}

void AppMonitorControl::receiveWidgetMsg(MONITOR_TYPE type, QString msg) {
    if (AppLogMonitorWidget* window = windows_.value(type, nullptr)) {
        window->AppendLine(msg);
    }
}

}  // namespace quorvel
