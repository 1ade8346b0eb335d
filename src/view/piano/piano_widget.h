#pragma once

#include <QPointF>

#include "view/graphics/qv_graphics_widget.h"

namespace quorvel {

class PianoLeftWidget;
class PianoRollWidget;
class PianoScaleYAxis;
class PianoScene;
class PianoState;

// The piano roll's view: time runs right, pitch 127 is the top row. Adds to the
// timeline view the key axis and its zoom, the key strip with the corner above
// it, the pop-up tool strip on right-click, tool cursors, and remembering the
// visible area of each pattern.
class PianoWidget : public QvGraphicsWidget {
    Q_OBJECT
public:
    static constexpr int kKeyStripWidth = 83;

    PianoWidget(PianoState* controller, QWidget* parent = nullptr);

    PianoScaleYAxis* y_axis() const { return y_axis_; }
    PianoRollWidget* key_strip() const { return roll_; }
    PianoLeftWidget* left_widget() const { return left_widget_; }
    PianoScene* piano_scene() const;

    int BottomMargin() const override { return bottom_margin_; }
    void SetBottomMargin(int margin) { bottom_margin_ = margin; }
    bool IsTrackView() const override { return false; }
    void RefreshTimeLine() override;
    bool ZoomYByWheel(double angle, QPointF pos) override;

    void LayoutKeyStrip();
    void UpdateKeyHover();

public slots:
    void PianoToolChanged();
    void AlignPitchToY(double pitch, double y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PianoScaleYAxis* y_axis_ = nullptr;
    int bottom_margin_ = 0;
    PianoRollWidget* roll_ = nullptr;
    PianoState* controller_;
    PianoLeftWidget* left_widget_ = nullptr;
    QPointF press_pos_;
    // Where the last pointer event was (viewport), which the view replays over
    // what a scroll brings under it.
    QPointF pointer_pos_;
    bool pointer_seen_ = false;
};

}  // namespace quorvel
