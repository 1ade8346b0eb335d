#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class PianoState;
class ScaledXAxis;

// The stack of parameter panels over the bottom of the piano roll. It grows by
// 150 px per panel, stays anchored to its parent's bottom edge, and lets the
// user drag a panel's top edge to resize it.
class ParamsArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelHeight = 150;
    static constexpr int kMinPanelHeight = 30;
    static constexpr int kEdgeGrab = 3;

    ParamsArea(PianoState* controller, ScaledXAxis* axis, QWidget* parent);

    // The panel container whose top edge lies within 3 px of y, or null.
    QWidget* PanelAtEdge(int y) const;
    int panel_count() const;
    // The containers from top to bottom.
    QList<QWidget*> Panels() const;

public slots:
    void AddNewParamsPanel();
    void RemoveParamsWidget(QWidget* widget);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int ParentHeight() const;
    int ParentY(QMouseEvent* event) const;
    void Place(int height);

    PianoState* controller_;
    ScaledXAxis* axis_;
    QVBoxLayout* layout_;
    bool is_resizing_ = false;
    int press_y_ = 0;
    int press_area_height_ = 0;
    int press_panel_height_ = 0;
    QWidget* resized_panel_ = nullptr;
};

}  // namespace quorvel
