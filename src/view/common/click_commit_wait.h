#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace quorvel {

// Holds back the step of a click that set a control's value for as long as a
// double click may follow: a double click asks for the control's field, not for
// the point its first click landed on. Any other press or key ends the wait at
// once, so the step lands before whatever that input does (an undo, another edit).
class ClickCommitWait : public QObject {
public:
    ClickCommitWait(QWidget* control, std::function<void()> commit);

    void Start();
    // Ends the wait without the step: the double click came.
    void Stop();
    // Takes the step now when one waits.
    void Finish();
    bool IsWaiting() const { return timer_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* control_;
    std::function<void()> commit_;
    QTimer timer_;
};

}  // namespace quorvel
