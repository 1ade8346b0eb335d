/*
 * Shows the notes held by a PianoState and turns pointer, wheel and key input into edits, beside a
 * key strip that must stay level with the rows. Pointer input is recorded, then goes either to the
 * pop-up tool strip or to the base view, which finds scene items by position; the controller
 * therefore places its items before such a lookup. Heights convert to pitch as 128 - scene y /
 * UnitPixels. Scroll bar changes run RefreshTimeLine, which moves the strip along, and a new tool
 * choice returns through the controller's signal to PianoToolChanged.
 */
#include "view/piano/piano_widget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>

#include "util/singleton.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/common/icon_cursor.h"
#include "view/common/menu_edit_obj.h"
#include "view/common/qv_tool_tiper.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scale_scrollbar.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/time_scale_widget.h"
#include "view/graphics/view_mapping.h"
#include "view/piano/piano_left_widget.h"
#include "view/piano/piano_scene.h"
#include "view/piano/piano_state.h"
#include "view/piano/roll/piano_roll_widget.h"

namespace quorvel {
namespace {

constexpr double kRollWheelNotch = 120.0;
// Share of the current scale that one notch adds or removes: an angle of 120 multiplies it by 1.2,
// an angle of -120 by 0.8.
constexpr double kRowZoomPerNotch = 0.2;

}  // namespace

PianoWidget::PianoWidget(PianoState* controller, QWidget* parent) : QvGraphicsWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("piano_widget"));
    setStyleSheet(QStringLiteral("background-color:#101216;border:none;"));
    controller_->SetView(this);
    setFocusPolicy(Qt::StrongFocus);

    set_hor_scrollbar(new ScaleScrollbar(controller_, this, Qt::Horizontal));
    set_ver_scrollbar(new ScaleScrollbar(controller_, this, Qt::Vertical));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &PianoWidget::RefreshTimeLine);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PianoWidget::RefreshTimeLine);
    // Without tracking, Qt reports moves only while a button is down, and the hovered key would
    // not follow a free pointer.
    setMouseTracking(true);

    y_axis_ = new PianoScaleYAxis(1.0, this);
    connect(y_axis_, &PianoScaleYAxis::OtherWidgetScrollChanged, this, [this](QWheelEvent* event) { wheelEvent(event); });
    connect(y_axis_, &PianoScaleYAxis::OtherWidgetScaleYChanged, this, &PianoWidget::ZoomYByWheel);
    controller_->SetXAxis(x_axis());
    controller_->SetYAxis(y_axis_);

    // Built after both axes are handed over, because the scene receives the same controller.
    setScene(new PianoScene(controller_, this));

    roll_ = new PianoRollWidget(controller_, this);
    const QMargins margins = viewportMargins();
    // The left margin keeps the viewport clear of the key strip; the other three margins stay as
    // they were.
    setViewportMargins(roll_->sizeHint().width(), margins.top(), margins.right(), margins.bottom());

    left_widget_ = new PianoLeftWidget(this, controller_);
    new QvToolTiper(left_widget_->quantize_btn(), QCoreApplication::translate("quorvel::PianoLeftWidget", "量化"),
                    QString());
    left_widget_->setGeometry(0, 0, roll_->sizeHint().width(), time_scale()->height());
    // The strip slides upwards as the view scrolls, so the corner widget has to lie above it to
    // stay visible.
    left_widget_->raise();

    connect(controller_, &PianoState::SnPianoToolChanged, this, &PianoWidget::PianoToolChanged);
    // Comes last because resizeEvent lays out the strip through roll_; until that is set,
    // LayoutKeyStrip returns without doing anything.
    SendResizeEvent(this);
}

PianoScene* PianoWidget::piano_scene() const { return static_cast<PianoScene*>(scene()); }

bool PianoWidget::event(QEvent* event) {
    // Escape during a note drag calls the drag off; the window's deselect waits.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        controller_->IsDraggingNotes()) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of firing a shortcut. The drag is cancelled there, in keyPressEvent, not here.
        event->accept();
        return true;
    }
    return QvGraphicsWidget::event(event);
}

void PianoWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && controller_->IsDraggingNotes()) {
        controller_->CancelNoteDrag();
        event->accept();
        return;
    }
    QvGraphicsWidget::keyPressEvent(event);
}

