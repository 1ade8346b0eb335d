#include "view/common/click_commit_wait.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace quorvel {

ClickCommitWait::ClickCommitWait(QWidget* control, std::function<void()> commit)
    : control_(control), commit_(std::move(commit)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        Stop();
        commit_();
    });
}

void ClickCommitWait::Start() {
    timer_.start(QApplication::doubleClickInterval());
    qApp->installEventFilter(this);
}

void ClickCommitWait::Stop() {
    timer_.stop();
    qApp->removeEventFilter(this);
}

void ClickCommitWait::Finish() {
    if (IsWaiting()) {
        Stop();
        commit_();
    }
}

bool ClickCommitWait::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::ShortcutOverride;
    // Presses reach the window first and then the widget under the pointer;
    // the widget tells whether it is the control's own double click.
    const bool press_elsewhere = (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
                                 watched != control_ && watched->isWidgetType();
    if (key || press_elsewhere) {
        Finish();
    }
    return false;
}

}  // namespace quorvel
