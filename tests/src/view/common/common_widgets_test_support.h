#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "util/singleton.h"
#include "view/util/screen_util.h"

namespace quorvel::test {

// A stand-in main window that pop-ups centre themselves on, for the life of the
// object.
class ScopedMainWindow {
public:
    explicit ScopedMainWindow(const QRect& geometry) {
        window_.setGeometry(geometry);
        Singleton<ScreenUtil>::Instance()->SetReferenceWindow(&window_);
    }
    ~ScopedMainWindow() { Singleton<ScreenUtil>::Instance()->SetReferenceWindow(nullptr); }
    QWidget* window() { return &window_; }

private:
    QWidget window_;
};

inline void RunDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace quorvel::test
