// The mouse handling of the curve canvas: strokes of the pen, the eraser and
// the fader on the edited curve, and drags of the rap pitch pairs.
#include <QMouseEvent>
#include <QUndoCommand>
#include <glog/logging.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/common/menu_edit_obj.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/piano/params/curve_types.h"
#include "view/piano/params/right_widget.h"
#include "view/piano/piano_state.h"
#include "view/undo/command/params/curve_edit_command.h"
#include "view/undo/command/params/rap_ctrl_command.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// How far inside a rap segment's end a press grabs that end.
constexpr int kRapEndGrab = 10;
// Rap pitches closer than this are the same to the ear and on the canvas.
constexpr float kRapSamePitch = 1e-3f;

// Only these two rap types let mousePressEvent start a drag or erasure of pitch pairs through
// PressRap.
bool IsRapRhythmOrFree(const SingPattern& pattern) {
    return pattern.rap_type() == SingPattern::kRapRhythm || pattern.rap_type() == SingPattern::kRapFree;
}

}  // namespace

// Hands the mouse over to the strip until the release: with strip_open_ set, mouseMoveEvent
// forwards the pointer to it and mouseReleaseEvent reads the chosen tool. The object kind picked
// here and the one used at the release both follow rap_edit_, so the two expressions have to stay
// alike.
void RightWidget::OpenToolStrip(QMouseEvent* event) {
    ToolStrip()->ShowAt(rap_edit_ ? kRapParamObject : kParamObject, event->globalPosition());
    strip_open_ = true;
}

// The order of the tests decides what a press can do. The right button comes before the pitch and
// gate checks, so the strip opens even where nothing can be edited. PressRap and PressCurve set
// pressed_ when they take the press; if it is still false at the end, the base class gets the
// event.
void RightWidget::mousePressEvent(QMouseEvent* event) {
    // A second button pressed during a stroke starts nothing: the tool strip
    // would take the stroke's release and leave it running with no button held.
    if (pressed_ && (event->buttons() & ~event->button()) != Qt::NoButton) {
        return;
    }
    if (event->button() == Qt::RightButton) {
        OpenToolStrip(event);
        return;
    }
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    if (edit_type_ == curve_types::kPitch || !WorkGateOpen()) {
        return;
    }
    // Starts each press afresh, because the release uses this flag to tell a click from a drag for
    // rap pitches and the fader.
    moved_ = false;
    if (rap_edit_ && IsRapRhythmOrFree(*pattern) && tool_type_ >= kPen && tool_type_ <= kFader) {
        LOG(INFO) << "quorvel::RightWidget::mousePressEvent";
        PressRap(event, *pattern);
    } else if (event->button() == Qt::LeftButton) {
        PressCurve(event, pattern);
    }
    if (!pressed_) {
        QWidget::mousePressEvent(event);
    }
}

// Records which note is held and which part of it, so that MoveRap can shift one end or both
// without repeating the hit test while the pointer travels.
void RightWidget::PressRap(QMouseEvent* event, const SingPattern& pattern) {
    const int x = event->position().toPoint().x();
    pressed_ = true;
    last_pos_ = event->position().toPoint();
    // The eraser needs no note yet: ReleaseRap collects its notes from the span between this press
    // point and the release point.
    if (tool_type_ == kEraser) {
        stroke_start_ = stroke_end_ = x;
        return;
    }
    // A press beside all notes must not go on dragging the note of an earlier press. With a null
    // note, MoveRap and ReleaseRap do nothing for the pen and the fader.
    rap_note_.reset();
    const int real = pattern.real_pos();
    for (const std::shared_ptr<Note>& note : pattern.notes()) {
        const int g = X(note->start() + real);
        const int t = X(note->start() + note->width() + real);
        // For a note drawn from x 100 to 160, 100 to 110 grabs the left end, 150 to 160 the right
        // end and 111 to 149 the whole segment. On a narrow note the zones overlap and the left
        // end wins: from 100 to 115, x 107 is left and 111 is right. Where two notes touch, the
        // first in the list is taken.
        const bool left = g <= x && x <= g + kRapEndGrab;
        const bool right = !left && t - kRapEndGrab <= x && x <= t;
        const bool whole = !left && !right && g + kRapEndGrab < x && x <= t - kRapEndGrab;
        if (!left && !right && !whole) {
            continue;
        }
        rap_note_ = note;
        drag_left_end_ = left;
        drag_right_end_ = right;
        const bool user_pair = note->left_pitch >= 0 && note->right_pitch >= 0;
        rap_left_at_press_ = user_pair ? note->left_pitch : note->predicted_left_pitch;
        rap_right_at_press_ = user_pair ? note->right_pitch : note->predicted_right_pitch;
        rap_own_left_at_press_ = note->left_pitch;
        rap_own_right_at_press_ = note->right_pitch;
        break;
    }
}

