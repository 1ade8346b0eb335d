/*
 * Changes note lengths and the consonant and breath lengths from mouse drags, writing only into
 * edit copies. The edge drags work out one tick offset from the grabbed note and offer it to each
 * selected note, which takes it only if its own limits allow. The handle drags share HandleLength,
 * which first reduces the selection to the grabbed note and then measures from the mouse to the
 * note's start.
 */
#include "view/piano/note_resize_op.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <algorithm>
#include <cmath>

#include "view/graphics/scaled_x_axis.h"
#include "view/piano/note_edit_host.h"
#include "view/piano/note_edit_target.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

constexpr double kConsonantCapSeconds = 1.0;
constexpr double kBreathCapSeconds = 0.8;

}  // namespace

int NoteResizeOp::SnappedPatternTick(double scene_x) const {
    const std::shared_ptr<SingPattern> pattern = host_->CurrentPattern();
    if (!pattern || !host_->CurrentTrack()) {
        return 0;
    }
    // Taking off real_pos turns the song tick into a pattern tick, the unit of note starts.
    return host_->x_axis()->PixelToTick(scene_x) - pattern->real_pos();
}

void NoteResizeOp::DragEnd(const QGraphicsSceneMouseEvent* event, NoteEditTarget* item) {
    const int target = SnappedPatternTick(event->scenePos().x());
    // Measured against the edit copy once an edit is under way, so this is the change still to be
    // made and not the total since the press.
    const int delta = target - (item->CurrentStart() + item->CurrentLength());
    for (NoteEditTarget* selected : host_->SelectedNoteItems()) {
        selected->BeginEdit();
        const int length = selected->edit_copy().length + delta;
        if (length > kMinLength) {
            selected->edit_copy().length = length;
        }
    }
}

void NoteResizeOp::DragStart(const QGraphicsSceneMouseEvent* event, NoteEditTarget* item) {
    const int delta = SnappedPatternTick(event->scenePos().x()) - item->CurrentStart();
    for (NoteEditTarget* selected : host_->SelectedNoteItems()) {
        selected->BeginEdit();
        NoteEditCopy& copy = selected->edit_copy();
        const int start = copy.start + delta;
        const int length = copy.length;
        // Moving right shortens the note, so the length is the limit: 100 ticks may lose 85 and
        // keep 15, but not 86, which leaves 14. Moving left lengthens it, and only the pattern
        // start stops it.
        const bool allowed = delta >= 0 ? length - delta > kMinLength : start >= 0;
        if (!allowed) {
            continue;
        }
        copy.start = std::max(start, 0);
        // The start gained delta and the length loses it, so the note's end stays where it was.
        copy.length = length - delta;
        selected->UpdatePosition();
    }
}

int NoteResizeOp::HandleLength(double scene_x, NoteEditTarget* item, double cap_seconds) const {
    QGraphicsScene* scene = host_->note_scene();
    if (scene != nullptr && host_->SelectedNoteItems().size() > 1) {
        scene->clearSelection();
        item->graphics_item()->setSelected(true);
    }
    const std::shared_ptr<SingPattern> pattern = host_->CurrentPattern();
    int mouse_tick = 0;
    if (pattern && host_->CurrentTrack()) {
        mouse_tick = static_cast<int>(std::trunc(scene_x / host_->x_axis()->UnitPixels())) - pattern->real_pos();
    }
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    // Without a work the cap is 0, and the result below becomes 1.
    const int cap = work ? work->TimeToTick(cap_seconds) : 0;
    const int start = item->CurrentStart();
    item->BeginEdit();
    // For a start at 960, a mouse at tick 900 gives 60 unless the cap is lower; a mouse at 1000
    // gives -40, which becomes 1.
    const int value = std::min(cap, start - mouse_tick);
    return value <= 0 ? 1 : value;
}

void NoteResizeOp::DragConsonant(const QGraphicsSceneMouseEvent* event, NoteEditTarget* item) {
    const int length = HandleLength(event->scenePos().x(), item, kConsonantCapSeconds);
    item->edit_copy().consonant_len = length;
}

void NoteResizeOp::DragBreath(const QGraphicsSceneMouseEvent* event, NoteEditTarget* item) {
    const int length = HandleLength(event->scenePos().x(), item, kBreathCapSeconds);
    item->edit_copy().breath_len = length;
}

}  // namespace quorvel