void PianoWidget::mousePressEvent(QMouseEvent* event) {
    if (Transport()->IsEditingBlocked()) {
        return;
    }
    // A press may drag, select or ask about notes anywhere.
    controller_->PlaceWaitingItems();
    pointer_pos_ = event->position();
    pointer_seen_ = true;
    // Kept until the release, where paste-here needs the x of the press; by then the pointer has
    // moved onto the tool strip.
    press_pos_ = event->position();
    // Only a right press on empty ground opens the strip; over an item it goes on to the base view
    // like other presses.
    if (event->button() == Qt::RightButton && itemAt(event->position().toPoint()) == nullptr) {
        ToolStrip()->ShowAt(controller_->is_pitch_mode() ? kPitchObject : kNoteObject, event->globalPosition());
        return;
    }
    QvGraphicsWidget::mousePressEvent(event);
}

void PianoWidget::mouseMoveEvent(QMouseEvent* event) {
    pointer_pos_ = event->position();
    pointer_seen_ = true;
    controller_->SetHoverY(event->position().y());
    UpdateKeyHover();
    // The hovered key is already updated, so it follows the pointer even while editing is blocked.
    // A move that the strip takes does not reach the scene.
    if (Transport()->IsEditingBlocked() || ToolStrip()->UpdateHover(event->globalPosition())) {
        return;
    }
    // The hover asks about the items under the pointer.
    controller_->PlaceItemsInView();
    controller_->PlaceItemsAround(mapToScene(event->position().toPoint()));
    QvGraphicsWidget::mouseMoveEvent(event);
}

void PianoWidget::mouseReleaseEvent(QMouseEvent* event) {
    pointer_pos_ = event->position();
    pointer_seen_ = true;
    if (Transport()->IsEditingBlocked()) {
        return;
    }
    MenuEditObj* strip = ToolStrip();
    // The choice is tested first, so a tool other than copy is not finished here but by the second
    // FinishChoice call below.
    if (strip->CurrentChoice() == kCopyTool && strip->FinishChoice(nullptr)) {
        // Paste-here: the playhead goes where the right button went down; the
        // clipboard pastes there.
        Transport()->SetPlayPosition(x_axis()->ViewXToSeconds(press_pos_.x()), false);
        if (ClipBoard()->CanPaste()) {
            ClipBoard()->Paste();
        }
        return;
    }
    if (strip->FinishChoice(nullptr)) {
        // The constructor connected this signal to PianoToolChanged, which then sets the drag mode
        // and cursor for the new tool.
        emit controller_->SnPianoToolChanged();
        return;
    }
    QvGraphicsWidget::mouseReleaseEvent(event);
}

void PianoWidget::focusInEvent(QFocusEvent* event) {
    QvGraphicsWidget::focusInEvent(event);
    ClipBoard()->set_focus_type(kClipNotes);
}

void PianoWidget::focusOutEvent(QFocusEvent* event) {
    QvGraphicsWidget::focusOutEvent(event);
    // A context menu and the lyric editor inside the view keep the roll in charge.
    const QWidget* next = QApplication::focusWidget();
    // The next widget is null when nothing in the application has focus, which counts as leaving
    // the roll.
    if (event->reason() == Qt::PopupFocusReason || (next != nullptr && isAncestorOf(next))) {
        return;
    }
    ClipBoard()->set_focus_type(kClipNone);
}

void PianoWidget::leaveEvent(QEvent* event) {
    QvGraphicsWidget::leaveEvent(event);
    // Forgotten too: every later layout recomputes the hover key from it.
    controller_->SetHoverY(-1.0);
    roll_->SetHoverKey(-1);
    roll_->update();
}

void PianoWidget::resizeEvent(QResizeEvent* event) {
    QvGraphicsWidget::resizeEvent(event);
    LayoutKeyStrip();
}

// Places the strip so that its rows match the scrolled scene. With a time scale 40 pixels high and
// the bar at 300, its top goes to -260. The hovered key is then worked out again, since another
// row may have come under a resting pointer.
void PianoWidget::LayoutKeyStrip() {
    if (roll_ == nullptr) {
        return;
    }
    roll_->resize(roll_->sizeHint());
    roll_->move(0, time_scale()->height() - verticalScrollBar()->value());
    UpdateKeyHover();
}

void PianoWidget::UpdateKeyHover() {
    if (roll_ == nullptr) {
        return;
    }
    // The cast drops the fraction within a row. With rows of 20 pixels, scene y 1350 gives 128 -
    // 67.5 = 60.5, hence key 60, whose row spans 1340 to 1360.
    const double hover_y = controller_->HoverY();
    // No key is hovered until the pointer comes over the roll, nor after it leaves.
    roll_->SetHoverKey(hover_y < 0 ? -1
                                   : static_cast<int>(128 - MapViewYToScene(this, hover_y) / y_axis_->UnitPixels()));
    roll_->update();
}