void RightWidget::PressCurve(QMouseEvent* event, const std::shared_ptr<SingPattern>& pattern) {
    const int e = edit_type_;
    if (!curve_types::IsCurve(e)) {
        return;
    }
    // The copy has to come before any write to the curve, including the fader's fill at the end of
    // this method. It is the old side of the undo step and what an unmoved fader puts back.
    snapshot_ = pattern->CopyCurve(e);
    pressed_ = true;
    last_pos_ = event->position().toPoint();
    const int real = pattern->real_pos();
    // Curve indices count ticks from the pattern's own start, so its position is taken off: with
    // the pattern at 1920, a press at tick 2000 is index 80.
    const int tick = T(last_pos_.x()) - real;
    if (tool_type_ == kPen || tool_type_ == kEraser) {
        stroke_start_ = std::min(pattern->real_dur(), std::max(0, tick));
        written_.Start(stroke_start_);
        return;
    }
    if (tool_type_ != kFader) {
        return;
    }
    fader_gaps_ = SelectedNoteGaps(*pattern);
    // Without a usable selection the fader takes the note under the pointer: start 480 and width
    // 240 give the indices 480 to 719, with 720 as the excluded end. Where there is no note the
    // range is empty, so moves change nothing and the release finds no difference to push.
    if (!selection_range_valid_) {
        const std::shared_ptr<Note> note = pattern->NoteAt(tick);
        if (note != nullptr) {
            fader_start_ = std::max(0, note->start());
            fader_end_ = note->start() + note->width();
            ResizeFaderValues();
        } else {
            fader_start_ = fader_end_ = 0;
        }
    }
    // What an earlier stroke pushed past a bound is not this stroke's: it would
    // hold the values at the bound until the hand travelled back as far.
    std::fill(fader_values_.begin(), fader_values_.end(), 0.0f);
    // The fader moves the values the canvas shows, also where none is set.
    QList<float>* curve = pattern->GetCurve(e);
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    const int end = std::min(fader_end_, static_cast<int>(curve->size()));
    for (int i = fader_start_; i < end; ++i) {
        if (curve_types::InRange(e, (*curve)[i])) {
            continue;
        }
        (*curve)[i] = e == curve_types::kVolume ? 1.0f
                      : work != nullptr         ? work->CachedCurveValue(pattern->id, e, i)
                                                : curve_types::Unset(e);
    }
}

// Walks the selected notes in list order and pairs each one's end with the next one's start.
// Selected notes at 0 to 480 and 960 to 1200 give the gap 480 to 960, and unselected notes lying
// between them fall inside it. Fewer than two selected notes give no gaps, so the whole fader
// range moves.
QList<QPair<int, int>> RightWidget::SelectedNoteGaps(const SingPattern& pattern) {
    QList<QPair<int, int>> gaps;
    std::shared_ptr<Note> previous;
    for (const std::shared_ptr<Note>& note : pattern.notes()) {
        if (!note->flag()) {
            continue;
        }
        if (previous != nullptr) {
            gaps.append({previous->start() + previous->width(), note->start()});
        }
        previous = note;
    }
    return gaps;
}

