#include "view/track/item/pattern_resize_op.h"

#include <QGraphicsSceneMouseEvent>

#include <algorithm>

#include "view/graphics/scaled_x_axis.h"
#include "view/track/item/base_pattern_item.h"
#include "view/track/track_state.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

int EventTick(const QGraphicsSceneMouseEvent* event, const ScaledXAxis* axis) {
    return axis->SnapTick(static_cast<int>(event->scenePos().x() / axis->UnitPixels()), false);
}

}  // namespace

void PatternResizeOp::DragEnd(QGraphicsSceneMouseEvent* event, BasePatternItem* dragged) {
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    if (work == nullptr) {
        return;
    }
    const int change = EventTick(event, state_->x_axis()) - dragged->GetPlayEnd();
    for (BasePatternItem* item : state_->DraggedPatternItems()) {
        int length = std::max(item->GetPlayDur() + change, BasePatternItem::kMinPlayDur);
        if (item->pattern()->type() == Pattern::kAudio) {
            // The audible part cannot pass the end of the audio, the floor notwithstanding.
            const auto& audio = static_cast<const AudioPattern&>(*item->pattern());
            length = std::min(length, work->TimeToTick(audio.real_start_time() + audio.real_duration_time()) -
                                          item->GetPlayStart());
        }
        item->BeginEdit();
        item->set_edit_play_dur(length);
        item->RefreshGeometry();
        state_->ExpandWorksDurationWhenNeed(item->GetPlayEnd());
    }
}

void PatternResizeOp::DragStart(QGraphicsSceneMouseEvent* event, BasePatternItem* dragged) {
    int offset = EventTick(event, state_->x_axis()) - dragged->GetRealPos();
    for (BasePatternItem* item : state_->DraggedPatternItems()) {
        offset = std::max(offset, 0);
        if (item->GetRealPos() + offset < 0) {
            offset = -item->pattern()->real_pos();
        }
        // The right end stays; the audible part never outgrows the content.
        const int length = std::min(item->pattern()->real_dur(), item->GetPlayPos() + item->GetPlayDur() - offset);
        item->BeginEdit();
        if (length >= BasePatternItem::kMinPlayDur) {
            item->set_edit_play_pos(offset);
            item->set_edit_play_dur(length);
        } else {
            int shortest = BasePatternItem::kMinPlayDur;
            if (item->pattern()->type() == Pattern::kAudio) {
                // Audio has nothing before its start to grow into: a clip shorter
                // than the shortest part keeps what lies before its right end
                // instead of claiming a content the file does not have.
                shortest = std::min(shortest, item->GetPlayEnd() - item->GetRealPos());
            }
            // The right end stays here too.
            item->set_edit_play_pos(item->GetPlayEnd() - item->GetRealPos() - shortest);
            item->set_edit_play_dur(shortest);
        }
        item->RefreshGeometry();
    }
}

}  // namespace quorvel
