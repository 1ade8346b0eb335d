#include "view/graphics/base_graphics_widget.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "view/graphics/base_scrollbar.h"

namespace quorvel {

namespace {

constexpr int kEdgeTimerMs = 16;
constexpr int kEdgeZone = 10;
constexpr double kOvershootForFullSpeed = 300.0;
constexpr int kBarInset = 4;
constexpr int kShiftWheelDivisor = 16;
// The view's own event that replays the pointer's last move after a scroll.
const QEvent::Type kReplayHover = static_cast<QEvent::Type>(QEvent::registerEventType());

void CopySliderState(const QAbstractSlider* from, QAbstractSlider* to) {
    to->setRange(from->minimum(), from->maximum());
    to->setValue(from->value());
    to->setPageStep(from->pageStep());
    to->setSingleStep(from->singleStep());
}

}  // namespace

BaseGraphicsWidget::BaseGraphicsWidget(QWidget* parent) : QGraphicsView(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setCacheMode(QGraphicsView::CacheBackground);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edge_timer_ = new QTimer(this);
    edge_timer_->setInterval(kEdgeTimerMs);
    connect(edge_timer_, &QTimer::timeout, this, &BaseGraphicsWidget::EdgeScrollStep);
}

int BaseGraphicsWidget::BottomMargin() const { return 0; }

void BaseGraphicsWidget::set_hor_scrollbar(BaseScrollbar* bar) {
    hor_scrollbar_ = bar;
    MirrorNativeBar(horizontalScrollBar(), bar);
}

void BaseGraphicsWidget::set_ver_scrollbar(BaseScrollbar* bar) {
    ver_scrollbar_ = bar;
    MirrorNativeBar(verticalScrollBar(), bar);
}

void BaseGraphicsWidget::MirrorNativeBar(QScrollBar* native, BaseScrollbar* bar) {
    // A scroll moves the cached background along with the viewport's pixels
    // (see scrollContentsBy); dropping it would repaint the whole viewport.
    connect(native, &QScrollBar::valueChanged, this, &BaseGraphicsWidget::CopyNativeBars);
    connect(native, &QScrollBar::rangeChanged, this, &BaseGraphicsWidget::SyncCustomScrollBars);
    connect(bar, &QAbstractSlider::valueChanged, native, &QScrollBar::setValue);
    SyncCustomScrollBars();
}

QAbstractSlider* BaseGraphicsWidget::HorizontalBar() const {
    return hor_scrollbar_ != nullptr ? static_cast<QAbstractSlider*>(hor_scrollbar_) : horizontalScrollBar();
}

QAbstractSlider* BaseGraphicsWidget::VerticalBar() const {
    return ver_scrollbar_ != nullptr ? static_cast<QAbstractSlider*>(ver_scrollbar_) : verticalScrollBar();
}

void BaseGraphicsWidget::SyncCustomScrollBars() {
    resetCachedContent();
    CopyNativeBars();
}

void BaseGraphicsWidget::CopyNativeBars() {
    if (hor_scrollbar_ != nullptr) {
        CopySliderState(horizontalScrollBar(), hor_scrollbar_);
    }
    if (ver_scrollbar_ != nullptr) {
        CopySliderState(verticalScrollBar(), ver_scrollbar_);
    }
    LayoutScrollBars();
}

void BaseGraphicsWidget::LayoutScrollBars() {
    const QMargins margins = viewportMargins();
    const int bottom_margin = BottomMargin();
    const int hor_height = hor_scrollbar_ != nullptr ? hor_scrollbar_->sizeHint().height() : 0;
    const int hor_shown_height = hor_scrollbar_ != nullptr && !hor_scrollbar_->isHidden() ? hor_height : 0;
    if (ver_scrollbar_ != nullptr) {
        const int ver_width = ver_scrollbar_->sizeHint().width();
        ver_scrollbar_->setGeometry(width() - margins.right() - ver_width - kBarInset, margins.top() + kBarInset,
                                    ver_width,
                                    height() - margins.top() - margins.bottom() - hor_shown_height - bottom_margin -
                                        2 * kBarInset);
        ver_scrollbar_->setVisible(sceneRect().height() > ver_scrollbar_->height());
        ver_scrollbar_->update();
    }
    if (hor_scrollbar_ != nullptr) {
        const int ver_shown_width =
            ver_scrollbar_ != nullptr && !ver_scrollbar_->isHidden() ? ver_scrollbar_->sizeHint().width() : 0;
        hor_scrollbar_->setGeometry(margins.left() + kBarInset,
                                    height() - hor_height - margins.bottom() - bottom_margin - kBarInset,
                                    width() - margins.left() - margins.right() - ver_shown_width - 2 * kBarInset,
                                    hor_height);
        hor_scrollbar_->update();
    }
}

void BaseGraphicsWidget::mousePressEvent(QMouseEvent* event) {
    press_scene_pos_ = mapToScene(event->position().toPoint());
    press_pos_ = event->position();
    is_pressed_ = true;
    press_button_ = event->button();
    is_panning_ = event->button() == Qt::MiddleButton;
    press_hor_value_ = HorizontalBar()->value();
    press_ver_value_ = VerticalBar()->value();
    QGraphicsView::mousePressEvent(event);
}

void BaseGraphicsWidget::TrackEdge(const QPointF& pos) {
    const QRect area = viewport()->rect();
    const double x = pos.x();
    const double y = pos.y();
    double overshoot = 0.0;
    if (x < area.left() + kEdgeZone) {
        edge_direction_ = kEdgeLeft;
        overshoot = x < area.left() ? area.left() - x : 0.0;
    } else if (area.right() - x < kEdgeZone) {
        edge_direction_ = kEdgeRight;
        overshoot = x > area.right() ? x - area.right() : 0.0;
    } else if (y < area.top() + kEdgeZone) {
        edge_direction_ = kEdgeUp;
        overshoot = y < area.top() ? area.top() - y : 0.0;
    } else if (area.bottom() - y < kEdgeZone) {
        edge_direction_ = kEdgeDown;
        overshoot = y > area.bottom() ? y - area.bottom() : 0.0;
    } else {
        edge_direction_ = kNoEdge;
    }
    if (edge_direction_ == kNoEdge) {
        if (edge_timer_->isActive()) {
            edge_timer_->stop();
        }
        return;
    }
    if (overshoot > 0.0) {
        edge_speed_ = std::max(overshoot / kOvershootForFullSpeed, min_edge_speed_);
    }
    if (!edge_timer_->isActive()) {
        edge_timer_->start();
    }
}

void BaseGraphicsWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (is_panning_) {
        const QPointF offset = pos - press_pos_;
        const QRectF scene_span =
            viewportTransform().inverted().mapRect(QRectF(0.0, 0.0, std::abs(offset.x()), std::abs(offset.y())));
        const double dx = offset.x() < 0 ? -scene_span.width() : scene_span.width();
        const double dy = offset.y() < 0 ? -scene_span.height() : scene_span.height();
        HorizontalBar()->setValue(static_cast<int>(press_hor_value_ - dx));
        VerticalBar()->setValue(static_cast<int>(press_ver_value_ - dy));
        event->accept();
        return;
    }
    if (is_pressed_ && press_button_ == Qt::LeftButton) {
        const QPointF moved = mapToScene(pos.toPoint()) - press_scene_pos_;
        if (std::abs(moved.x()) + std::abs(moved.y()) > QApplication::startDragDistance()) {
            TrackEdge(pos);
        } else if (edge_timer_->isActive()) {
            // Back at the press point: nowhere near an edge the drag went to.
            edge_direction_ = kNoEdge;
            edge_timer_->stop();
        }
    }
    QGraphicsView::mouseMoveEvent(event);
}

