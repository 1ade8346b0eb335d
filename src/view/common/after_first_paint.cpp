#include "view/common/after_first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace quorvel {

void AfterFirstPaint::Run(QWidget* widget, std::function<void()> task) {
    new AfterFirstPaint(widget, std::move(task));
}

AfterFirstPaint::AfterFirstPaint(QWidget* widget, std::function<void()> task)
    : QObject(widget), task_(std::move(task)) {
    widget->installEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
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
