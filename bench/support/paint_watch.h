#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace quorvel::bench {

// Counts the paint events a widget receives, so a benchmark can stop its clock
// when what it changed has reached the screen, not when the change returns.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~PaintWatch() override { widget_->removeEventFilter(this); }

    int paints() const { return paints_; }

    // Runs the event loop until the widget has painted once more; false when
    // no paint came within the time allowed.
    bool UntilPainted(int most_ms = 2000) {
        const int before = paints_;
        QElapsedTimer waited;
        waited.start();
        while (paints_ == before) {
            if (waited.elapsed() > most_ms) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            ++paints_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* widget_;
    int paints_ = 0;
};

}  // namespace quorvel::bench
