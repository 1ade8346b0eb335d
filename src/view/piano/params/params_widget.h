#pragma once

#include <QWidget>

namespace quorvel {

class BottomBarWidget;
class LeftWidget;
class ParamsToolBar;
class PianoState;
class RightWidget;

// One parameter panel: the axis strip, the curve canvas and the bottom bar. It
// carries its bar's choices to the canvas and the strip, and hands wheel and
// pinch input to the piano roll's time axis, so panels and notes move together.
class ParamsWidget : public QWidget {
    Q_OBJECT
public:
    ParamsWidget(PianoState* controller, ParamsToolBar* tool_bar, QWidget* parent = nullptr);

    LeftWidget* left_widget() const { return left_widget_; }
    RightWidget* canvas() const { return canvas_; }
    BottomBarWidget* bottom_bar() const { return bottom_bar_; }
    ParamsToolBar* tool_bar() const { return tool_bar_; }

public slots:
    void SetToolType(int type);
    void SetEditType(int type);
    void SetPreviewType(int type);
    void SetRapEditType(bool on);
    void SetRapPreviewType(bool on);

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    ParamsToolBar* tool_bar_;
    LeftWidget* left_widget_;
    RightWidget* canvas_;
    BottomBarWidget* bottom_bar_;
    PianoState* controller_;
};

}  // namespace quorvel
