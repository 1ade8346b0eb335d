/*
 * Applies a geometry to the pattern, then brings the engine, the track view's item and a singing
 * pattern's rap pitches into line with it. redo copies the curves first if the content is about to
 * shrink, and undo puts that copy back.
 */
#include "view/undo/command/pattern/pattern_geometry_cmd.h"

#include "view/edit/audio/audio_bridge.h"
#include "models/works/current_work.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {

void PatternGeometryCmd::redo() {
    // The comparison needs the old length, so it precedes the base redo. Going from 1920 to 960
    // ticks takes a copy; a plain move takes none.
    if (pattern() != nullptr && pattern()->type() == Pattern::kSing && new_value().real_dur < pattern()->real_dur()) {
        curves_before_cut_ =
            std::make_shared<CurveContainer>(std::static_pointer_cast<SingPattern>(pattern())->curves());
    }
    PatternValueCmd::redo();
}

void PatternGeometryCmd::undo() {
    PatternValueCmd::undo();
    // The curves go back after the base undo, once the content has its longer length again.
    if (curves_before_cut_ != nullptr && pattern() != nullptr && pattern()->type() == Pattern::kSing) {
        std::static_pointer_cast<SingPattern>(pattern())->curves()->Assign(*curves_before_cut_);
    }
}

void PatternGeometryCmd::Apply(const PatternGeometry& geometry) {
    if (pattern() == nullptr) {
        return;
    }
    pattern()->set_real_pos(geometry.real_pos);
    pattern()->set_real_dur(geometry.real_dur);
    pattern()->set_play_pos(geometry.play_pos);
    pattern()->set_play_dur(geometry.play_dur);
    Singleton<AudioBridge>::Instance()->ModifyPattern(pattern());
    if (controller() != nullptr) {
        controller()->RefreshPatternItem(pattern());
    }
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work != nullptr && pattern()->type() == Pattern::kSing) {
        work->UpdateRapPitches(std::static_pointer_cast<SingPattern>(pattern()), false);
    }
}

}  // namespace quorvel