void BaseGraphicsWidget::EdgeScrollStep() {
    const auto step = [this](QAbstractSlider* bar) {
        return static_cast<int>(std::ceil(bar->singleStep() * edge_speed_));
    };
    switch (edge_direction_) {
    case kEdgeLeft:
        HorizontalBar()->setValue(HorizontalBar()->value() - step(HorizontalBar()));
        break;
    case kEdgeRight:
        HorizontalBar()->setValue(HorizontalBar()->value() + step(HorizontalBar()));
        break;
    case kEdgeUp:
        VerticalBar()->setValue(VerticalBar()->value() - step(VerticalBar()));
        break;
    case kEdgeDown:
        VerticalBar()->setValue(VerticalBar()->value() + step(VerticalBar()));
        break;
    default:
        break;
    }
}

void BaseGraphicsWidget::ResetPress() {
    is_panning_ = false;
    is_pressed_ = false;
    press_button_ = Qt::NoButton;
    press_scene_pos_ = QPointF();
    press_pos_ = QPointF();
    press_hor_value_ = 0;
    press_ver_value_ = 0;
    edge_direction_ = kNoEdge;
    edge_timer_->stop();
    edge_speed_ = min_edge_speed_;
}

void BaseGraphicsWidget::mouseReleaseEvent(QMouseEvent* event) {
    ResetPress();
    QGraphicsView::mouseReleaseEvent(event);
}

