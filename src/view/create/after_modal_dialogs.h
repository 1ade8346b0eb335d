#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace quorvel {

// Holds an action that comes from outside the window (a project handed over by a
// second start) until no modal dialog is open: a dialog holds the work it was
// opened for, and the action would change that work under it.
class AfterModalDialogs : public QObject {
public:
    explicit AfterModalDialogs(QObject* parent = nullptr);

    // Runs `action` at once when no modal dialog is open, else once the last one
    // has closed; a waiting action is replaced, so the latest request wins.
    void Run(std::function<void()> action);

private:
    void RunWhenFree();

    QTimer poll_;
    std::function<void()> waiting_;
};

}  // namespace quorvel
