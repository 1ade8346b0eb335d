#pragma once

namespace quorvel {

class PianoScaleYAxis;
class QvGraphicsWidget;
class ScaledXAxis;

// What the piano roll's scroll bars need of the piano-roll controller: the view,
// its two axes and the way to bring a pitch to a view height.
class ScaleScrollbarContext {
public:
    virtual ~ScaleScrollbarContext() = default;

    virtual QvGraphicsWidget* ScrollView() const = 0;
    virtual ScaledXAxis* TimeAxis() const = 0;
    virtual PianoScaleYAxis* KeyAxis() const = 0;
    // Scrolls so that the bottom edge of the pitch's row lies at view y.
    virtual void AlignPitchToY(double pitch, double y) = 0;
};

}  // namespace quorvel
