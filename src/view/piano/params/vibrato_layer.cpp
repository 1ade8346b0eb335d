/*
 * Lets the user shape a note's vibrato with the mouse on the canvas and turns the result into
 * pitch curve values. Hover finds the handle under the pointer, a press picks the note and freezes
 * its values, Drag changes the note's live vibrato, and the release pushes one undo step. The
 * curve itself is written only by Commit, which runs when the edited note is left: by a press
 * elsewhere, a cleared state or a change of pattern. Commit and Paint use the same wave and
 * envelope functions, one per tick and the other per pixel. note_, note_pattern_ and hit_handle_
 * carry the state between these calls.
 */
#include "view/piano/params/vibrato_layer.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QVarLengthArray>
#include <glog/logging.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/piano/params/curve_types.h"
#include "view/piano/params/vibrato_shape.h"
#include "view/piano/piano_state.h"
#include "view/piano/piano_widget.h"
#include "view/undo/command/params/curve_edit_command.h"
#include "view/undo/command/params/vibrato_edit_command.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/tempo.h"
#include "works/bean/vibrato.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// Extra distance, in key rows, by which a press may miss the band around a note and still count.
constexpr double kBandTolerance = 0.2;
// Horizontal drag that changes frequency or phase by 1.
constexpr double kHandleDragPx = 20.0;
constexpr float kMinFreq = 3.0f;
constexpr float kMaxFreq = 20.0f;
constexpr float kMaxAmp = 4.0f;
// Eight-digit colour strings start with alpha in Qt: D9 is about 85 % opaque and 80 about half.
const QColor kLine("#D9FFFFFF");
const QColor kEnvelope("#80FFFFFF");
const QColor kKnob(0xDD, 0xD6, 0x33);
const QColor kKnobHover("#80DDD633");

// Undo commands and the drag baseline need values of their own, because the note's vibrato object
// keeps changing in place.
std::shared_ptr<Vibrato> CopyOf(const std::shared_ptr<Vibrato>& vibrato) { return std::make_shared<Vibrato>(vibrato); }

// Exact comparison of floats is enough here: a value that no drag has written is still the same
// stored number. A new vibrato parameter has to be added to this list, or a drag that changes only
// that one would leave no undo step.
bool SameShape(const Vibrato& a, const Vibrato& b) {
    return a.start_percent() == b.start_percent() && a.end_percent() == b.end_percent() && a.freq() == b.freq() &&
           a.amp() == b.amp() && a.phase() == b.phase() && a.attack_len() == b.attack_len() &&
           a.attack_vol() == b.attack_vol() && a.release_len() == b.release_len() &&
           a.release_vol() == b.release_vol();
}

QRectF Around(const QPointF& centre, double size) {
    return QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size);
}

// The note whose own span [start, end) holds the tick.
std::shared_ptr<Note> NoteUnder(const SingPattern& pattern, int tick) {
    for (const std::shared_ptr<Note>& note : pattern.notes()) {
        if (note->start() <= tick && tick < note->start() + note->width()) {
            return note;
        }
    }
    return nullptr;
}

// Falls back to 120 when there is no work or no tempo at the tick, so callers may pass a null
// work.
double BpmAt(const Work* work, int tick) {
    const std::shared_ptr<Tempo> tempo = work != nullptr ? work->TempoAt(tick) : nullptr;
    return tempo != nullptr ? tempo->bpm() : 120.0;
}

}  // namespace

VibratoLayer::VibratoLayer(QGraphicsScene* scene, PianoState* controller)
    : QObject(scene), scene_(scene), controller_(controller), press_vibrato_(std::make_shared<Vibrato>()) {
    // Commit needs note_, so it comes before the reset. It writes to note_pattern_, the pattern in
    // which the note was picked, even if the controller already shows another one.
    const auto commit_and_drop = [this] {
        if (note_ != nullptr) {
            Commit();
            note_.reset();
            note_pattern_.reset();
        }
    };
    connect(controller_, &PianoState::SnClearState, this, commit_and_drop);
    // An undo, the note guide or a recording can show another pattern without
    // clearing the roll's state; the note being edited belongs to the old one.
    connect(controller_, &PianoState::SnShownPatternChanged, this, commit_and_drop);
}

