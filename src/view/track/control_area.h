#pragma once

#include <QList>
#include <QWidget>

class QMouseEvent;
class QVBoxLayout;

namespace quorvel {

class LaneStrip;
class TrackScaleYAxis;
class TrackState;

// The header-column part of the control lanes: the four lane strips stacked in
// lane order, as high as the open lanes (the track view's top offset), opened
// and closed with a 150 ms animation; a right click offers the lane menu that
// shows or hides each lane. While the area is closed it is 0 px high and shows
// no strip, so the strips are built when it first opens.
class ControlArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 150;

    ControlArea(TrackState* state, QWidget* parent);

    QSize sizeHint() const override;
    // Lanes 0 marks, 1 tempo, 2 time signature, 3 key; built on first use.
    LaneStrip* strip(int lane);
    // Shows or hides one lane; hiding the last shown one closes the whole area.
    void ToggleLane(int lane, const QList<bool>& shown);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void EnsureStrips();
    void AnimateHeight(int from, int to);
    void SetTopOffset(int height);
    void ShowLaneMenu();

    TrackState* state_;
    TrackScaleYAxis* y_axis_;
    QVBoxLayout* column_;
    QList<LaneStrip*> strips_;
};

}  // namespace quorvel
