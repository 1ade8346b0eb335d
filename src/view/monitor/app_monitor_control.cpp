#include "view/monitor/app_monitor_control.h"

#include <QApplication>

#include "view/monitor/app_log_monitor_widget.h"

namespace quorvel {

AppMonitorControl::AppMonitorControl() {
    connect(this, &AppMonitorControl::notifyWidgetMsg, this, &AppMonitorControl::receiveWidgetMsg);
    // The control is a process-wide singleton that outlives the application
    // object; its windows must go while the application still exists.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        qDeleteAll(windows_);
        windows_.clear();
        quitting_ = true;
    });
}

AppMonitorControl::~AppMonitorControl() {
    qDeleteAll(windows_);
}

AppLogMonitorWidget* AppMonitorControl::Window(MONITOR_TYPE type) {
    // Made at the first line or the first ask, not at start: the editor starts
    // without building a window that is seldom opened.
    if (type != kLogMonitor || quitting_) {
        return nullptr;
    }
    AppLogMonitorWidget*& window = windows_[type];
    if (window == nullptr) {
        window = new AppLogMonitorWidget();
    }
    return window;
}

void AppMonitorControl::receiveWidgetMsg(MONITOR_TYPE type, QString msg) {
    if (AppLogMonitorWidget* window = Window(type)) {
        window->AppendLine(msg);
    }
}

}  // namespace quorvel