void BaseGraphicsWidget::ScrollByWheel(QWheelEvent* event) {
    // No item of the timelines takes the wheel: it goes to the scroll bars
    // straight away, not first to every item under the pointer (with the index
    // off, zoomed far out, the scene would ask them all).
    if (!event->modifiers().testFlag(Qt::ShiftModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const QPoint angle = event->angleDelta();
    QWheelEvent sideways(event->position(), event->globalPosition(), event->pixelDelta(),
                         QPoint(angle.y() / kShiftWheelDivisor, angle.x()), event->buttons(), event->modifiers(),
                         event->phase(), event->inverted(), event->source(), event->pointingDevice());
    QAbstractScrollArea::wheelEvent(&sideways);
    event->setAccepted(sideways.isAccepted());
}

void BaseGraphicsWidget::wheelEvent(QWheelEvent* event) { ScrollByWheel(event); }

void BaseGraphicsWidget::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    // The resize set the native bars' range before their page step, and the copy
    // that rangeChanged made took the old page step: copy them again now they are whole.
    CopyNativeBars();
}

void BaseGraphicsWidget::scrollContentsBy(int dx, int dy) {
    // After a scroll the view replays the pointer's last move, so the items now
    // under it hear of it. With no button held that is only hover, which can
    // wait for the frame at the new place: posted behind the paint the scroll
    // asked for, as asking the scene what lies under the pointer visits every
    // item zoomed far out. A drag's replay moves what is dragged with the
    // scroll, in the same frame, as before.
    const bool hover_only = (dx != 0 || dy != 0) && isInteractive() && QGuiApplication::mouseButtons() == Qt::NoButton;
    if (hover_only) {
        setInteractive(false);
    }
    // The view scrolls the viewport's pixels and its cached background and
    // paints only the strip uncovered; that strip of the cache still holds the
    // pixels scrolled off, which the next background drawn clears first.
    if (dx != 0 || dy != 0) {
        background_moved_ = true;
    }
    QGraphicsView::scrollContentsBy(dx, dy);
    if (hover_only) {
        setInteractive(true);
        if (!hover_replay_posted_) {
            hover_replay_posted_ = true;
            // The paint's update request is posted at low priority too, and first.
            QCoreApplication::postEvent(this, new QEvent(kReplayHover), Qt::LowEventPriority);
        }
    }
}

void BaseGraphicsWidget::drawBackground(QPainter* painter, const QRectF& rect) {
    // The scenes' backgrounds draw over what is beneath them (rows at half
    // opacity), as over the freshly filled cache; only a paint into the cache
    // meets stale pixels, and only within its clip, the strip uncovered.
    if (background_moved_ && painter->device() != viewport() && cacheMode().testFlag(CacheBackground)) {
        background_moved_ = false;
        painter->save();
        painter->resetTransform();
        painter->setOpacity(1.0);
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillRect(viewport()->rect(), viewport()->palette().brush(viewport()->backgroundRole()));
        painter->restore();
    }
    QGraphicsView::drawBackground(painter, rect);
}

bool BaseGraphicsWidget::event(QEvent* event) {
    if (event->type() != kReplayHover) {
        return QGraphicsView::event(event);
    }
    hover_replay_posted_ = false;
    // A scroll by nothing moves no pixel and replays the last move.
    if (isInteractive()) {
        scrollContentsBy(0, 0);
    }
    return true;
}

void SendResizeEvent(QWidget* widget) {
    // A scroll area hears of its resizes through its viewport: a resize event sent
    // to the area itself only places its children and never reaches resizeEvent.
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    QWidget* target = area != nullptr ? area->viewport() : widget;
    QResizeEvent event(target->size(), target->size());
    QApplication::sendEvent(target, &event);
}

}  // namespace quorvel
