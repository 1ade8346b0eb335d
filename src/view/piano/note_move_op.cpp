/*
 * Moves the selected notes by one common step in time and pitch, writing into their edit copies.
 * DragTo turns the mouse position into a tick and key offset for the grabbed note and hands it to
 * MoveSelected, which narrows both offsets over the whole selection before it touches any copy. It
 * then sounds the first note's key when that key has changed.
 */
#include "view/piano/note_move_op.h"

#include <QGraphicsSceneMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/piano/note_edit_host.h"
#include "view/piano/note_edit_target.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {
namespace {

constexpr int kLowestKey = 0;
constexpr int kHighestKey = 127;
// The piano voice has samples for these keys only.
constexpr int kLowestPreviewKey = 24;
constexpr int kHighestPreviewKey = 96;

// Stores the key when given one and returns the stored key either way. The static is shared by
// every NoteMoveOp.
int LastPreviewedKey(int update = -1) {
    static int last = -1;
    if (update >= 0) {
        last = update;
    }
    return last;
}

}  // namespace

int NoteMoveOp::SnapDelta(NoteEditTarget* item, int tick_delta) const {
    const std::shared_ptr<SingPattern> pattern = host_->CurrentPattern();
    const int real_pos = pattern ? pattern->real_pos() : 0;
    const int start = item->note()->start();
    // The grid lies in song ticks and note starts in pattern ticks, so real_pos is added and taken
    // off again. With real_pos 1920, start 100 and delta 50, a snap of 2070 to 2040 gives 120, a
    // delta of 20.
    const int snapped = host_->x_axis()->SnapTick(tick_delta + real_pos + start, false) - real_pos;
    return std::max(snapped, 0) - start;
}

void NoteMoveOp::MoveSelected(int tick_delta, int key_delta, bool snap) {
    const QList<NoteEditTarget*> items = host_->SelectedNoteItems();
    if (items.isEmpty()) {
        return;
    }
    if (snap) {
        int delta = tick_delta;
        for (NoteEditTarget* item : items) {
            // Each note is tried with the step narrowed so far, and only a shorter step replaces
            // it. For a request of 100, a candidate of 120 is passed over and a later 80 moves the
            // whole group by 80.
            const int candidate = SnapDelta(item, delta);
            if (candidate != tick_delta && std::abs(candidate) < std::abs(delta)) {
                delta = candidate;
            }
        }
        tick_delta = delta;
    }
    for (NoteEditTarget* item : items) {
        const int key = item->note()->key_index();
        // The note closest to the edge limits everyone, which keeps the chord's intervals. Keys
        // 120 and 125 raised by 5 allow 5 and 2, so both rise by 2.
        const int allowed = std::clamp(key + key_delta, kLowestKey, kHighestKey) - key;
        if (std::abs(allowed) < std::abs(key_delta)) {
            key_delta = allowed;
        }
    }
    for (NoteEditTarget* item : items) {
        item->BeginEdit();
        NoteEditCopy& copy = item->edit_copy();
        copy.start = std::max(item->note()->start() + tick_delta, 0);
        copy.key = item->note()->key_index() + key_delta;
        item->UpdatePosition();
    }
    const int first_key = items.first()->edit_copy().key;
    // A drag calls this for every mouse move; comparing with the last key keeps a held pitch from
    // sounding again and again.
    if (first_key >= kLowestPreviewKey && first_key <= kHighestPreviewKey && first_key != LastPreviewedKey()) {
        LastPreviewedKey(first_key);
        Singleton<AudioBridge>::Instance()->PreviewPianoKey(first_key);
    }
}

void NoteMoveOp::DragTo(const QGraphicsSceneMouseEvent* event, NoteEditTarget* item) {
    const std::shared_ptr<SingPattern> pattern = host_->CurrentPattern();
    const int real_pos = pattern ? pattern->real_pos() : 0;
    const double px_per_tick = host_->x_axis()->UnitPixels();
    const double row_height = host_->y_axis()->UnitPixels();
    const int dx = static_cast<int>(std::trunc(event->scenePos().x() / px_per_tick)) -
                   static_cast<int>(std::trunc(event->buttonDownScenePos(Qt::LeftButton).x() / px_per_tick));
    const int start = item->note()->start();
    const int new_start = host_->x_axis()->SnapTick(dx + real_pos + start, false);
    const int tick_delta = std::max(new_start - real_pos, 0) - start;
    int key_delta = 0;
    if (!(pattern && pattern->rap_type() == SingPattern::kRapRhythm)) {
        // Rows count down from the top: with rows 20 pixels high, y 1250 gives 128 - 62.5 = 65.5,
        // key 65. Rhythm rap patterns skip this and keep their keys.
        key_delta = static_cast<int>(std::trunc(128 - event->scenePos().y() / row_height)) - item->note()->key_index();
    }
    MoveSelected(tick_delta, key_delta, true);
}

}  // namespace quorvel
