#pragma once

#include <QDialog>
#include <QRect>

#include <functional>

class QTimer;

namespace quorvel {

// "网络诊断": invites a repair diagnosis, starts the diagnosis centre's run on the
// start button, spins a ring for 100 frames and then says the check is done. The
// content is painted, without child widgets; the outcome of the run is not
// waited for. Deleted when closed.
class DiagnosisDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdle = 0;
    static constexpr int kDiagnosing = 1;
    static constexpr int kDone = 2;
    static constexpr unsigned kFrames = 100;

    // `start_diagnosis` runs the diagnosis; by default the diagnosis centre's.
    explicit DiagnosisDialog(QWidget* parent = nullptr, std::function<void()> start_diagnosis = {});

    // Opens the dialog window-modally over `parent`.
    static void Show(QWidget* parent);

    int state() const { return state_; }

public slots:
    void CloseDiagnosis();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What a click on the button the state shows does; none while diagnosing.
    void PressShownButton();
    void PaintIdle(QPainter& painter);
    void PaintDiagnosing(QPainter& painter);
    void PaintDone(QPainter& painter);

    std::function<void()> start_diagnosis_;
    int state_ = kIdle;
    unsigned frame_ = 0;
    QTimer* timer_;
    const QRect start_button_{260, 130, 80, 30};
    const QRect done_button_{260, 130, 80, 30};
};

}  // namespace quorvel
