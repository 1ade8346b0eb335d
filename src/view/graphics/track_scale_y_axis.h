#pragma once

#include "view/graphics/base_scale.h"

namespace quorvel {

// The track view's row axis: rows of 76 to 160 px.
class TrackScaleYAxis : public BaseScale {
    Q_OBJECT
public:
    static constexpr double kBase = 76.0;

    explicit TrackScaleYAxis(double scale_factor, QObject* parent = nullptr);

    double MaxScale() const override;
    double MinScale() const override;

    // Set by the control-lane area, which then emits TrackHeightChanged.
    float offset_y() const { return offset_y_; }
    void set_offset_y(float offset_y) { offset_y_ = offset_y; }

signals:
    void TrackHeightChanged();

private:
    float offset_y_ = 0.0f;
};

}  // namespace quorvel