// Gives a tick on the canvas's own scale, rounded towards zero. Callers subtract the pattern's
// real_pos to get a tick inside the pattern.
int VibratoLayer::TickAt(double x) const { return static_cast<int>(x / controller_->x_axis()->UnitPixels()); }

// Row 128 is at the top, y = 0, and values fall as y grows. With rows 20 px high, y = 1350 gives
// 128 - 67.5 = 60.5, the middle of the row of key 60. Paint uses the inverse, (128 - value) * row.
double VibratoLayer::ValueAt(double y) const { return 128.0 - y / controller_->y_axis()->UnitPixels(); }

// A vibrato whose end is not past its start counts as hidden, which also covers one whose creation
// was undone. Paint relies on this check for a non-null note and pattern.
bool VibratoLayer::Shows() const {
    return note_ != nullptr && controller_->CurrentPattern() != nullptr &&
           note_->vibrato()->end_percent() >= note_->vibrato()->start_percent() + FLT_EPSILON;
}

void VibratoLayer::RefreshHitRects() {
    if (!Shows()) {
        // Empty rectangles contain no point, so Hover finds no handle while nothing is shown.
        attack_rect_ = release_rect_ = amplitude_rect_ = frequency_rect_ = phase_rect_ = start_rect_ = end_rect_ =
            body_rect_ = QRectF();
        return;
    }
    // The loop needs kAttack as the first handle value and kNoHandle after the last one. The edges
    // and the body fall to the default case, because their rectangles come from the whole shape
    // and not from a point. The squares of 6 and 10 px match the circles of radius 3 and 5 that
    // Paint draws.
    for (int handle = kAttack; handle < kNoHandle; ++handle) {
        const QPointF at = HandlePos(handle);
        switch (handle) {
        case kAttack: attack_rect_ = Around(at, 6); break;
        case kRelease: release_rect_ = Around(at, 6); break;
        case kAmplitude: amplitude_rect_ = Around(at, 10); break;
        case kFrequency: frequency_rect_ = Around(at, 10); break;
        case kPhase: phase_rect_ = Around(at, 10); break;
        default: break;
        }
    }
    const VibratoShape shape = VibratoShape::Of(*note_, controller_->CurrentPattern()->real_pos(),
                                                *controller_->x_axis(), *controller_->y_axis());
    start_rect_ = QRectF(shape.x0 - 1.5, shape.top, 3, shape.height());
    end_rect_ = QRectF(shape.x1 - 1.5, shape.top, 3, shape.height());
    body_rect_ = QRectF(shape.x0, shape.top, shape.width(), shape.height());
}

QPointF VibratoLayer::HandlePos(int handle) const {
    if (note_ == nullptr || controller_->CurrentPattern() == nullptr) {
        return {};
    }
    const Vibrato& v = *note_->vibrato();
    const VibratoShape s = VibratoShape::Of(*note_, controller_->CurrentPattern()->real_pos(), *controller_->x_axis(),
                                            *controller_->y_axis());
    switch (handle) {
    // Lengths are fractions of the span and volumes are fractions of the band height, measured up
    // from the bottom. With a width of 200 and a height of 50, a length of 0.1 and a volume of 0.8
    // put the point 20 px right of x0 and 40 px above the bottom. The release point is measured
    // leftwards from x1.
    case kAttack: return {s.x0 + v.attack_len() * s.width(), s.bottom - v.attack_vol() * s.height()};
    case kRelease: return {s.x1 - v.release_len() * s.width(), s.bottom - v.release_vol() * s.height()};
    case kStartEdge: return {s.x0, s.top + s.height() / 2};
    case kEndEdge: return {s.x1, s.top + s.height() / 2};
    case kBody: return {s.x0 + s.width() / 2, s.top + s.height() / 2};
    case kAmplitude: return {s.x0 + s.width() / 2, s.top};
    case kFrequency: return {s.x1, s.bottom};
    case kPhase: return {s.x0, s.bottom};
    default: return {};
    }
}