void RightWidget::mouseMoveEvent(QMouseEvent* event) {
    if (strip_open_) {
        ToolStrip()->UpdateHover(event->globalPosition());
        return;
    }
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    const int x = event->position().toPoint().x();
    // Moves beside the canvas are dropped without touching last_pos_, so the next one inside
    // continues from the last point that was accepted.
    if (edit_type_ == curve_types::kPitch || pattern == nullptr || x < 0 || x > width()) {
        return;
    }
    moved_ = moved_ || pressed_;
    if (rap_edit_) {
        MoveRap(event, pattern);
        update();
        if (!pressed_) {
            QWidget::mouseMoveEvent(event);
        }
        return;
    }
    if (pressed_ && (tool_type_ == kPen || tool_type_ == kEraser)) {
        MovePenOrEraser(event, *pattern);
    } else if (pressed_ && tool_type_ == kFader) {
        MoveFader(event, *pattern);
    } else if (!pressed_) {
        QWidget::mouseMoveEvent(event);
    }
}

// Shifts the held pitches by the distance since the previous move and writes them straight into
// the note, so the canvas shows the drag at once. The undo command is made only in ReleaseRap,
// from the pair kept at the press.
void RightWidget::MoveRap(QMouseEvent* event, const std::shared_ptr<SingPattern>& pattern) {
    const QPoint pos = event->position().toPoint();
    if (tool_type_ == kEraser) {
        stroke_end_ = pos.x();
        return;
    }
    if ((tool_type_ != kPen && tool_type_ != kFader) || !pressed_ || rap_note_ == nullptr) {
        return;
    }
    const RapRange range = RapRangeOf(*pattern, *rap_note_);
    // A drag over the full height covers the full range, and upwards is positive because y grows
    // downwards. With a range of 12 and a height of 200, moving up by 50 pixels adds 3.
    const double delta = (range.hi - range.lo) * -(pos.y() - last_pos_.y()) / static_cast<double>(height());
    Note& note = *rap_note_;
    // A negative pitch means unset and cannot be shifted, so the predicted one is written in
    // first. ReleaseRap gives back the unset value if the drag ends where it began.
    if (note.left_pitch < 0) {
        note.left_pitch = note.predicted_left_pitch;
    }
    if (note.right_pitch < 0) {
        note.right_pitch = note.predicted_right_pitch;
    }
    // Each end moves on its own and never onto the range's bounds.
    const auto shift = [&range, delta](float& pitch) {
        const double v = pitch + delta;
        if (range.lo < v && v < range.hi) {
            pitch = static_cast<float>(v);
        }
    };
    // Holding the left end moves the left pitch only, holding the right end the right pitch only,
    // and holding the middle moves both.
    if (!drag_right_end_) {
        shift(note.left_pitch);
    }
    if (!drag_left_end_) {
        shift(note.right_pitch);
    }
    pattern->is_dirty = true;
    // Advances even when an end refused the step, so after overshooting a bound the pitch follows
    // as soon as the hand turns back, unlike in MoveFader.
    last_pos_ = pos;
}

// Writes every tick between the previous and the current pointer position, since a fast hand skips
// many ticks between two events. The values go directly into the pattern's curve, and ReleaseCurve
// later compares them with the snapshot.
void RightWidget::MovePenOrEraser(QMouseEvent* event, SingPattern& pattern) {
    const QPoint pos = event->position().toPoint();
    const double h = height();
    const int real = pattern.real_pos();
    QList<float>* curve = pattern.GetCurve(edit_type_);
    // The content's last tick: the curve's entry at the content's length lies
    // past the pattern, where nothing is shown and no edit is redone.
    const int last = std::min(pattern.real_dur(), static_cast<int>(curve->size())) - 1;
    const int from = std::max(0, T(last_pos_.x()) - real);
    const int to = T(pos.x()) - real;
    // Left of the pattern nothing is written and last_pos_ stays, so the line resumes from the
    // last accepted point when the pointer returns.
    if (to < 0) {
        return;
    }
    // Both ends lie past the content. An empty curve also ends here, because last is then -1, and
    // no index below is used.
    if (from > last && to > last) {
        last_pos_ = pos;
        return;
    }
    // Heights become fractions from the bottom. With a height of 200, going from y 150 at tick 10
    // to y 50 at tick 14 gives g 0.25 and u 0.75, so tick 12 gets 0.5, which volume doubles to
    // 1.0.
    const int k = std::min(last, from);
    const double g = (h - last_pos_.y()) / h;
    const int m = std::min(last, to);
    const double u = (h - pos.y()) / h;
    const int e = edit_type_;
    const bool erase = tool_type_ == kEraser;
    const auto write = [&](int i, double v) {
        if (erase) {
            (*curve)[i] = curve_types::Unset(e);
            return;
        }
        if (e == curve_types::kVolume) {
            v *= 2;
        }
        // A point beyond the canvas leaves the tick as it was.
        if (curve_types::InRange(e, v)) {
            (*curve)[i] = static_cast<float>(v);
        }
    };
    written_.Include(k, m);
    // A single tick is written apart, as the interpolation would divide by m - k, which is zero
    // here.
    if (k == m) {
        write(k, g);
    } else {
        for (int i = std::min(k, m); i <= std::max(k, m); ++i) {
            write(i, g + static_cast<double>(i - k) / (m - k) * (u - g));
        }
    }
    last_pos_ = pos;
    emit controller_->SnParamsWidgetChanged();
}

