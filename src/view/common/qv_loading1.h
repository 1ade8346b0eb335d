#pragma once

#include <QTimer>
#include <QWidget>

namespace quorvel {

// A small spinner a page lays out itself: a three-quarter ring with a grey-to-white
// gradient that turns one degree per step while it is visible.
class QvLoading1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStepMs = 2;

    explicit QvLoading1(QWidget* parent = nullptr);

    int angle() const { return angle_; }
    bool IsSpinning() const { return timer_.isActive(); }

public slots:
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    // A hidden spinner would wake the program every 2 ms for nothing.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int angle_ = 0;
};

}  // namespace quorvel