void VibratoLayer::OnMousePress(QGraphicsSceneMouseEvent* event) {
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    if (pattern == nullptr) {
        return;
    }
    const QPointF p = event->scenePos();
    // The tick is counted from the pattern's start and held within 0 to real_dur - 1, so a press
    // beside the pattern acts on its first or last tick.
    const int tick = std::min(pattern->real_dur() - 1, std::max(0, TickAt(p.x()) - pattern->real_pos()));
    // The note under the press comes before a neighbour whose tolerance reaches
    // into it: legato notes touch, and the first ticks of a note would otherwise
    // give the note before it a vibrato that starts past its end, shown nowhere.
    std::shared_ptr<Note> candidate = NoteUnder(*pattern, tick);
    if (candidate == nullptr) {
        candidate = pattern->NoteNear(tick, kNoteTolerance);
    }
    double reach = 1.0;
    if (note_ != nullptr) {
        // The note being edited wins over its neighbours.
        if (note_->start() - kNoteTolerance < tick && tick < note_->start() + note_->width() + kNoteTolerance) {
            candidate = note_;
        }
        // The band follows the amplitude of the note being edited, so a press on a tall wave still
        // belongs to its note. Without an edited note the reach is one row.
        reach = note_->vibrato()->amp();
    }
    if (candidate != nullptr) {
        const double value = ValueAt(p.y());
        const int key = candidate->key_index();
        // For key 60 and a reach of 1 the value must lie between 58.8 and 61.2. A miss clears the
        // candidate, so a press on empty canvas ends the editing of the current note below.
        if (!(key - kBandTolerance - reach < value && value < key + kBandTolerance + reach)) {
            candidate.reset();
        }
    }
    // The old note is committed while note_ and note_pattern_ still point to it. Swapping them
    // first would write the wrong note's wave.
    if (candidate != note_) {
        if (note_ != nullptr) {
            Commit();
        }
        note_ = candidate;
        note_pattern_ = note_ != nullptr ? pattern : nullptr;
        RefreshHitRects();
    }
    if (note_ == nullptr) {
        return;
    }
    if (!note_->HasVibrato()) {
        // The new vibrato runs from the pressed point to the end of the note. In a note that
        // starts at 480 and is 480 wide, a press at tick 720 gives (720 - 480) / 480 = 0.5. The
        // casts keep the division from being done in integers.
        const float f = static_cast<float>(tick - note_->start()) / static_cast<float>(note_->width());
        note_->vibrato()->Set(f, 1, 5, 1, 0, 0.1f, 0.8f, 0.05f, 1);
        // The state to return to has equal start and end, 0.5 and 0.5, so after an undo the span
        // is empty and Shows hides it.
        auto before = std::make_shared<Vibrato>(0.5f, 0.5f, 5, 1, 0, 0.1f, 0.8f, 0.05f, 1);
        emit Singleton<UndoModuleService>::Instance()->PushCommand(
            new VibratoEditCommand(scene_, note_, before, CopyOf(note_->vibrato())));
        RefreshHitRects();
    }
    // The press does no hit test of its own: it takes the handle that the last Hover found. The
    // copy made here is the fixed starting point for each move of the drag.
    if (hit_handle_ != kNoHandle) {
        press_pos_ = p;
        press_vibrato_ = CopyOf(note_->vibrato());
        is_dragging_ = true;
    }
}

void VibratoLayer::OnMouseMove(QGraphicsSceneMouseEvent* event) {
    if (note_ == nullptr) {
        return;
    }
    // Hover does not run during a drag, so the handle stays the same until release even when the
    // pointer moves off it.
    if (is_dragging_) {
        Drag(event->scenePos());
    } else {
        Hover(event->scenePos());
    }
    scene_->update();
}

