#include "view/track/track_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>

#include <optional>

#include "util/singleton.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/qv_track_hor_scroll_bar.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/time_line_widget.h"
#include "view/graphics/track_scale_y_axis.h"
#include "view/graphics/view_mapping.h"
#include "view/track/control_area_height.h"
#include "view/track/control_op.h"
#include "view/track/item/base_pattern_item.h"
#include "view/track/item/device_layer_cache.h"
#include "view/track/track_scene.h"
#include "view/track/track_state.h"

namespace quorvel {

namespace {

bool EditingBlocked() { return Singleton<AudioControl>::Instance()->IsEditingBlocked(); }

}  // namespace

TrackWidget::TrackWidget(TrackState* state, QWidget* parent) : QvGraphicsWidget(parent), state_(state) {
    setObjectName(QStringLiteral("track_widget"));
    setStyleSheet(QStringLiteral("background-color:#25282B;border:none;"));

    auto* hor_bar = new QvTrackHorScrollBar(this);
    set_hor_scrollbar(hor_bar);
    connect(hor_bar, &BaseScrollbar::userAskChangeScaleBegin, this, &TrackWidget::BeginZoomDrag);
    connect(hor_bar, &BaseScrollbar::userAskChangeScale, this, &TrackWidget::ZoomDrag);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TrackWidget::SyncScroll);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TrackWidget::SyncScroll);
    set_ver_scrollbar(new BaseScrollbar(this, Qt::Vertical));

    state_->set_view(this);
    setFocusPolicy(Qt::StrongFocus);
    // Every item leaves the painter as it found it: a state saved and restored
    // around each of hundreds of items a frame is wasted.
    setOptimizationFlag(QGraphicsView::DontSavePainterState);
    y_axis_ = new TrackScaleYAxis(1.0, this);
    state_->set_x_axis(x_axis());
    state_->set_y_axis(y_axis_);

    scene_ = new TrackScene(state_, this);
    setScene(scene_);
    setAcceptDrops(true);

    connect(state_, &TrackState::SnSyncTracksToSingerList, this, [this] { SendResizeEvent(this); });
    connect(state_, &TrackState::SnChangeTrackSingerIndex, state_,
            [state = state_](int, int) { state->SyncAllTrackToScene(false); });
    // A wheel over the header column scrolls the rows.
    connect(y_axis_, &BaseScale::OtherWidgetScrollChanged, this, [this](QWheelEvent* event) { wheelEvent(event); });
    SendResizeEvent(this);
}

TrackWidget::~TrackWidget() {
    // The controller may outlive the view; the scene unbinds itself as it goes.
    if (state_->view() == this) {
        state_->set_view(nullptr);
    }
}

void TrackWidget::SyncScroll() { time_line()->update(); }

void TrackWidget::mousePressEvent(QMouseEvent* event) {
    if (EditingBlocked()) {
        return;
    }
    // Presses on the control lanes never start a rubber band.
    const double y = MapViewYToScene(this, event->position().y());
    setDragMode(y < ControlAreaHeight(false) ? QGraphicsView::NoDrag : QGraphicsView::RubberBandDrag);
    QvGraphicsWidget::mousePressEvent(event);
}

void TrackWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (EditingBlocked()) {
        return;
    }
    QvGraphicsWidget::mouseReleaseEvent(event);
}

bool TrackWidget::IsClickIntoEmptySpace(QMouseEvent* event) const {
    // A drag of a lane entry, or the click that opens its editor or menu, works
    // on the entry: the playhead stays.
    const ControlOp* lanes = scene_ != nullptr ? scene_->control_area_op() : nullptr;
    if (lanes != nullptr && lanes->TakesRelease(mapToScene(event->position().toPoint()), event->button())) {
        return false;
    }
    return QvGraphicsWidget::IsClickIntoEmptySpace(event);
}

void TrackWidget::mouseMoveEvent(QMouseEvent* event) {
    if (EditingBlocked()) {
        return;
    }
    BaseGraphicsWidget::mouseMoveEvent(event);
}

void TrackWidget::paintEvent(QPaintEvent* event) {
    BasePatternItem::ExpectPaint(mapToScene(event->region().boundingRect()).boundingRect());
    // Over the cached background, which is opaque where its brush is, the
    // pictures of the items may be copied composed over it.
    std::optional<DeviceLayerCache::ViewPaint> over_background;
    if (cacheMode().testFlag(CacheBackground) && backgroundBrush().style() == Qt::NoBrush &&
        viewport()->palette().brush(viewport()->backgroundRole()).isOpaque()) {
        over_background.emplace(viewport(), event->region());
    }
    QvGraphicsWidget::paintEvent(event);
    BasePatternItem::ExpectPaint(QRectF());
}

void TrackWidget::drawBackground(QPainter* painter, const QRectF& rect) {
    DeviceLayerCache::BackgroundDrawn();
    QvGraphicsWidget::drawBackground(painter, rect);
}

void TrackWidget::drawForeground(QPainter* painter, const QRectF& rect) {
    DeviceLayerCache::ItemsDrawn();
    QvGraphicsWidget::drawForeground(painter, rect);
}

void TrackWidget::focusInEvent(QFocusEvent* event) {
    QvGraphicsWidget::focusInEvent(event);
    Singleton<QvClipBoard>::Instance()->set_focus_type(kClipPatterns);
}

void TrackWidget::focusOutEvent(QFocusEvent* event) {
    QvGraphicsWidget::focusOutEvent(event);
    // A menu popped up over the patterns acts on them: the focus comes back after it.
    if (event->reason() != Qt::PopupFocusReason) {
        Singleton<QvClipBoard>::Instance()->set_focus_type(kClipNone);
    }
}

void TrackWidget::BeginZoomDrag(int anchor) {
    zoom_start_factor_ = x_axis()->scale_factor();
    zoom_anchor_x_ = anchor != 0 ? viewport()->rect().right() : 0;
    zoom_anchor_tick_ =
        static_cast<int>(MapViewXToScene(this, zoom_anchor_x_) / ScaledXAxis::kBase / zoom_start_factor_);
}

void TrackWidget::ZoomDrag(double ratio) {
    if (ratio <= 0.0) {
        return;
    }
    x_axis()->set_scale_factor(zoom_start_factor_ / ratio);
    // The anchor tick stays under the anchor's x.
    const double drift = MapViewXToScene(this, zoom_anchor_x_) - zoom_anchor_tick_ * x_axis()->UnitPixels();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - static_cast<int>(drift));
}

}  // namespace quorvel
