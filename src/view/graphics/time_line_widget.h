#pragma once

#include <QWidget>

namespace quorvel {

class ScaledXAxis;

// The playhead overlay over ruler and viewport: the playhead at the play position
// and, when the work asks for it, a dashed marker where playback started.
// Transparent for the mouse.
class TimeLineWidget : public QWidget {
    Q_OBJECT
public:
    // The start marker shows once playback has moved more than this from it.
    static constexpr double kStartMarkerSeconds = 0.005;

    TimeLineWidget(ScaledXAxis* x_axis, QWidget* parent = nullptr);

    ScaledXAxis* x_axis() const { return x_axis_; }
    // Whether the start marker is drawn now.
    bool ShowsStartMarker() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScaledXAxis* x_axis_;
};

}  // namespace quorvel