void VibratoLayer::Drag(const QPointF& p) {
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    if (pattern == nullptr) {
        return;
    }
    Vibrato& v = *note_->vibrato();
    const Vibrato& press = *press_vibrato_;
    const VibratoShape shape =
        VibratoShape::Of(*note_, pattern->real_pos(), *controller_->x_axis(), *controller_->y_axis());
    // Both offsets are measured from the press and added to the values frozen there, so rounding
    // does not build up over many moves. dy is turned round because scene y grows downwards while
    // volume and amplitude grow upwards.
    const double dx = p.x() - press_pos_.x();
    const double dy = press_pos_.y() - p.y();
    const double bw = shape.width();
    const double bh = shape.height();
    const double length = note_->width();
    // A span without width or a band without height gives no scale for a drag:
    // that value stays where it is.
    switch (hit_handle_) {
    case kAttack:
        if (bw > 0) {
            // The upper limit is what the release leaves free, so the two ramps cannot be dragged
            // over each other. With a release of 0.25 the attack stops at 0.75; from 0.1, a drag
            // of 20 px over a width of 200 gives 0.2.
            v.set_attack_len(static_cast<float>(std::min(1.0 - v.release_len(), std::max(0.0, press.attack_len() + dx / bw))));
        }
        if (bh > 0) {
            v.set_attack_vol(static_cast<float>(std::clamp(press.attack_vol() + dy / bh, 0.0, 1.0)));
        }
        break;
    case kRelease:
        if (bw > 0) {
            v.set_release_len(
                static_cast<float>(std::min(1.0 - v.attack_len(), std::max(0.0, press.release_len() - dx / bw))));
        }
        if (bh > 0) {
            v.set_release_vol(static_cast<float>(std::clamp(press.release_vol() + dy / bh, 0.0, 1.0)));
        }
        break;
    case kStartEdge:
    case kEndEdge: {
        // The edge goes to the pointer itself, not by an offset from the press. For a pattern at
        // 960 and a note at 480 with width 480, a pointer at tick 1680 gives (1680 - 960 - 480) /
        // 480 = 0.5.
        const double f = std::clamp((TickAt(p.x()) - pattern->real_pos() - note_->start()) / length, 0.0, 1.0);
        if (hit_handle_ == kStartEdge) {
            v.set_start_percent(static_cast<float>(f));
        } else {
            v.set_end_percent(static_cast<float>(f));
        }
        break;
    }
    case kBody: {
        const double e = (TickAt(p.x()) - TickAt(press_pos_.x())) / length;
        // Both ends move or neither does, so the length of the span is kept. A span of 0.5 to 1
        // moved by 0.1 would end at 1.1, so that move is ignored and the values of the last
        // fitting move remain.
        if (press.start_percent() + e >= 0 && press.end_percent() + e <= 1) {
            v.set_start_percent(static_cast<float>(press.start_percent() + e));
            v.set_end_percent(static_cast<float>(press.end_percent() + e));
        }
        break;
    }
    case kAmplitude:
        // One row of upward drag adds 1 to the amplitude, within 0 to 4.
        v.set_amp(static_cast<float>(
            std::clamp(press.amp() + dy / controller_->y_axis()->UnitPixels(), 0.0, static_cast<double>(kMaxAmp))));
        break;
    case kFrequency:
        // From a frequency of 5, a drag of 40 px to the right gives 5 + 40 / 20 = 7; the result is
        // held between 3 and 20.
        v.set_freq(static_cast<float>(std::clamp(press.freq() + dx / kHandleDragPx, static_cast<double>(kMinFreq),
                                                 static_cast<double>(kMaxFreq))));
        break;
    case kPhase: v.set_phase(static_cast<float>(std::clamp(press.phase() + dx / kHandleDragPx, -1.0, 1.0))); break;
    default: break;
    }
}

void VibratoLayer::Hover(const QPointF& p) {
    // Undo, zoom or another edit may have moved the shape since the last test, so the rectangles
    // are computed again first.
    RefreshHitRects();
    struct Target {
        const QRectF* rect;
        VibratoHandle handle;
        Qt::CursorShape cursor;
    };
    // The first match wins, so the order matters. The knobs and ramp points overlap the edges and
    // the body, and the body covers nearly the whole shape; placed earlier, it would hide the
    // handles inside it.
    const Target targets[] = {
        {&frequency_rect_, kFrequency, Qt::SizeHorCursor}, {&phase_rect_, kPhase, Qt::SizeHorCursor},
        {&amplitude_rect_, kAmplitude, Qt::SizeVerCursor}, {&attack_rect_, kAttack, Qt::ArrowCursor},
        {&release_rect_, kRelease, Qt::ArrowCursor},       {&start_rect_, kStartEdge, Qt::SizeHorCursor},
        {&end_rect_, kEndEdge, Qt::SizeHorCursor},         {&body_rect_, kBody, Qt::SizeAllCursor},
    };
    hit_handle_ = kNoHandle;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    for (const Target& target : targets) {
        if (target.rect->contains(p)) {
            hit_handle_ = target.handle;
            cursor = target.cursor;
            break;
        }
    }
    if (controller_->view() != nullptr) {
        controller_->view()->viewport()->setCursor(cursor);
    }
}