void PianoWidget::RefreshTimeLine() {
    QvGraphicsWidget::RefreshTimeLine();
    LayoutKeyStrip();
    controller_->SaveVisibleArea();
    controller_->PlaceEntryLabels();
}

// Zooms the rows around the pointer: the pitch under it is read at the old scale, the scale is
// changed, then the view scrolls until that pitch is back at the same height. Reading the pitch
// after the change would lose the fixed point.
bool PianoWidget::ZoomYByWheel(double angle, QPointF pos) {
    const double old_factor = y_axis_->scale_factor();
    const QPointF rounded(std::round(pos.x()), std::round(pos.y()));
    const double pitch = 128 - MapViewYToScene(this, rounded.y()) / y_axis_->UnitPixels();
    y_axis_->set_scale_factor((angle / kRollWheelNotch * kRowZoomPerNotch + 1.0) * old_factor);
    AlignPitchToY(pitch, std::trunc(pos.y()));
    return true;
}

// Scrolls so that the given pitch lies at view height y. With rows of 20 pixels, pitch 60 belongs
// at scene y 1360; if y now shows 1200, the drift is -160 and the bar moves 160 further down.
void PianoWidget::AlignPitchToY(double pitch, double y) {
    // The scene grows with the rows; the bar's range must follow first.
    piano_scene()->SyncSceneRect();
    const double s = MapViewYToScene(this, std::trunc(y));
    const double drift = s - (128 - pitch) * y_axis_->UnitPixels();
    verticalScrollBar()->setValue(static_cast<int>(verticalScrollBar()->value() - drift));
}

void PianoWidget::scrollContentsBy(int dx, int dy) {
    // The items that come near move before the view replays the pointer over
    // what now lies under it; the view maps from the scroll bars only after.
    const QTransform to_scene = transform().inverted();
    // Read from the bars, which already hold the new values. With no transform, bars at (300, 200)
    // and a pointer at (50, 40), the items around (350, 240) are placed. Subtracting the mapped
    // zero point leaves out the transform's own translation.
    const QPointF origin = to_scene.map(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    controller_->PlaceItemsNear(origin.x(), origin.x() + viewport()->width());
    if (pointer_seen_) {
        controller_->PlaceItemsAround(origin + to_scene.map(pointer_pos_) - to_scene.map(QPointF()));
    }
    QvGraphicsWidget::scrollContentsBy(dx, dy);
}

// Brings drag mode and cursor in line with the current tool. In note mode the eraser gets the
// rubber band and its own cursor, while the pen turns the band off, as pitch mode does for its
// tools.
void PianoWidget::PianoToolChanged() {
    controller_->ClearState(true);
    set_is_click_locate(true);
    const int note_tool = ToolStrip()->LastTool(kNoteObject);
    if (controller_->is_pitch_mode() || note_tool == kPenTool) {
        set_is_click_locate(false);
        setDragMode(QGraphicsView::NoDrag);
    } else {
        setDragMode(QGraphicsView::RubberBandDrag);
    }
    const bool pitch_mode = controller_->is_pitch_mode();
    const int tool = pitch_mode ? ToolStrip()->LastTool(kPitchObject) : note_tool;
    const qreal ratio = devicePixelRatioF();
    // Pen and eraser work in both modes. The other cases check the mode, and where it does not
    // fit, the cursor stays as it was.
    switch (tool) {
    case kPenTool:
        viewport()->setCursor(IconCursor(QStringLiteral(":/cursor/cursor_pen"), ratio));
        break;
    case kEraserTool:
        viewport()->setCursor(IconCursor(QStringLiteral(":/cursor/cursor_eraser"), ratio));
        break;
    case kSelectTool:
        if (!pitch_mode) {
            viewport()->setCursor(Qt::ArrowCursor);
        }
        break;
    case kCutTool:
        if (!pitch_mode) {
            viewport()->setCursor(IconCursor(QStringLiteral(":/cursor/cursor_cut"), ratio));
        }
        break;
    case kAnchorTool:
        if (pitch_mode) {
            viewport()->setCursor(Qt::CrossCursor);
        }
        break;
    case kVibratoTool:
    case kFixedBrushTool:
        if (pitch_mode) {
            viewport()->setCursor(Qt::ArrowCursor);
        }
        break;
    default:
        break;
    }
}

}  // namespace quorvel
