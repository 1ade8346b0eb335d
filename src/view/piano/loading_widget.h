#pragma once

#include <QWidget>

class QTimer;

namespace quorvel {

// The tool bar's "歌声合成中..." ring while playback waits for singing. Every
// paint steps the ring, so the 60 ms timer only has to ask for repaints.
class LoadingWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 60;

    explicit LoadingWidget(QWidget* parent = nullptr);

    // From frame 0, also when already running.
    void Start();
    // Blank at once.
    void Stop();
    bool is_running() const { return is_loading_; }
    int frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer_;
    bool is_loading_ = false;
    int frame_ = 0;
};

}  // namespace quorvel