void VibratoLayer::OnMouseRelease(QGraphicsSceneMouseEvent* /*event*/) {
    // A drag that leaves the shape as it was is no step.
    if (is_dragging_ && note_ != nullptr && !SameShape(*press_vibrato_, Vibrato(note_->vibrato()))) {
        is_dragging_ = false;
        emit Singleton<UndoModuleService>::Instance()->PushCommand(
            new VibratoEditCommand(scene_, note_, CopyOf(press_vibrato_), CopyOf(note_->vibrato())));
    }
    is_dragging_ = false;
    scene_->update();
}

// Gives the pitch the wave swings around. With the overlay off it is the middle of the key's row,
// for example 60.5 for key 60. With it on, it is the curve's own value, where a negative entry
// means no value and the work's cached curve is asked instead; -1 is returned when there is no
// work or pattern to ask.
double VibratoLayer::BaseAt(const QList<float>& pitch, int index, int key) const {
    if (!controller_->is_vibrato_overlay()) {
        return key + 0.5;
    }
    if (index >= 0 && index < pitch.size() && pitch.at(index) >= 0) {
        return pitch.at(index);
    }
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    const std::shared_ptr<SingPattern> pattern =
        note_pattern_ != nullptr ? note_pattern_ : controller_->CurrentPattern();
    return work != nullptr && pattern != nullptr ? work->CachedCurveValue(pattern->id, curve_types::kPitch, index)
                                                 : -1.0;
}

