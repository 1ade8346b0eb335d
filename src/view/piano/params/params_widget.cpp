/*
 * Connects three widgets to a tool bar and to the roll's x axis. Choices made on the bar arrive as
 * signals, and the slots here write them into the canvas and the left strip. Tool changes that
 * begin on the canvas travel the other way, by calling the bar's own button handlers. The canvas
 * setters for edit and preview types only store a value, so those slots finish by emitting the
 * controller signal that makes canvases repaint.
 */
#include "view/piano/params/params_widget.h"

#include <QHBoxLayout>
#include <QNativeGestureEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "view/graphics/scaled_x_axis.h"
#include "view/piano/params/bottom_bar_widget.h"
#include "view/piano/params/left_widget.h"
#include "view/piano/params/right_widget.h"
#include "view/piano/params/toolbar/params_tool_bar.h"
#include "view/piano/piano_state.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {

ParamsWidget::ParamsWidget(PianoState* controller, ParamsToolBar* tool_bar, QWidget* parent)
    : QWidget(parent), tool_bar_(tool_bar), controller_(controller) {
    setObjectName(QStringLiteral("params_widget"));
    left_widget_ = new LeftWidget(this);
    canvas_ = new RightWidget(this, controller, controller->x_axis());
    bottom_bar_ = new BottomBarWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left_widget_);
    row->addWidget(canvas_);
    layout->addLayout(row);
    layout->addWidget(bottom_bar_);

    connect(tool_bar_, &ParamsToolBar::SignalToolType, this, &ParamsWidget::SetToolType);
    connect(tool_bar_, &ParamsToolBar::SignalEditType, this, &ParamsWidget::SetEditType);
    connect(tool_bar_, &ParamsToolBar::SignalPreviewType, this, &ParamsWidget::SetPreviewType);
    connect(tool_bar_, &ParamsToolBar::SignalRapEditType, this, &ParamsWidget::SetRapEditType);
    connect(tool_bar_, &ParamsToolBar::SignalRapPreviewType, this, &ParamsWidget::SetRapPreviewType);
    // The bar is the connection's context object, so Qt drops the connection when the bar is
    // destroyed and the lambda cannot call a dead bar. Other types, kRapTrend among them, leave
    // the bar as it is.
    connect(canvas_, &RightWidget::ToolTypeChanged, tool_bar_, [this](int type) {
        switch (type) {
        case RightWidget::kPen: tool_bar_->OnPenButtonClicked(); break;
        case RightWidget::kEraser: tool_bar_->OnEraseButtonClicked(); break;
        case RightWidget::kFader: tool_bar_->OnFaderButtonClicked(); break;
        default: break;
        }
    });

    // The bar was built first and told nobody: the canvas starts from the bar's
    // choices, so the two agree before the user picks anything.
    canvas_->set_preview_type(tool_bar_->preview_type());
    // For a rap pattern the canvas opens in rap editing, whatever edit type it holds; a null
    // pattern keeps the ordinary view.
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    if (pattern != nullptr && pattern->rap_type() != SingPattern::kNotRap) {
        left_widget_->SetRapType();
        canvas_->set_rap_edit_type(true);
    }
}

void ParamsWidget::SetToolType(int type) { canvas_->set_tool_type(type); }

// The signal goes last, so its listeners find the new type already stored. It belongs to the
// shared controller, so every canvas built on that controller repaints, not just this one.
void ParamsWidget::SetEditType(int type) {
    left_widget_->SetRapType();
    canvas_->set_rap_edit_type(false);
    left_widget_->SetType(type);
    canvas_->set_edit_type(type);
    emit controller_->SnParamsWidgetChanged();
}

void ParamsWidget::SetPreviewType(int type) {
    canvas_->set_rap_preview_type(false);
    canvas_->set_preview_type(type);
    emit controller_->SnParamsWidgetChanged();
}

void ParamsWidget::SetRapEditType(bool on) {
    left_widget_->SetRapType();
    canvas_->set_rap_edit_type(on);
}

void ParamsWidget::SetRapPreviewType(bool on) { canvas_->set_rap_preview_type(on); }

bool ParamsWidget::event(QEvent* event) {
    // The base class handles the event first, which keeps normal dispatch, wheelEvent included,
    // working; its answer is returned for everything but a zoom gesture.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            emit controller_->x_axis()->OtherWidgetNativeEventChanged(gesture);
            return true;
        }
    }
    return handled;
}

void ParamsWidget::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    // A delta of (120, 0) emits the scroll and then a scale by 0; (30, 120) counts as vertical and
    // emits the scale alone.
    if (angle.x() != 0 && angle.y() == 0) {
        emit controller_->x_axis()->OtherWidgetScrollChanged(event);
    }
    // The roll zooms about a column of its own, which is the canvas's column, not
    // the panel's: the axis strip lies left of the canvas.
    emit controller_->x_axis()->OtherWidgetScaleXChanged(static_cast<double>(angle.y()),
                                                         canvas_->mapFrom(this, event->position()));
}

}  // namespace quorvel
