#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <functional>
#include <memory>

namespace quorvel {

class Ui_ManualSpeedIngDialog;

// "输入速度": the tapping pad. Every tap of a key (on its release), a mouse button
// or the pad's button counts; the tempo averages all intervals since the first
// tap. "确认" reports it, held to 30..400 with one decimal, through SpeedChange.
// Keys never close the pad: Escape and Return are taps like any other.
class ManualSpeedIngDialog : public QDialog {
    Q_OBJECT
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    ManualSpeedIngDialog();
    ~ManualSpeedIngDialog() override;

    void SetClock(Clock clock) { clock_ = std::move(clock); }
    // Back to no taps, showing "0.0".
    void Restart();
    void Tap();
    float tempo() const { return tempo_; }

signals:
    void SpeedChange(float speed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowPressed(bool pressed);
    void Confirm();

    std::unique_ptr<Ui_ManualSpeedIngDialog> ui_;
    QElapsedTimer monotonic_;
    Clock clock_;
    float tempo_ = 0.0f;
    int taps_ = 0;
    qint64 first_tap_ms_ = 0;
};

}  // namespace quorvel
