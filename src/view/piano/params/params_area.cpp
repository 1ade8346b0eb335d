/*
 * Manages a stack of parameter panels held against the bottom edge of the parent widget. Adding,
 * removing and dragging a panel all end in Place, which sets the total height and moves the area
 * so that its bottom stays put. A resulting resize is passed on as the scroll bar's bottom margin.
 * Dragging works from heights stored at the press, which the moves read and the release resets.
 */
#include "view/piano/params/params_area.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "models/service/piano_module_service.h"
#include "util/singleton.h"
#include "view/piano/params/params_widget.h"
#include "view/piano/params/toolbar/params_tool_bar.h"
#include "view/piano/piano_state.h"

namespace quorvel {

ParamsArea::ParamsArea(PianoState* controller, ScaledXAxis* axis, QWidget* parent)
    : QWidget(parent), controller_(controller), axis_(axis) {
    setObjectName(QStringLiteral("params_area"));
    setMouseTracking(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:#80000000"));
    layout_ = new QVBoxLayout(this);
    layout_->setSpacing(0);
    layout_->setContentsMargins(0, 0, 0, 0);
    setFixedHeight(0);
}

int ParamsArea::ParentHeight() const { return parentWidget() != nullptr ? parentWidget()->height() : height(); }

// The area moves while it is being resized, so a y in its own coordinates would shift under a
// still pointer; the parent's coordinates stay fixed.
int ParamsArea::ParentY(QMouseEvent* event) const {
    return static_cast<int>(mapToParent(event->position()).y());
}

void ParamsArea::Place(int area_height) {
    setFixedHeight(area_height);
    // In a parent 800 high, an area of 200 is placed at y = 600.
    move(0, ParentHeight() - area_height);
}

QList<QWidget*> ParamsArea::Panels() const {
    QList<QWidget*> panels;
    for (int i = 0; i < layout_->count(); ++i) {
        if (QWidget* panel = layout_->itemAt(i)->widget()) {
            panels.append(panel);
        }
    }
    return panels;
}

int ParamsArea::panel_count() const { return static_cast<int>(Panels().size()); }

void ParamsArea::AddNewParamsPanel() {
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("new_params"));
    container->setMouseTracking(true);
    auto* column = new QVBoxLayout(container);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tool_bar = new ParamsToolBar(controller_);
    auto* panel = new ParamsWidget(controller_, tool_bar);
    // The tool bar and the panel were created without a parent; adding them to the layout makes
    // the container their owner.
    column->addWidget(tool_bar);
    column->addWidget(panel);
    // Puts the panel behind the tool bar in stacking order, so the bar stays on top wherever the
    // two overlap.
    panel->lower();
    container->setFixedHeight(kPanelHeight);
    layout_->insertWidget(0, container);
    container->show();
    Place(height() + kPanelHeight);
}

// Expects the container that was put in the layout, not the panel inside it; anything else is
// ignored.
void ParamsArea::RemoveParamsWidget(QWidget* widget) {
    if (widget == nullptr || layout_->indexOf(widget) < 0) {
        return;
    }
    layout_->removeWidget(widget);
    Place(std::max(0, height() - widget->height()));
    // Ends a drag of this panel, since later moves would otherwise use a pointer to a deleted
    // widget.
    if (resized_panel_ == widget) {
        is_resizing_ = false;
        resized_panel_ = nullptr;
    }
    // The close button that asked for this is still inside its handler.
    widget->hide();
    widget->deleteLater();
}

void ParamsArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit Singleton<PianoModuleService>::Instance()->SetScrollBarBottomMargin(height());
}

// Takes y in the area's own coordinates and looks at top edges alone. Both comparisons are strict,
// so an edge exactly kEdgeGrab away does not count.
QWidget* ParamsArea::PanelAtEdge(int y) const {
    for (QWidget* panel : Panels()) {
        const int top = panel->y();
        if (y - kEdgeGrab < top && top < y + kEdgeGrab) {
            return panel;
        }
    }
    return nullptr;
}

void ParamsArea::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    press_y_ = ParentY(event);
    resized_panel_ = PanelAtEdge(static_cast<int>(event->position().y()));
    is_resizing_ = resized_panel_ != nullptr;
    if (is_resizing_) {
        press_area_height_ = height();
        press_panel_height_ = resized_panel_->height();
    }
}

void ParamsArea::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (!is_resizing_) {
        if (PanelAtEdge(static_cast<int>(event->position().y())) != nullptr) {
            setCursor(Qt::SizeVerCursor);
        } else {
            unsetCursor();
        }
        return;
    }
    const int y = ParentY(event);
    const int parent_height = ParentHeight();
    // Measured from the press rather than the last move, so clamping leaves no drift. A panel of
    // 200 in an area of 400, dragged up by 50, gives 250 and 450.
    int panel = press_panel_height_ + (press_y_ - y);
    int area = press_area_height_ + (press_y_ - y);
    // Both limits adjust the area along with the panel, so the difference between them, the share
    // of the other panels, stays as it was at the press.
    if (panel < kMinPanelHeight) {
        panel = kMinPanelHeight;
        area = press_area_height_ - press_panel_height_ + kMinPanelHeight;
    }
    if (panel > parent_height) {
        panel = parent_height;
        area = press_area_height_ + parent_height - press_panel_height_;
    }
    resized_panel_->setFixedHeight(panel);
    Place(area);
}

void ParamsArea::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    is_resizing_ = false;
    press_y_ = 0;
    press_area_height_ = 0;
    press_panel_height_ = 0;
    resized_panel_ = nullptr;
}

}  // namespace quorvel