// Writes the note's wave into the pitch curve and pushes the change as one undo step. It can run
// repeatedly for the same note, because it starts from the curve without this note's earlier wave.
void VibratoLayer::Commit() {
    const std::shared_ptr<SingPattern> pattern =
        note_pattern_ != nullptr ? note_pattern_ : controller_->CurrentPattern();
    if (pattern == nullptr || note_ == nullptr) {
        return;
    }
    const Vibrato& v = *note_->vibrato();
    LOG(INFO) << "vibrato " << v.start_percent() << " " << v.end_percent() << " " << v.freq() << " " << v.amp() << " "
              << v.phase() << " " << v.attack_len() << " " << v.attack_vol() << " " << v.release_len() << " "
              << v.release_vol();
    QList<float>* curve = pattern->GetCurve(curve_types::kPitch);
    // The last index that lies in both the pattern and the curve; an empty curve gives -1, and
    // then nothing is written.
    const int last = std::min(pattern->real_dur(), static_cast<int>(curve->size()) - 1);

    // The curve as it was before this note's last commit, while it still holds
    // what that commit wrote; otherwise the curve as it is.
    QList<float> pristine = *curve;
    // This starts as an empty range, with low above high, so the min and max below can widen it
    // from either source.
    int low = last + 1;
    int high = -1;
    const auto record = commits_.constFind(note_.get());
    // The map's key is a raw address, which a later note could reuse, so the weak pointers must
    // still lead to this note and this pattern. The size is tested before the comparison reads the
    // curve. If the curve has changed in that range since, the record is passed over.
    if (record != commits_.cend() && record->note.lock() == note_ && record->pattern.lock() == pattern &&
        record->start + record->written.size() <= curve->size() &&
        std::equal(record->written.cbegin(), record->written.cend(), curve->cbegin() + record->start)) {
        // Without this, a second commit with the overlay on would add the wave to a curve that
        // already contains it. The old range also enters low and high, so after a move from
        // 100-200 to 150-250 the ticks 100 to 149 get their old values back.
        std::copy(record->base.cbegin(), record->base.cend(), pristine.begin() + record->start);
        low = record->start;
        high = record->start + static_cast<int>(record->written.size()) - 1;
    }

    const VibratoShape shape =
        VibratoShape::Of(*note_, pattern->real_pos(), *controller_->x_axis(), *controller_->y_axis());
    const int k0 = shape.span_start;
    const int span = shape.span_end - k0;
    // Both limits are whole ticks counted from the start of the span. For a span of 240, an attack
    // length of 0.25 gives 60 and a release length of 0.25 gives 180.
    const double attack = static_cast<int>(v.attack_len() * span);
    const double release_start = static_cast<int>((1 - v.release_len()) * span);
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    QList<float> target = pristine;
    // Only the part of the span inside the curve is written. A span without
    // length (an undone vibrato, edges dragged together) has no wave: it only
    // takes back what this note's last commit wrote.
    const bool has_wave = span > 0 && note_->HasVibrato();
    const int first = std::max(0, k0);
    const int end = std::min(last, shape.span_end);
    for (int i = first; has_wave && i <= end; ++i) {
        // i indexes the curve from the pattern's start, w counts from the span's start, and the
        // tempo needs the position in the work, real_pos + i. For a span that starts before the
        // pattern, w begins above 0 and keeps the wave in phase.
        const double w = i - k0;
        const double bpm = BpmAt(work.get(), pattern->real_pos() + i);
        const double wave = vibrato_wave::Wave(v, bpm, w / note_->width());
        const double g = vibrato_wave::Envelope(v, w, attack, release_start, span);
        // The base is read from pristine and not from the live curve, which may still hold the
        // earlier wave.
        target[i] = static_cast<float>(g * wave + BaseAt(pristine, i, note_->key_index()));
    }
    if (has_wave && first <= end) {
        low = std::min(low, first);
        high = std::max(high, end);
    }
    if (low > high) {
        return;
    }
    const QList<float> old_values = curve->mid(low, high - low + 1);
    const QList<float> new_values = target.mid(low, high - low + 1);
    if (old_values == new_values) {
        // The same vibrato on the same base: the curve already holds it.
        return;
    }
    std::copy(new_values.cbegin(), new_values.cend(), curve->begin() + low);
    // The record keeps the base and the written values over the same range, so the next commit can
    // both recognise its own output and take it back.
    commits_.insert(note_.get(), {note_, pattern, low, pristine.mid(low, high - low + 1), new_values});

    // The two commands below become children of this one through their parent argument. The parent
    // owns them and undoes or redoes them together, so their pointers need not be kept.
    auto* parent = new QUndoCommand(QCoreApplication::translate("quorvel::VibratoLayer", "提交颤音"));
    new VibratoEditCommand(scene_, note_, CopyOf(note_->vibrato()), CopyOf(note_->vibrato()), parent);
    new CurveEditCommand(controller_, pattern, low, curve_types::kPitch, old_values, new_values, parent);
    emit Singleton<UndoModuleService>::Instance()->PushCommand(parent);
    scene_->update();
}

// Gives an empty text for the edges, the body and no handle, and Paint then draws no label.
QString VibratoLayer::HandleText() const {
    if (note_ == nullptr) {
        return {};
    }
    const Vibrato& v = *note_->vibrato();
    const auto n = [](float value) { return QString::number(value, 'f', 2); };
    switch (hit_handle_) {
    case kAttack: return QStringLiteral("起冲 (") + n(v.attack_len()) + QStringLiteral(", ") + n(v.attack_vol()) + ')';
    case kRelease:
        return QStringLiteral("消去 (") + n(v.release_len()) + QStringLiteral(", ") + n(v.release_vol()) + ')';
    case kAmplitude: return tr("振幅：") + n(v.amp());
    case kFrequency: return tr("频率：") + n(v.freq());
    case kPhase: return tr("相位：") + n(v.phase());
    default: return {};
    }
}

