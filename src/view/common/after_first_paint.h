#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace quorvel {

// Runs a task once, an event-loop turn after a widget's first paint: work that a
// window's first look does not need waits until the window is on the screen.
// The task is dropped with the widget.
class AfterFirstPaint : public QObject {
public:
    static void Run(QWidget* widget, std::function<void()> task);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AfterFirstPaint(QWidget* widget, std::function<void()> task);

    QWidget* widget_;
    std::function<void()> task_;
};

}  // namespace quorvel
