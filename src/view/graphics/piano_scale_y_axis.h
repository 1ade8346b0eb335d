#pragma once

#include "view/graphics/base_scale.h"

namespace quorvel {

// The piano roll's key axis: key rows of 8 to 128 px, counted from the top, so
// key p spans scene y (127 − p) × h … (128 − p) × h.
class PianoScaleYAxis : public BaseScale {
    Q_OBJECT
public:
    static constexpr double kBase = 19.0;

    explicit PianoScaleYAxis(double scale_factor, QObject* parent = nullptr);

    double MaxScale() const override;
    double MinScale() const override;

    // The pitch (a real number) at a scene y: 128 − y / row height.
    double SceneYToPitch(double y) const;
    // The top of a key's row in scene y.
    double KeyTopSceneY(int key) const;
};

}  // namespace quorvel
