#pragma once

#include <memory>

#include "view/graphics/base_scale.h"

namespace quorvel {

class QvGraphicsWidget;
class Work;

// The time axis of a timeline view: scene x = tick × base × scale_factor. It
// converts between view x, scene x, ticks and seconds through the current work
// and snaps ticks to the grid cell in force. Owned by its view.
class ScaledXAxis : public BaseScale {
    Q_OBJECT
public:
    static constexpr double kBase = 0.1;

    explicit ScaledXAxis(QvGraphicsWidget* view);

    QvGraphicsWidget* view() const { return view_; }
    bool IsTrackView() const;

    // 3000 in the track view, 30 in the piano roll.
    double MaxScale() const override;
    // The factor at which the whole work fills the viewport; none for a work
    // without length.
    double MinScale() const override;

    double SecondsToSceneX(double seconds) const;
    double SecondsToViewX(double seconds) const;
    double SceneXToSeconds(double x) const;
    double ViewXToSeconds(double x) const;
    // Truncated toward zero, then snapped unless Ctrl is held.
    int PixelToTick(double x) const;
    int ViewXToSnappedTick(double x) const;
    // Back to the start of the grid cell holding the tick, cells counted from the
    // bar line. Without force the tick stays while Ctrl is held or snapping is off.
    int SnapTick(int tick, bool force) const;
    // One grid cell at the tick, whatever Ctrl and the snap switch say.
    int DefaultNoteLength(int tick) const;
    int TickToViewX(int tick) const;
    int ViewXToTick(int x) const;

    // The work the axis converts with: the current work of the works centre.
    static std::shared_ptr<Work> CurrentWork();

private:
    int SceneXToTick(double x) const;

    QvGraphicsWidget* view_;
};

}  // namespace quorvel
