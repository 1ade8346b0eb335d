#pragma once

#include "view/undo/command/pattern/pattern_value_cmd.h"
#include "works/bean/curve_container.h"

namespace quorvel {

// Where a pattern lies: content start and length on the timeline, and the
// audible window relative to the content start (ticks).
struct PatternGeometry {
    int real_pos = 0;
    int real_dur = 0;
    int play_pos = 0;
    int play_dur = 0;
};

// Moves or trims a pattern. A singing pattern's curves follow its content
// length, and its rap notes the key at their new bars. What a shorter content
// cuts off the curves is kept, so the undo gives the user's curve edits back.
class PatternGeometryCmd : public PatternValueCmd<PatternGeometry> {
public:
    PatternGeometryCmd(TrackStateInterface* controller, std::shared_ptr<Pattern> pattern,
                       QUndoCommand* parent = nullptr)
        : PatternValueCmd(controller, std::move(pattern), parent) {}

    using PatternValueCmd::SetNewValues;
    using PatternValueCmd::SetOldValues;
    void SetNewValues(int real_pos, int real_dur, int play_pos, int play_dur) {
        SetNewValues(PatternGeometry{real_pos, real_dur, play_pos, play_dur});
    }
    void SetOldValues(int real_pos, int real_dur, int play_pos, int play_dur) {
        SetOldValues(PatternGeometry{real_pos, real_dur, play_pos, play_dur});
    }

    void undo() override;
    void redo() override;

protected:
    void Apply(const PatternGeometry& geometry) override;

private:
    // The curves as they were before a redo that shortened the content.
    std::shared_ptr<CurveContainer> curves_before_cut_;
};

}  // namespace quorvel