// Moves all values of the range by the same fraction of the canvas height, keeping the curve's
// shape until a value meets a bound. Dragging down makes dv positive and lowers the values.
void RightWidget::MoveFader(QMouseEvent* event, SingPattern& pattern) {
    const QPoint pos = event->position().toPoint();
    const double dv = (pos.y() - last_pos_.y()) / static_cast<double>(height());
    const QList<QPair<int, int>>& gaps = fader_gaps_;
    const int e = edit_type_;
    const double lo = curve_types::Min(e);
    const double hi = curve_types::Max(e);
    QList<float>* curve = pattern.GetCurve(e);
    // The smallest of the three limits keeps both the curve index and the fader index inside their
    // lists.
    const int end = std::min({fader_end_, static_cast<int>(curve->size()),
                              fader_start_ + static_cast<int>(fader_values_.size())});
    for (int i = fader_start_; i < end; ++i) {
        // Both comparisons are strict, so the ticks on a gap's edges still move with the notes: a
        // gap from 480 to 960 leaves out 481 to 959.
        const bool in_gap = std::any_of(gaps.cbegin(), gaps.cend(),
                                        [i](const QPair<int, int>& gap) { return gap.first < i && i < gap.second; });
        if (in_gap) {
            continue;
        }
        float& f = fader_values_[i - fader_start_];
        float& c = (*curve)[i];
        // Pushed past a bound, a value keeps its unclamped place in the fader
        // values and comes back only when the mouse has travelled back as far.
        if (f != 0 && (c <= lo + FLT_EPSILON || c >= hi - FLT_EPSILON)) {
            // With bounds 0 and 1, a value of 0.9 pushed up by 0.2 shows 1.0 and keeps 1.1 in f.
            // Going down by 0.05 makes f 1.05 and the curve stays at 1.0; another 0.1 makes it
            // 0.95, which is in range and is written to the curve.
            const double v = f - dv;
            f = static_cast<float>(v);
            if (v >= lo && v <= hi) {
                c = static_cast<float>(v);
            }
        } else {
            const double v = c - dv;
            f = static_cast<float>(v);
            c = static_cast<float>(std::clamp(v, lo, hi));
        }
    }
    last_pos_ = pos;
    emit controller_->SnParamsWidgetChanged();
}

// Ends either a strip choice or a stroke. A tool picked on the strip is only announced through
// ToolTypeChanged; tool_type_ is not set here.
void RightWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (strip_open_) {
        strip_open_ = false;
        if (ToolStrip()->FinishChoice(nullptr)) {
            const int chosen = ToolOfStripTool(ToolStrip()->LastTool(rap_edit_ ? kRapParamObject : kParamObject));
            // ToolOfStripTool gives -1 where no canvas tool matches, and the lower limit keeps
            // that from being announced.
            if (chosen >= kPen && chosen <= kFader && chosen != tool_type_) {
                emit ToolTypeChanged(chosen);
            }
        }
        return;
    }
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    const bool was_pressed = pressed_;
    // Cleared before the checks, so that a stroke also ends when the pattern has gone in the
    // meantime.
    pressed_ = false;
    if (edit_type_ == curve_types::kPitch || pattern == nullptr || !was_pressed) {
        if (!was_pressed) {
            QWidget::mouseReleaseEvent(event);
        }
        return;
    }
    if (rap_edit_) {
        ReleaseRap(event, *pattern);
    } else {
        ReleaseCurve(pattern);
    }
    update();
}

