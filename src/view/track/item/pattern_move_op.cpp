/*
 * Turns the mouse position of a drag into one tick offset and one row offset, and writes both as
 * edit values to every item of the group. DragTo takes the time offset from the dragged item
 * through SnapDelta and lets the other items shrink it, then does the same for rows. Items are
 * edited only once both offsets are settled, so the group keeps its shape.
 */
#include "view/track/item/pattern_move_op.h"

#include <QGraphicsSceneMouseEvent>

#include <algorithm>
#include <cstdlib>

#include "view/graphics/scaled_x_axis.h"
#include "view/track/item/base_pattern_item.h"
#include "view/track/track_state.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/work.h"

namespace quorvel {

// Snaps the audible start, not the content start. With a press position of 100, a play position of
// 20 and a delta of 50 the start is 170; if that snaps to 160, the result is 40.
int PatternMoveOp::SnapDelta(const BasePatternItem* item, int delta) const {
    const int start = item->press_real_pos() + item->GetPlayPos() + delta;
    return std::max(state_->x_axis()->SnapTick(start, false), 0) - item->GetPlayPos() - item->press_real_pos();
}

void PatternMoveOp::DragTo(QGraphicsSceneMouseEvent* event, BasePatternItem* dragged) {
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    // The row clamp below needs a track: with none, its upper bound would be -1, under its lower
    // bound.
    if (work == nullptr || work->track_count() == 0) {
        return;
    }
    const QList<BasePatternItem*> group = state_->DraggedPatternItems();
    const double unit = state_->x_axis()->UnitPixels();

    // One time delta for the group: the smallest candidate, each keeping its own
    // item on the grid and at or after tick 0.
    const int raw = static_cast<int>(event->scenePos().x() / unit) -
                    static_cast<int>(dragged->press_scene_pos().x() / unit);
    int delta = SnapDelta(dragged, raw);
    for (const BasePatternItem* other : group) {
        if (other == dragged) {
            continue;
        }
        const int candidate = SnapDelta(other, delta);
        if (std::abs(candidate) < std::abs(delta)) {
            delta = candidate;
        }
    }

    // One row delta that keeps every item within the track list.
    const int last = work->track_count() - 1;
    const int row = std::clamp(
        static_cast<int>((event->scenePos().y() - dragged->TopOffset()) / dragged->RowHeight()), 0, last);
    int rows = row - dragged->TrackIndex();
    for (const BasePatternItem* other : group) {
        if (other == dragged) {
            continue;
        }
        const int index = other->TrackIndex();
        // With last at 4 and rows at 2, an item in row 3 can only reach row 4, so rows becomes 1
        // for the whole group.
        const int target = std::clamp(index + rows, 0, last);
        if (std::abs(target - index) < std::abs(rows)) {
            rows = target - index;
        }
    }

    for (BasePatternItem* item : group) {
        item->BeginEdit();
        item->set_edit_track_index(item->TrackIndex() + rows);
        item->set_edit_real_pos(item->press_real_pos() + delta);
        if (item->pattern()->type() == Pattern::kAudio) {
            // An audio pattern keeps its lengths in seconds at the new place.
            const auto& audio = static_cast<const AudioPattern&>(*item->pattern());
            const int real_pos = item->edit_real_pos();
            const double t = work->TickToTime(real_pos);
            item->set_edit_play_pos(work->TimeToTick(t + audio.play_offset_time()) - real_pos);
            // Subtracts the play position set just above, so that one has to be set first.
            item->set_edit_play_dur(
                work->TimeToTick(t + audio.play_offset_time() + audio.play_duration_time()) - real_pos -
                item->edit_play_pos());
            item->set_edit_real_dur(work->TimeToTick(t + audio.real_duration_time()) - real_pos);
        }
        item->RefreshGeometry();
        state_->ExpandWorksDurationWhenNeed(item->GetPlayEnd());
    }
}

}  // namespace quorvel