void VibratoLayer::Paint(QPainter* painter) {
    if (!Shows()) {
        return;
    }
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    const Vibrato& v = *note_->vibrato();
    const int real_pos = pattern->real_pos();
    const double px = controller_->x_axis()->UnitPixels();
    const double row = controller_->y_axis()->UnitPixels();
    const VibratoShape shape = VibratoShape::Of(*note_, real_pos, *controller_->x_axis(), *controller_->y_axis());
    // This has to come before body_rect_ is drawn, so that the frame fits the current values and
    // zoom.
    RefreshHitRects();
    painter->save();

    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(kLine, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(body_rect_);

    const int q0 = static_cast<int>((real_pos + shape.span_start) * px);
    const int q1 = static_cast<int>((real_pos + shape.span_end) * px);
    // Here the ramp limits are in pixels, while Commit has them in ticks. Both are the same
    // fractions of the span, so the preview follows the shape that will be written.
    const double attack = static_cast<int>(v.attack_len() * (q1 - q0));
    const double release_start = static_cast<int>((1 - v.release_len()) * (q1 - q0));
    const double note_px = note_->width() * px;
    const QList<float>* curve = pattern->GetCurve(curve_types::kPitch);
    const int last = std::min(pattern->real_dur(), static_cast<int>(curve->size()) - 1);
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    QVarLengthArray<QPointF, 1024> samples;
    for (int x = q0; x <= q1; ++x) {
        const int tick = TickAt(x);
        const double w = x - q0;
        // Dividing by the note's width in pixels gives the same fraction of the note as in Commit.
        // At 0.5 px per tick, a note of 480 ticks is 240 px wide, and 60 px from the start gives
        // 0.25, the same as 120 / 480.
        const double wave = vibrato_wave::Wave(v, BpmAt(work.get(), tick), note_px > 0 ? w / note_px : 0.0);
        const double g = vibrato_wave::Envelope(v, w, attack, release_start, q1 - q0);
        // The index is held inside the curve; for an empty curve it becomes -1, which BaseAt tests
        // before it reads.
        const int index = std::min(last, std::max(0, tick - real_pos));
        const double base = BaseAt(*curve, index, note_->key_index());
        samples.append(QPointF(x, (128.0 - (g * wave + base)) * row));
    }
    // drawLines takes the points in pairs, 0-1, 2-3 and so on, which leaves gaps and gives a
    // dashed wave. The count is the number of pairs, so an odd last point is left out.
    painter->drawLines(samples.constData(), static_cast<int>(samples.size() / 2));

    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kEnvelope);
    // The corners go from the attack point to the release point and back along the bottom edge, so
    // the filled area shows the height of both ramps.
    const QPointF envelope[] = {HandlePos(kAttack), HandlePos(kRelease), QPointF(shape.x1, shape.bottom),
                                QPointF(shape.x0, shape.bottom)};
    painter->drawPolygon(envelope, 4);

    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(kLine);
    painter->drawRect(QRectF(shape.x0 - 1, shape.top - 1.5, 2, shape.height() + 3));
    painter->drawRect(QRectF(shape.x1 - 1, shape.top - 1.5, 2, shape.height() + 3));
    painter->setRenderHint(QPainter::Antialiasing, true);

    painter->setPen(QPen(Qt::white, 1));
    painter->setBrush(hit_handle_ == kAttack ? kEnvelope : kLine);
    painter->drawEllipse(HandlePos(kAttack), 3, 3);
    painter->setBrush(hit_handle_ == kRelease ? kEnvelope : kLine);
    painter->drawEllipse(HandlePos(kRelease), 3, 3);
    painter->setPen(Qt::NoPen);
    for (const int handle : {kAmplitude, kPhase, kFrequency}) {
        painter->setBrush(hit_handle_ == handle ? kKnobHover : kKnob);
        painter->drawEllipse(HandlePos(handle), 5, 5);
    }

    const QString text = HandleText();
    if (!text.isEmpty()) {
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        QFont font = QGuiApplication::font();
        font.setPointSizeF(12.8);
        painter->setFont(font);
        const double width = QFontMetricsF(font).horizontalAdvance(text) + 10;
        // The label is centred over the shape with 5 px on each side of the text. It starts 46 px
        // above the band and is 23 px high, which leaves a gap of 23 px.
        const QRectF label(shape.x0 + shape.width() / 2 - width / 2, shape.top - 46, width, 23);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor("#80000000"));
        painter->drawRoundedRect(label, 3, 3);
        painter->setPen(Qt::white);
        painter->drawText(label, Qt::AlignCenter, text);
    }
    painter->restore();
}

}  // namespace quorvel