// Turns the finished drag or erasure into at most one undo step. The pen and the fader have
// already changed the note, while the eraser changes notes only through its commands.
void RightWidget::ReleaseRap(QMouseEvent* event, const SingPattern& pattern) {
    if (tool_type_ == kPen || tool_type_ == kFader) {
        if (rap_note_ == nullptr || !moved_) {
            return;
        }
        Note& note = *rap_note_;
        const auto same = [](float a, float b) { return std::abs(a - b) < kRapSamePitch; };
        if (same(note.left_pitch, rap_left_at_press_) && same(note.right_pitch, rap_right_at_press_)) {
            // A drag that ends where it began (up and down again adds a rounding
            // error) leaves the note's own pair, unset or not, and is no step.
            note.left_pitch = rap_own_left_at_press_;
            note.right_pitch = rap_own_right_at_press_;
            return;
        }
        PushUndoCommand(new RapCtrlCommand(controller_, rap_note_, rap_own_left_at_press_, rap_own_right_at_press_,
                                           note.left_pitch, note.right_pitch));
        return;
    }
    if (tool_type_ != kEraser) {
        return;
    }
    // While erasing, MoveRap leaves last_pos_ alone, so it is still the press point. Taking the
    // smaller and the larger x lets the stroke run in either direction.
    const int a = std::min(last_pos_.x(), event->position().toPoint().x());
    const int b = std::max(last_pos_.x(), event->position().toPoint().x());
    // The commands become children of this one, so a single undo brings back all the notes the
    // stroke cleared.
    auto* group = new QUndoCommand();
    for (const std::shared_ptr<Note>& note : pattern.notes()) {
        const int c = X(note->start() + pattern.real_pos());
        const int d = X(note->start() + note->width() + pattern.real_pos());
        // A control already cleared stays as it is.
        if (c <= b && d >= a && (note->left_pitch != -1 || note->right_pitch != -1)) {
            new RapCtrlCommand(controller_, note, note->left_pitch, note->right_pitch, -1, -1, group);
        }
    }
    // No note needed clearing. The group was never pushed, so it is still owned here and has to be
    // deleted.
    if (group->childCount() == 0) {
        delete group;
        return;
    }
    PushUndoCommand(group);
}

// Compares the curve with the snapshot over the stroke's span and pushes a command only if they
// differ, so a pen click without a move adds no undo step.
void RightWidget::ReleaseCurve(const std::shared_ptr<SingPattern>& pattern) {
    const int e = edit_type_;
    const QList<float>* curve = pattern->GetCurve(e);
    if (curve == nullptr) {
        return;
    }
    if (tool_type_ == kPen || tool_type_ == kEraser) {
        stroke_end_ = std::min(pattern->real_dur(), std::max(0, T(last_pos_.x()) - pattern->real_pos()));
        written_.Include(stroke_start_, stroke_end_);
        // The command gets the first index along with the values. A stroke pressed at 100, drawn
        // to 300 and released at 200 covers 100 to 300, which is 201 values on each side.
        const int s = written_.low;
        old_values_ = snapshot_.mid(s, written_.count());
        new_values_ = curve->mid(s, written_.count());
        if (new_values_ != old_values_) {
            PushUndoCommand(new CurveEditCommand(controller_, pattern, s, e, old_values_, new_values_));
        }
    } else if (tool_type_ == kFader) {
        const int count = fader_end_ - fader_start_ + 1;
        if (!moved_) {
            // The press filled the unset values with those the canvas showed; a
            // fader that never moved puts them back.
            *pattern->GetCurve(e) = snapshot_;
        } else if (!snapshot_.isEmpty()) {
            old_values_ = snapshot_.mid(fader_start_, count);
            new_values_ = curve->mid(fader_start_, count);
            if (new_values_ != old_values_) {
                PushUndoCommand(new CurveEditCommand(controller_, pattern, fader_start_, e, old_values_, new_values_));
            }
        }
        // The range belongs to one stroke only; clearing it keeps a later release from comparing
        // these ticks again.
        fader_start_ = fader_end_ = 0;
    }
}

}  // namespace quorvel
