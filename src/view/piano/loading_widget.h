#pragma once

#include <QWidget>

class QTimer;

namespace quorvel {

// The tool bar's small busy indicator while parameters render: a ring of dots
// turning one step every 60 ms.
class LoadingWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 60;
    static constexpr int kDotCount = 8;

    explicit LoadingWidget(QWidget* parent = nullptr);

    void Start();
    void Stop();
    bool is_running() const { return running_; }
    int frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer_;
    int frame_ = 0;
    bool running_ = false;
};

}  // namespace quorvel
