/*
 * Paints the parameter canvas from per-column buffers that are refilled on each paint. A column is
 * turned into a tick through the roll's x axis, the cached and the edited curve are sampled there,
 * and the resulting heights are smoothed and drawn. paintEvent picks between the rap view and the
 * curve view; the setters mostly store what it reads. Painting also has a side effect:
 * TakeSelectionRange derives the fader's tick range from the selected notes, and a held press
 * freezes that range.
 */
#include "view/piano/params/right_widget.h"

#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <glog/logging.h>

#include <algorithm>
#include <limits>

#include "resources/img/image_resources.h"
#include "util/singleton.h"
#include "view/common/icon_cursor.h"
#include "view/common/menu_edit_obj.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/qv_graphics_widget.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/piano/params/column_lines.h"
#include "view/piano/params/curve_types.h"
#include "view/piano/params/params_widget.h"
#include "view/piano/piano_state.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// Paint buffers mark a column without value with -1; values are 0 or more.
constexpr float kEmpty = -1.0f;
// Lies between kEmpty and 0, the smallest real y, so a threshold test still counts a curve
// touching the top edge as a value.
constexpr float kHoldsValueAbove = -0.5f;
const QColor kGuide("#E6FF47");
const QColor kReference(192, 192, 192);
const QColor kUserPair("#FF3A3A");
const QColor kLabel("#808080");
constexpr int kPreviewAlpha = 26;
constexpr int kBandRows = 64;

}  // namespace

// Translates the tool numbers remembered by MenuEditObj into the canvas's own. -1 means the canvas
// has no counterpart, which the constructor turns into the pen.
int RightWidget::ToolOfStripTool(int strip_tool) {
    switch (strip_tool) {
    case kPenTool: return kPen;
    case kEraserTool: return kEraser;
    case kFaderTool: return kFader;
    case kRapTool: return kRapTrend;
    default: return -1;
    }
}

RightWidget::RightWidget(ParamsWidget* parent, PianoState* state, ScaledXAxis* axis)
    : QWidget(parent), controller_(state), x_axis_(axis) {
    InitImageResources();
    // With tracking on, Qt delivers move events even when no button is held.
    setMouseTracking(true);
    UpdateToolCursor();
    connect(controller_, &PianoState::SnParamsWidgetChanged, this, qOverload<>(&QWidget::update));
    // The canvas shows what lies under the roll: it follows the roll's zoom and scroll.
    connect(x_axis_, &ScaledXAxis::ScaleChanged, this, qOverload<>(&QWidget::update));
    // The axis can be without a view, in which case there is no scroll bar to follow.
    if (x_axis_->view() != nullptr) {
        connect(x_axis_->view()->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    }
    // A canvas with no remembered parameter tool starts with the pen.
    const int tool = ToolOfStripTool(Singleton<MenuEditObj>::Instance()->LastTool(kParamObject));
    tool_type_ = tool < 0 ? kPen : tool;
    setStyleSheet(QStringLiteral("border: 1px solid #5B5D60"));
}

// Choosing a curve leaves rap editing, as paintEvent would otherwise go on showing the rap view.
// No repaint is requested here; ParamsWidget emits SnParamsWidgetChanged after the call.
void RightWidget::set_edit_type(int type) {
    rap_edit_ = false;
    edit_type_ = type;
}

void RightWidget::set_preview_type(int type) {
    rap_preview_ = false;
    preview_type_ = type;
}

// The cursor is picked from the tool MenuEditObj remembers, not from the argument, so it matches
// the type only if the new tool was remembered before this call.
void RightWidget::set_tool_type(int type) {
    tool_type_ = type;
    UpdateToolCursor();
}

void RightWidget::set_rap_edit_type(bool on) { rap_edit_ = on; }

void RightWidget::set_rap_preview_type(bool on) {
    LOG(INFO) << "quorvel::RightWidget::set_rap_preview_type";
    rap_preview_ = on;
}

void RightWidget::UpdateToolCursor() {
    QString icon;
    switch (Singleton<MenuEditObj>::Instance()->LastTool(kParamObject)) {
    case kPenTool: icon = QStringLiteral(":/cursor/cursor_pen"); break;
    case kEraserTool: icon = QStringLiteral(":/cursor/cursor_eraser"); break;
    case kFaderTool:
    case kRapTool: icon = QStringLiteral(":/cursor/cursor_move_vertical"); break;
    // A tool without an icon keeps the present cursor, and the repaint below is skipped too.
    default: return;
    }
    setCursor(IconCursor(icon, devicePixelRatioF()));
    update();
}

int RightWidget::T(int x) const { return x_axis_->ViewXToTick(x); }

int RightWidget::X(int tick) const { return x_axis_->TickToViewX(tick); }

// An open gate also guarantees a non-null pattern. PaintCurves and PaintRap dereference theirs on
// that ground, so the check has to come before them.
bool RightWidget::WorkGateOpen() const {
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    return pattern != nullptr &&
           (!pattern->geometry_changed() || !Singleton<AudioControl>::Instance()->IsEditingBlocked());
}

// The value span that fills the canvas height. Rhythm rap centres 20 units on the note's own base,
// so a base of 62 gives 52 to 72; other patterns share a fixed span. The width is never 0, so
// PaintRap can divide by it.
RightWidget::RapRange RightWidget::RapRangeOf(const SingPattern& pattern, const Note& note) const {
    if (pattern.rap_type() == SingPattern::kRapRhythm) {
        return {note.rap_base_pitch() - 10.0, note.rap_base_pitch() + 10.0};
    }
    return {50.0, 70.0};
}

// Volume is drawn at half scale: on a 150 px canvas 1 lies at 75 and 2 at 0, and an out-of-range
// volume goes to the middle. Other curves use the full height, so 0.2 lies at 120. A y outside the
// canvas becomes kEmpty, so an unset -1 in such a curve, which would give 300, is not drawn.
float RightWidget::CurveY(int type, float value) const {
    const double h = height();
    double y = 0;
    if (type == curve_types::kVolume) {
        y = curve_types::InRange(type, value) ? (1 - value * 0.5) * h : h * 0.5;
    } else {
        y = (1 - value) * h;
    }
    return y >= 0 && y <= h ? static_cast<float>(y) : kEmpty;
}

void RightWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect area = rect();
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    if (edit_type_ != curve_types::kVolume || rap_edit_) {
        QColor centre("#E9E9E9");
        centre.setAlphaF(0.4f);
        painter.setPen(QPen(centre, 1));
        painter.drawLine(area.left(), area.center().y(), area.right(), area.center().y());
    }
    // The rap view returns before the gate below, so PaintRap makes that check itself.
    if (rap_edit_) {
        PaintRap(painter, pattern);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen dashed(kGuide, 1);
    dashed.setDashPattern({4, 4});
    painter.setPen(dashed);
    painter.setOpacity(0.4);
    // The guides sit 15 percent in from each edge: at a height of 150 they are at 22.5 and 127.5.
    const double d = height() / 100.0 * 15;
    painter.drawLine(QPointF(area.left(), d), QPointF(area.right(), d));
    painter.drawLine(QPointF(area.left(), height() - d), QPointF(area.right(), height() - d));
    painter.restore();
    // With the gate closed the guides stay visible and only the curves are left out.
    if (!WorkGateOpen()) {
        return;
    }
    PaintCurves(painter, pattern);
}

void RightWidget::PaintCurves(QPainter& painter, const std::shared_ptr<SingPattern>& pattern) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::white, 1));
    // One more than the width. Since x0 is at least 0 and x1 at most width(), x1 - x0 always stays
    // below n and x - x0 is a valid index in the buffers.
    const int n = width() + 1;
    const int real = pattern->real_pos();
    const int x0 = std::max(0, X(pattern->PlayStartTick()));
    const int x1 = std::min(width(), X(pattern->PlayEndTick()));
    if (n <= 0 || x1 <= x0) {
        return;
    }
    const std::shared_ptr<SingTrack> track = controller_->CurrentTrack();
    painter.save();
    painter.setPen(QPen(QColor::fromString(track ? track->color() : QString()), 1));
    painter.setBrush(Qt::NoBrush);
    painter.setOpacity(0.5);
    // Whole-pixel vertical lines need no antialiasing. They are drawn in stretches
    // of kBandRows: a fill of many rows at once sends the raster engine through
    // its thread pool, which costs more than it saves on a 1-px line.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QList<QLineF> starts;
    for (const std::shared_ptr<Note>& note : pattern->notes()) {
        // Note positions are relative to the pattern, so real_pos() is added before the axis
        // converts them.
        const int x = X(note->start() + real);
        if (x >= x0 && x <= x1) {
            for (int y = 0; y < height(); y += kBandRows) {
                // At a height of 150 a line is split into rows 0 to 63, 64 to 127 and 128 to 150.
                starts.append(QLineF(x, y, x, std::min(y + kBandRows - 1, height())));
            }
        }
    }
    painter.drawLines(starts);
    painter.restore();

    // Drawn ahead of the curves so that the shading stays beneath them. It runs even when the edit
    // type has no curve to show here.
    PaintPreviewArea(painter, *pattern, x0, x1, n);
    if (!curve_types::IsCurve(edit_type_) || edit_type_ == curve_types::kPitch) {
        return;
    }
    // Has to run before TakeSelectionRange and the hover marker, as both read marker heights from
    // edit_buffer_.
    FillReferenceAndEdit(*pattern, x0, x1, n);
    painter.save();
    painter.setPen(QPen(kReference, 1));
    column_lines::Draw(painter, reference_buffer_, x0, n, kHoldsValueAbove);
    painter.restore();

    QList<QPoint> markers;
    TakeSelectionRange(*pattern, x0, n, markers);
    // With no selected range, the fader marks the note under the pointer instead, at the column
    // where that note starts. A column without a value gets no marker.
    if (tool_type_ == kFader && !selection_range_valid_) {
        const std::shared_ptr<Note> note = pattern->NoteAt(T(last_pos_.x()) - real);
        if (note != nullptr) {
            const int x = X(real + note->start());
            const int index = x - x0;
            if (index >= 0 && index < n && edit_buffer_[index] >= 0) {
                markers.append(QPoint(x, static_cast<int>(edit_buffer_[index])));
            }
        }
    }
    PaintEditedCurve(painter, x0, n);
    if (tool_type_ == kFader) {
        painter.save();
        painter.setPen(kGuide);
        // The circles are filled with the guide colour while the button is down and with black
        // otherwise.
        painter.setBrush(pressed_ ? kGuide : QColor(0, 0, 0, 255));
        for (const QPoint& marker : markers) {
            painter.drawEllipse(QRect(marker.x() - 4, marker.y() - 4, 8, 8));
        }
        painter.restore();
    }
}

void RightWidget::PaintPreviewArea(QPainter& painter, const SingPattern& pattern, int x0, int x1, int n) {
    const int p = preview_type_;
    preview_buffer_.fill(kEmpty, n);
    if (!curve_types::IsCurve(p)) {
        return;
    }
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    const QList<float>* curve = pattern.GetCurve(p);
    const int last = static_cast<int>(curve->size()) - 1;
    const double h = height();
    for (int x = x0; x < x1; ++x) {
        const int t = std::max(0, T(x) - pattern.real_pos());
        const float v = work != nullptr ? work->CachedCurveValue(pattern.id, p, t) : -1.0f;
        if (v >= 0) {
            const double y = (1 - v) * h;
            if (y >= 0 && y <= h) {
                preview_buffer_[x - x0] = static_cast<float>(y);
            }
        }
        // The stored curve is applied after the cached value and replaces it wherever it yields a
        // y on the canvas; an unset entry lets the cached one show. Ticks past the end repeat the
        // last entry, and an empty curve is skipped.
        if (last >= 0) {
            const float y = CurveY(p, curve->at(std::clamp(t, 0, last)));
            if (y >= 0) {
                preview_buffer_[x - x0] = y;
            }
        }
    }
    column_lines::Smooth(preview_buffer_, x1 - x0, 0.0f);

    // Every column with a value is shaded from its value down to the bottom,
    // as stepped polygons in bands of rows: a fill of many spans at once sends
    // the raster engine through its thread pool, which costs more than it saves.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, kPreviewAlpha));
    const int rows = height();
    QPolygonF run;
    // Each band draws only its own slice of the shading. At a height of 150, a column whose value
    // is at y = 100 adds nothing to rows 0 to 64, is filled from 100 in the second band and from
    // 128 in the third.
    for (int band = 0; band < rows; band += kBandRows) {
        const int band_end = std::min(band + kBandRows, rows);
        // Closes the current run with two corners on the band's lower edge, then empties it, so
        // columns on either side of a gap never share a polygon.
        const auto flush = [&] {
            if (!run.isEmpty()) {
                run.append(QPointF(run.last().x(), band_end));
                run.append(QPointF(run.first().x(), band_end));
                painter.drawPolygon(run);
                run.clear();
            }
        };
        for (int i = 0; i < x1 - x0; ++i) {
            const float top = preview_buffer_[i];
            if (top < 0 || static_cast<int>(top) >= band_end) {
                flush();
                continue;
            }
            const double row = std::max(band, static_cast<int>(top));
            // Two points at the same height for each column produce steps one pixel wide, with no
            // slopes between neighbours.
            run.append(QPointF(x0 + i, row));
            run.append(QPointF(x0 + i + 1, row));
        }
        flush();
    }
    painter.restore();
}

void RightWidget::FillReferenceAndEdit(const SingPattern& pattern, int x0, int x1, int n) {
    const int e = edit_type_;
    const double h = height();
    // Volume starts from the middle line, which is where CurveY puts a volume of 1, so columns
    // without a cached value still show a reference. Other curves start empty.
    reference_buffer_.fill(e == curve_types::kVolume ? static_cast<float>(h * 0.5) : kEmpty, n);
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    for (int x = x0; x < x1 && work != nullptr; ++x) {
        const float v = work->CachedCurveValue(pattern.id, e, std::max(0, T(x) - pattern.real_pos()));
        if (curve_types::InRange(e, v)) {
            reference_buffer_[x - x0] = static_cast<float>((1 - v) * h);
        }
    }
    // Copied before the reference is smoothed, so the edit line is smoothed just once, after the
    // stored values have been laid over it. Columns without a stored value follow the reference.
    edit_buffer_ = reference_buffer_;
    column_lines::Smooth(reference_buffer_, x1 - x0, 0.0f);
    const QList<float>* curve = pattern.GetCurve(e);
    const int last = static_cast<int>(curve->size()) - 1;
    for (int x = x0; x < x1 && last >= 0; ++x) {
        const float y = CurveY(e, curve->at(std::clamp(T(x) - pattern.real_pos(), 0, last)));
        if (y >= 0) {
            edit_buffer_[x - x0] = y;
        }
    }
    column_lines::Smooth(edit_buffer_, x1 - x0, 0.0f);
}

// Collects a marker for each flagged note and the tick range from the earliest start to the latest
// end. Unflagged notes and gaps in between fall inside that range.
void RightWidget::TakeSelectionRange(const SingPattern& pattern, int x0, int n, QList<QPoint>& markers) {
    const int real = pattern.real_pos();
    // These starting values leave first above last when no note is flagged, which makes the range
    // invalid below.
    int first = std::numeric_limits<int>::max();
    int last = std::numeric_limits<int>::min();
    for (const std::shared_ptr<Note>& note : pattern.notes()) {
        if (!note->flag()) {
            continue;
        }
        first = std::min(first, note->start() + real);
        last = std::max(last, note->start() + note->width() + real);
        const int x = X(note->start() + real);
        const int index = x - x0;
        if (index >= 0 && index < n && edit_buffer_[index] >= 0) {
            markers.append(QPoint(x, static_cast<int>(edit_buffer_[index])));
        }
    }
    // A fader stroke keeps the range of its press, whatever the selection becomes
    // under it (Escape clears it, select-all widens it).
    if (pressed_) {
        return;
    }
    selection_range_valid_ = first < last;
    if (selection_range_valid_) {
        // Converts back to ticks relative to the pattern. With real = 1920, notes at 0 (width 480)
        // and 960 (width 240) give first 1920 and last 3120, hence a range of 0 to 1200.
        fader_start_ = std::max(0, first - real);
        fader_end_ = last - real;
        ResizeFaderValues();
    }
}

// Both ends belong to the range, so 0 to 1200 needs 1201 entries. It is called on paints with a
// valid selection and no press, so the list is reset only when its length changes. Clearing first
// matters: resize fills just the added entries, and old values would survive.
void RightWidget::ResizeFaderValues() {
    const int length = fader_end_ - fader_start_ + 1;
    if (fader_values_.size() != length) {
        fader_values_.clear();
        fader_values_.resize(std::max(0, length), 0.0f);
    }
}

void RightWidget::PaintEditedCurve(QPainter& painter, int x0, int n) {
    painter.save();
    if (pressed_ && tool_type_ == kFader && fader_end_ > fader_start_) {
        const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
        // a and b are buffer columns counted from x0, clamped because the range may reach beyond
        // what is visible.
        const int a = std::clamp(X(pattern->real_pos() + fader_start_) - x0, 0, width());
        const int b = std::clamp(X(pattern->real_pos() + fader_end_) - x0, 0, width());
        // The range being moved in white between the grey rest.
        const QList<float> outside_left = edit_buffer_.mid(0, a + 1);
        const QList<float> inside = edit_buffer_.mid(a, b - a + 1);
        const QList<float> outside_right = edit_buffer_.mid(b);
        painter.setPen(QPen(kReference, 1));
        column_lines::Draw(painter, outside_left, x0, static_cast<int>(outside_left.size()), kHoldsValueAbove);
        column_lines::Draw(painter, outside_right, x0 + b, static_cast<int>(outside_right.size()), kHoldsValueAbove);
        painter.setPen(QPen(Qt::white, 1));
        column_lines::Draw(painter, inside, x0 + a, static_cast<int>(inside.size()), kHoldsValueAbove);
    } else {
        painter.setPen(QPen(kGuide, 1));
        column_lines::Draw(painter, edit_buffer_, x0, n, kHoldsValueAbove);
    }
    painter.restore();
}

void RightWidget::PaintRap(QPainter& painter, const std::shared_ptr<SingPattern>& pattern) {
    if (!WorkGateOpen()) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int real = pattern->real_pos();
    const int x0 = std::max(0, X(pattern->PlayStartTick()));
    const int x1 = std::min(width(), X(pattern->PlayEndTick()));
    if (x1 <= x0) {
        return;
    }
    const double h = height();
    const double mid = h * 0.5;
    QPointF left_label;
    QPointF right_label;
    bool labelled = false;
    for (const std::shared_ptr<Note>& note : pattern->notes()) {
        const int c = X(note->start() + real);
        const int d = X(note->start() + note->width() + real);
        // Only notes lying wholly within the visible play span are drawn.
        if (c < x0 || d > x1) {
            continue;
        }
        // The user's pair counts only when both sides are set. With just one set, the predicted
        // pair is used for both, and a note with neither is skipped.
        const bool user_pair = note->left_pitch > 0 && note->right_pitch > 0;
        float l = -1;
        float r = -1;
        if (user_pair) {
            l = note->left_pitch;
            r = note->right_pitch;
        } else if (note->predicted_left_pitch > 0 && note->predicted_right_pitch > 0) {
            l = note->predicted_left_pitch;
            r = note->predicted_right_pitch;
        }
        if (l <= 0 || r <= 0) {
            continue;
        }
        const RapRange range = RapRangeOf(*pattern, *note);
        // With a span of 50 to 70 and a height of 150, a pitch of 65 lands at 150 * (1 - 15/20) =
        // 37.5.
        const double yl = h * (1 - (l - range.lo) / (range.hi - range.lo));
        const double yr = h * (1 - (r - range.lo) / (range.hi - range.lo));
        if (yl <= 0 || yr <= 0) {
            continue;
        }
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.setOpacity(0.2);
        // The area between the pitch line and the middle is shaded. When both ends are on one side
        // it is a single quadrilateral; otherwise the line crosses the middle and leaves two
        // triangles.
        if ((yl >= mid && yr >= mid) || (yl <= mid && yr <= mid)) {
            const QPointF quad[] = {{double(c), yl}, {double(d), yr}, {double(d), mid}, {double(c), mid}};
            painter.drawPolygon(quad, 4);
        } else {
            // The crossing follows from similar triangles: yl = 50, yr = 100 and mid = 75 give
            // 25/50 = 0.5, so a note from 100 to 140 is crossed at 120. The ends lie on opposite
            // sides here, so the divisor is not 0.
            const double ratio = std::abs(yl - mid) / std::abs(yr - yl);
            const double cx = (d - c) * ratio + c;
            const QPointF first[] = {{double(c), yl}, {cx, mid}, {double(c), mid}};
            const QPointF second[] = {{double(d), yr}, {cx, mid}, {double(d), mid}};
            painter.drawPolygon(first, 3);
            painter.drawPolygon(second, 3);
        }
        painter.restore();
        const QColor colour = user_pair ? kUserPair : QColor("#FFFFFF");
        painter.setPen(QPen(colour, 2));
        painter.drawLine(QPointF(c, yl), QPointF(d, yr));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(c + 5, yl), 5, 5);
        painter.drawEllipse(QPointF(d - 5, yr), 5, 5);
        // Only positions are kept here; the text is drawn after the loop, so that no later note
        // covers it. A match also shows that rap_note_ is set before it is dereferenced below.
        if (pressed_ && note == rap_note_) {
            left_label = QPointF(c - 30, yl);
            right_label = QPointF(d + 5, yr);
            labelled = true;
        }
    }
    if (labelled) {
        painter.setPen(kLabel);
        // Labels show the distance from the note's base, so 64.5 over a base of 60 reads 4.5. A
        // side the user has not set gets no label.
        if (rap_note_->left_pitch > 0) {
            painter.drawText(left_label, QString::number(rap_note_->left_pitch - rap_note_->rap_base_pitch(), 'f', 1));
        }
        if (rap_note_->right_pitch > 0) {
            painter.drawText(right_label,
                             QString::number(rap_note_->right_pitch - rap_note_->rap_base_pitch(), 'f', 1));
        }
    }
    if (pressed_ && tool_type_ == kEraser) {
        painter.setOpacity(0.2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // The minimum and the absolute difference let the stroke run either way: from 200 back to
        // 150 gives a rectangle at 150 that is 50 wide.
        painter.drawRect(std::min(stroke_start_, stroke_end_), 0, std::abs(stroke_end_ - stroke_start_), height());
        painter.setOpacity(1.0);
    }
}

}  // namespace quorvel
