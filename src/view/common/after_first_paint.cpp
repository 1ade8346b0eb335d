#include "view/common/after_first_paint.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace quorvel {

void AfterFirstPaint::Run(QWidget* widget, std::function<void()> task) {
    new AfterFirstPaint(widget, std::move(task));
}

AfterFirstPaint::AfterFirstPaint(QWidget* widget, std::function<void()> task)
    : QObject(widget), widget_(widget), task_(std::move(task)) {
    // On the application: a window whose children cover it paints only them.
    qApp->installEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        (watched == widget_ || widget_->isAncestorOf(static_cast<QWidget*>(watched)))) {
        qApp->removeEventFilter(this);
        // Queued: the painted window reaches the screen before the task runs.
        QTimer::singleShot(0, this, [this] {
            const std::function<void()> task = std::move(task_);
            deleteLater();
            task();
        });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvel
