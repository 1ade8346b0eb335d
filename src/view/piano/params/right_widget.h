#pragma once

#include <QList>
#include <QPair>
#include <QPoint>
#include <QWidget>

#include <memory>

#include "view/piano/params/stroke_span.h"

namespace quorvel {

class Note;
class ParamsWidget;
class PianoState;
class ScaledXAxis;
class SingPattern;

// The curve canvas of one parameter panel, on the piano roll's time axis: the
// preview curve as a faint area, the reference line of the edited curve in grey,
// the user's values in yellow-green, or in rap mode one pitch-trend segment per
// note. Pen, eraser and fader edit the curve; each stroke is one command.
class RightWidget : public QWidget {
    Q_OBJECT
public:
    enum Tool : int { kPen = 0, kEraser = 1, kFader = 2, kRapTrend = 4 };

    RightWidget(ParamsWidget* parent, PianoState* state, ScaledXAxis* axis);

    void set_edit_type(int type);
    void set_preview_type(int type);
    void set_tool_type(int type);
    void set_rap_edit_type(bool on);
    void set_rap_preview_type(bool on);

    int edit_type() const { return edit_type_; }
    int preview_type() const { return preview_type_; }
    int tool_type() const { return tool_type_; }
    bool rap_edit() const { return rap_edit_; }
    bool rap_preview() const { return rap_preview_; }
    bool is_pressed() const { return pressed_; }
    int fader_start() const { return fader_start_; }
    int fader_end() const { return fader_end_; }
    bool selection_range_valid() const { return selection_range_valid_; }

    // The canvas tool of a tool the strip remembers for parameters, -1 for none.
    static int ToolOfStripTool(int strip_tool);

    // Whether curves may be painted and edited now.
    bool WorkGateOpen() const;

signals:
    void ToolTypeChanged(int type);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The tick range [lo, hi] a rap note's pitches move in, bounds excluded.
    struct RapRange {
        double lo;
        double hi;
    };

    void UpdateToolCursor();
    int T(int x) const;
    int X(int tick) const;
    RapRange RapRangeOf(const SingPattern& pattern, const Note& note) const;

    // Painting, in the order of paintEvent.
    void PaintCurves(QPainter& painter, const std::shared_ptr<SingPattern>& pattern);
    void PaintPreviewArea(QPainter& painter, const SingPattern& pattern, int x0, int x1, int n);
    void FillReferenceAndEdit(const SingPattern& pattern, int x0, int x1, int n);
    void TakeSelectionRange(const SingPattern& pattern, int x0, int n, QList<QPoint>& markers);
    void PaintEditedCurve(QPainter& painter, int x0, int n);
    void PaintRap(QPainter& painter, const std::shared_ptr<SingPattern>& pattern);
    // A buffer's y for a curve value, or -1 where it falls outside the canvas.
    float CurveY(int type, float value) const;

    // Editing.
    void OpenToolStrip(QMouseEvent* event);
    void PressRap(QMouseEvent* event, const SingPattern& pattern);
    void PressCurve(QMouseEvent* event, const std::shared_ptr<SingPattern>& pattern);
    void MoveRap(QMouseEvent* event, const std::shared_ptr<SingPattern>& pattern);
    void MovePenOrEraser(QMouseEvent* event, SingPattern& pattern);
    void MoveFader(QMouseEvent* event, SingPattern& pattern);
    void ReleaseRap(QMouseEvent* event, const SingPattern& pattern);
    void ReleaseCurve(const std::shared_ptr<SingPattern>& pattern);
    void ResizeFaderValues();
    // The tick spans between consecutive selected notes, which the fader leaves.
    static QList<QPair<int, int>> SelectedNoteGaps(const SingPattern& pattern);

    PianoState* controller_;
    ScaledXAxis* x_axis_;
    bool pressed_ = false;
    // The pointer moved while pressed: a press alone changes nothing.
    bool moved_ = false;
    QPoint last_pos_;
    QList<float> preview_buffer_;
    QList<float> edit_buffer_;
    QList<float> reference_buffer_;
    int edit_type_ = 1;
    int preview_type_ = 1;
    bool rap_edit_ = false;
    bool rap_preview_ = false;
    int tool_type_ = kPen;
    bool strip_open_ = false;
    int fader_start_ = 0;
    int fader_end_ = 0;
    bool selection_range_valid_ = false;
    QList<float> fader_values_;
    // Taken at the press, with the range.
    QList<QPair<int, int>> fader_gaps_;
    QList<float> snapshot_;
    int stroke_start_ = 0;
    int stroke_end_ = 0;
    StrokeSpan written_;
    QList<float> new_values_;
    QList<float> old_values_;
    std::shared_ptr<Note> rap_note_;
    bool drag_left_end_ = false;
    bool drag_right_end_ = false;
    // The pair the drag starts from (the note's own, else its default pair) and
    // the note's own pair, -1 where unset, which an undo gives back.
    float rap_left_at_press_ = -1.0f;
    float rap_right_at_press_ = -1.0f;
    float rap_own_left_at_press_ = -1.0f;
    float rap_own_right_at_press_ = -1.0f;
};

}  // namespace quorvel
