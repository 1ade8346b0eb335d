#include "view/track/item/base_pattern_item.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QIcon>
#include <QPainter>
#include <QPixmapCache>
#include <QUndoCommand>

#include <cmath>
#include <utility>

#include "util/constants.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/track_scale_y_axis.h"
#include "view/track/item/device_layer_cache.h"
#include "view/track/item/pattern_move_op.h"
#include "view/track/item/pattern_resize_op.h"
#include "view/track/item/title_text.h"
#include "view/track/track_state.h"
#include "view/undo/command/pattern/pattern_changed_cmd.h"
#include "view/undo/command/pattern/pattern_geometry_cmd.h"
#include "view/undo/command/pattern/pattern_mute_cmd.h"
#include "view/undo/command/pattern/pattern_name_cmd.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/pattern_track.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

constexpr int kPatternIconSize = 24;
constexpr double kMinTitlePixels = 6.0;

// Rendered once from its SVG, then shared by every muted item.
QPixmap MuteIcon() {
    static const QString kKey = QStringLiteral("quorvel_pattern_mute_icon");
    QPixmap icon;
    if (!QPixmapCache::find(kKey, &icon)) {
        icon = QIcon(QStringLiteral(":/img/menu/mute")).pixmap(kPatternIconSize, kPatternIconSize);
        QPixmapCache::insert(kKey, icon);
    }
    return icon;
}

// The painter set for a pattern's body: antialiased, unstroked, 0.8 opaque.
void PrepareBody(QPainter* painter, const QColor& fill) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setOpacity(0.8);
    painter->setBrush(fill);
}

// Audible geometry in ticks of an audio pattern, from its times in seconds.
struct AudioTicks {
    int real_pos;
    int play_start;
    int play_end;
};

AudioTicks AudioTicksOf(const AudioPattern& pattern, const Work& work) {
    const double audible = pattern.real_start_time() + pattern.play_offset_time();
    return {work.TimeToTick(pattern.real_start_time()), work.TimeToTick(audible),
            work.TimeToTick(audible + pattern.play_duration_time())};
}

}  // namespace

BasePatternItem::BasePatternItem(TrackState* state, std::shared_ptr<PatternTrack> track,
                                 std::shared_ptr<Pattern> pattern)
    : state_(state),
      track_(std::move(track)),
      pattern_(std::move(pattern)),
      move_op_(std::make_unique<PatternMoveOp>(state)),
      resize_op_(std::make_unique<PatternResizeOp>(state)) {
    setFlags(QGraphicsItem::ItemIsSelectable);
    setAcceptHoverEvents(true);
}

BasePatternItem::~BasePatternItem() { DeviceLayerCache::Forget(this); }

std::shared_ptr<Track> BasePatternItem::track() const { return track_; }

bool BasePatternItem::EditingAllowed() { return !Singleton<AudioControl>::Instance()->IsEditingBlocked(); }

int BasePatternItem::GetRealPos() const {
    if (editing_) {
        return edit_real_pos_;
    }
    // Only an audio pattern's ticks come from the work (its tempo map); a
    // repaint asks this of every item several times.
    const std::shared_ptr<Work> work = pattern_->type() == Pattern::kAudio ? TrackState::CurrentWork() : nullptr;
    if (work != nullptr) {
        return AudioTicksOf(static_cast<const AudioPattern&>(*pattern_), *work).real_pos;
    }
    return pattern_->real_pos();
}

int BasePatternItem::GetPlayPos() const {
    if (editing_) {
        return edit_play_pos_;
    }
    // Only an audio pattern's ticks come from the work (its tempo map); a
    // repaint asks this of every item several times.
    const std::shared_ptr<Work> work = pattern_->type() == Pattern::kAudio ? TrackState::CurrentWork() : nullptr;
    if (work != nullptr) {
        const AudioTicks ticks = AudioTicksOf(static_cast<const AudioPattern&>(*pattern_), *work);
        return ticks.play_start - ticks.real_pos;
    }
    return pattern_->play_pos();
}

int BasePatternItem::GetPlayDur() const {
    if (editing_) {
        return edit_play_dur_;
    }
    // Only an audio pattern's ticks come from the work (its tempo map); a
    // repaint asks this of every item several times.
    const std::shared_ptr<Work> work = pattern_->type() == Pattern::kAudio ? TrackState::CurrentWork() : nullptr;
    if (work != nullptr) {
        const AudioTicks ticks = AudioTicksOf(static_cast<const AudioPattern&>(*pattern_), *work);
        return ticks.play_end - ticks.play_start;
    }
    return pattern_->play_dur();
}

int BasePatternItem::TrackIndex() const { return TrackState::TrackIndexOf(track_); }

double BasePatternItem::PixelsPerTick() const { return state_->x_axis()->UnitPixels(); }

int BasePatternItem::RowHeight() const { return static_cast<int>(state_->y_axis()->UnitPixels()); }

double BasePatternItem::TopOffset() const { return state_->y_axis()->offset_y(); }

void BasePatternItem::RefreshGeometry() {
    prepareGeometryChange();
    setPos(GetPlayStart() * PixelsPerTick(), EditTrackIndex() * RowHeight() + TopOffset());
    update();
}

QRectF BasePatternItem::boundingRect() const {
    const double width = GetPlayDur() * PixelsPerTick();
    if (isSelected()) {
        return QRectF(-1, -1, width + 2, RowHeight() - 2);
    }
    return QRectF(0, 0, width, RowHeight() - 4);
}

QRectF BasePatternItem::BodyRect() const { return QRectF(0, 4, GetPlayDur() * PixelsPerTick(), RowHeight() - 8); }

QRectF BasePatternItem::TitleRect() const { return QRectF(4, 8, GetPlayDur() * PixelsPerTick() - 4, 12); }

bool BasePatternItem::PictureOrder(bool ahead, DeviceLayerCache::Order* order) {
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    const bool muted = pattern_->is_mute() || (work != nullptr && work->IsTrackSilent(track_));
    const QRectF body = BodyRect();
    quint64 content = 0;
    if (!ContentKey(body, muted, &content)) {
        return false;
    }
    const bool refused = editing_ && !CanMoveToTrack();
    // The marks of muted or refused items come from the pixmap cache, which
    // only the GUI thread may use.
    if (ahead && (muted || refused)) {
        return false;
    }
    LayerKey key;
    key.Add(content).Add(muted).Add(isSelected()).Add(refused);
    key.Add(body.width()).Add(body.height());
    key.Add(static_cast<quint64>(qHash(track_ != nullptr ? track_->color() : QString())));
    key.Add(static_cast<quint64>(qHash(pattern_->name())));
    order->owner = this;
    order->content = key.value();
    // Only the body and the outlines of the selection or the refusal around it
    // are drawn: the rows above it stay clear, and copying them costs as much.
    order->area = isSelected() || refused ? body.adjusted(-1, -1, 1, 1) : body;
    // Patterns of one length at one place within a pixel, in one colour, share
    // their body. Over nothing, replacing gives the pixels blending does, and
    // the raster engine blends a translucent antialiased shape several times
    // slower.
    const QColor fill = BodyColour(muted);
    order->start.key = LayerKey().Add(body.x()).Add(body.y()).Add(body.width()).Add(body.height()).Add(
                                      static_cast<quint64>(fill.rgba())).value();
    // The paints hold no more than the item and the flag, which a function
    // keeps without an allocation: most paints only copy the picture.
    order->start.paint = [this, muted](QPainter* target) {
        PrepareBody(target, BodyColour(muted));
        target->setCompositionMode(QPainter::CompositionMode_Source);
        target->drawRoundedRect(BodyRect(), 1, 1, Qt::AbsoluteSize);
    };
    order->paint = [this, muted](QPainter* target, bool started) {
        PaintFace(target, nullptr, nullptr, BodyRect(), muted, started);
    };
    return true;
}

void BasePatternItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    DeviceLayerCache::Order order;
    if (!PictureOrder(false, &order)) {
        const std::shared_ptr<Work> work = TrackState::CurrentWork();
        const bool muted = pattern_->is_mute() || (work != nullptr && work->IsTrackSilent(track_));
        DeviceLayerCache::DrawnDirectly(painter, boundingRect());
        PaintFace(painter, option, widget, BodyRect(), muted, false);
        return;
    }
    // The first item of a paint whose picture is stale (a zoom makes all of
    // them so) draws the stale pictures of every item the paint shows, on
    // several threads; a paint of current pictures only copies them.
    struct Painting {
        BasePatternItem* item;
        QPainter* painter;
        QWidget* viewport;
    } const painting{this, painter, widget};
    std::function<void()> ahead;
    if (AheadArea().isValid()) {
        ahead = [&painting] {
            painting.item->DrawPicturesAhead(painting.painter, painting.viewport,
                                             std::exchange(AheadArea(), QRectF()));
        };
    }
    // Hundreds of patterns fill the view: each is one copy of its picture a
    // frame instead of an antialiased fill, the content and a text.
    DeviceLayerCache::Draw(this, painter, order.area, order.content, order.paint, order.start, ahead);
}

QRectF& BasePatternItem::AheadArea() {
    static QRectF area;
    return area;
}

void BasePatternItem::ExpectPaint(const QRectF& scene_area) { AheadArea() = scene_area; }

void BasePatternItem::DrawPicturesAhead(QPainter* painter, QWidget* viewport, const QRectF& area) {
    auto* view = viewport != nullptr ? qobject_cast<QGraphicsView*>(viewport->parentWidget()) : nullptr;
    if (view == nullptr || scene() == nullptr) {
        return;
    }
    // The painter's device transform is its world transform (the item's scene
    // transform by the view's) followed by the widget's place in its window.
    const QTransform world = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    const QTransform base = painter->deviceTransform();
    painter->setWorldTransform(world);
    if (painter->device() == nullptr || painter->device()->devicePixelRatio() != 1.0) {
        return;
    }
    const QTransform view_transform = view->viewportTransform();
    QVector<DeviceLayerCache::Order> orders;
    const QList<QGraphicsItem*> items = scene()->items(area, Qt::IntersectsItemBoundingRect);
    orders.reserve(items.size());
    for (QGraphicsItem* item : items) {
        auto* pattern_item = dynamic_cast<BasePatternItem*>(item);
        DeviceLayerCache::Order order;
        if (pattern_item == nullptr || !pattern_item->isVisible() || !pattern_item->PictureOrder(true, &order)) {
            continue;
        }
        order.device = pattern_item->sceneTransform() * view_transform * base;
        orders.append(std::move(order));
    }
    DeviceLayerCache::DrawAhead(orders);
}

QColor BasePatternItem::BodyColour(bool muted) const {
    static const QColor kMutedBody(QStringLiteral("#535659"));
    // Every item of a row asks for its colour each paint; the name is parsed
    // again only when it changes (per thread: pictures are drawn on several).
    thread_local QString last_name;
    thread_local QColor last_colour;
    const QString name = track_ != nullptr ? track_->color() : QString();
    if (name != last_name || last_name.isNull()) {
        last_name = name;
        last_colour = QColor(name);
    }
    return muted || !last_colour.isValid() ? kMutedBody : last_colour;
}

void BasePatternItem::PaintFace(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget,
                                const QRectF& body, bool muted, bool body_drawn) {
    static const QColor kTitle(QStringLiteral("#E9E9E9"));
    static const QColor kRefusal(235, 87, 87, 255);
    painter->save();
    PrepareBody(painter, BodyColour(muted));
    if (!body_drawn) {
        painter->drawRoundedRect(body, 1, 1, Qt::AbsoluteSize);
    }
    painter->setPen(QPen(Qt::white, 2));
    painter->setOpacity(1.0);
    if (isSelected()) {
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(body, 1, 1, Qt::AbsoluteSize);
    }
    PaintContent(body, painter, option, widget, muted);
    painter->setPen(kTitle);
    // A name shrunk below legibility by the painter (a zoomed-out render) is left out.
    const QRectF title = painter->worldTransform().mapRect(TitleRect());
    if (title.height() >= kMinTitlePixels && title.width() >= kMinTitlePixels) {
        DrawTitleText(painter, TitleRect(), pattern_->name());
    }
    const bool refused = editing_ && !CanMoveToTrack();
    if (refused || muted) {
        if (refused) {
            painter->setBrush(kRefusal);
            painter->setOpacity(0.5);
            painter->drawRoundedRect(body, 1, 1, Qt::AbsoluteSize);
        }
        painter->setOpacity(0.5);
        const QPixmap icon = MuteIcon();
        painter->drawPixmap(
            QRectF(body.center() - QPointF(kPatternIconSize / 2.0, kPatternIconSize / 2.0), QSizeF(kPatternIconSize, kPatternIconSize)), icon,
            QRectF(icon.rect()));
    }
    painter->restore();
}

int BasePatternItem::DragModeAt(double x) const {
    const double width = GetPlayDur() * PixelsPerTick();
    if (std::abs(x) < kEdgeZone) {
        return kDragLeftEdge;
    }
    if (std::abs(x - width) < kEdgeZone) {
        return kDragRightEdge;
    }
    return kDragMove;
}

void BasePatternItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
    QGraphicsItem::hoverMoveEvent(event);
    setCursor(DragModeAt(event->pos().x()) == kDragMove ? Qt::ArrowCursor : Qt::SizeHorCursor);
}

void BasePatternItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (!EditingAllowed()) {
        return;
    }
    if (event->button() == Qt::RightButton) {
        if (IsLeftDragAlongside(event)) {
            return;
        }
        // A selected item keeps the whole selection for the menu.
        if (!isSelected()) {
            scene()->clearSelection();
            setSelected(true);
        }
        return;
    }
    QGraphicsItem::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A drag whose release never came (the grab lost to a dialog) leaves its
    // items picked up: they are no part of this one.
    for (BasePatternItem* item : state_->DraggedPatternItems()) {
        item->drag_mode_ = kDragNone;
    }
    for (BasePatternItem* item : state_->SelectedPatternItems()) {
        item->drag_mode_ = kDragPressed;
        item->press_real_pos_ = item->pattern_->real_pos();
        item->press_scene_pos_ = event->scenePos();
    }
}

bool BasePatternItem::IsLeftDragAlongside(const QGraphicsSceneMouseEvent* event) const {
    return (event->buttons() & Qt::LeftButton) && drag_mode_ != kDragNone;
}

void BasePatternItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!EditingAllowed()) {
        return;
    }
    QGraphicsItem::mouseMoveEvent(event);
    if (drag_mode_ == kDragPressed && !scene()->selectedItems().isEmpty() &&
        (press_scene_pos_ - event->scenePos()).manhattanLength() > QApplication::startDragDistance()) {
        drag_mode_ = DragModeAt(mapFromScene(press_scene_pos_).x());
    }
    switch (drag_mode_) {
        case kDragMove:
            move_op_->DragTo(event, this);
            break;
        case kDragLeftEdge:
            resize_op_->DragStart(event, this);
            break;
        case kDragRightEdge:
            resize_op_->DragEnd(event, this);
            break;
        default:
            break;
    }
    if (drag_mode_ != kDragNone) {
        scene()->update();
    }
}

void BasePatternItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    if (!EditingAllowed()) {
        return;
    }
    QGraphicsItem::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton && IsLeftDragAlongside(event)) {
        return;  // the left button's drag ends with its own release
    }
    AudioControl* transport = Singleton<AudioControl>::Instance();
    if (event->button() == Qt::LeftButton && !transport->IsPlaying()) {
        transport->LocateToTick(state_->x_axis()->PixelToTick(event->scenePos().x()));
    }
    for (BasePatternItem* item : state_->DraggedPatternItems()) {
        item->drag_mode_ = kDragNone;
    }
    const bool is_right = event->button() == Qt::RightButton;
    // A committed move to another row replaces this item: touch nothing of it after.
    TrackState* state = state_;
    state->CommitPatternEdits(true);
    if (is_right) {
        event->accept();
        state->ShowContextMenu();
    }
}

void BasePatternItem::BeginEdit() {
    if (editing_) {
        return;
    }
    editing_ = true;
    edit_real_pos_ = pattern_->real_pos();
    edit_play_pos_ = std::max(pattern_->play_pos(), 0);
    edit_play_dur_ = pattern_->play_dur();
    edit_real_dur_ = pattern_->real_dur();
    edit_name_ = pattern_->name();
    edit_mute_ = pattern_->is_mute();
    edit_track_index_ = TrackIndex();
}

bool BasePatternItem::CanMoveToTrack() const {
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    if (work == nullptr || track_ == nullptr || edit_track_index_ < 0 || edit_track_index_ >= work->track_count()) {
        return false;
    }
    const std::shared_ptr<Track> target = work->GetTrack(edit_track_index_);
    if (target->type() != track_->type()) {
        return false;
    }
    if (target->type() == Track::kSing) {
        return static_cast<const SingTrack&>(*target).is_rap_track() ==
               static_cast<const SingTrack&>(*track_).is_rap_track();
    }
    return true;
}

void BasePatternItem::CommitEdit(bool with_texts, QUndoCommand* parent) {
    const bool fits = editing_ && CanMoveToTrack();
    if (fits) {
        // The content grows to cover the audible part.
        if (edit_real_dur_ - edit_play_pos_ < edit_play_dur_) {
            edit_real_dur_ = edit_play_pos_ + edit_play_dur_;
        }
        if (edit_real_pos_ != pattern_->real_pos() || edit_play_pos_ != pattern_->play_pos() ||
            edit_play_dur_ != pattern_->play_dur() || edit_real_dur_ != pattern_->real_dur()) {
            if (with_texts) {
                parent->setText(QStringLiteral("分片位置、长度改变"));
            }
            auto* command = new PatternGeometryCmd(state_, pattern_, parent);
            command->SetOldValues(pattern_->real_pos(), pattern_->real_dur(), pattern_->play_pos(),
                                  pattern_->play_dur());
            command->SetNewValues(edit_real_pos_, edit_real_dur_, edit_play_pos_, edit_play_dur_);
        }
        if (edit_track_index_ != TrackIndex()) {
            if (with_texts) {
                parent->setText(QStringLiteral("移动分片到其他轨道"));
            }
            auto* removal = new PatternChangedCmd(state_, track_, pattern_, parent);
            removal->SetIsDelete(true);
            new PatternChangedCmd(state_, TrackState::CurrentWork()->GetTrack(edit_track_index_), pattern_, parent);
        }
        // An empty name reads as an unnamed pattern's: giving it to one changes nothing.
        const QString& shown_name = edit_name_.isEmpty() ? untitled_pattern_name : edit_name_;
        if (shown_name != pattern_->name()) {
            if (with_texts) {
                parent->setText(QStringLiteral("分片名称修改"));
            }
            auto* command = new PatternNameCmd(state_, pattern_, parent);
            command->SetOldValues(pattern_->name());
            command->SetNewValues(edit_name_);
        }
        if (edit_mute_ != pattern_->is_mute()) {
            if (with_texts) {
                parent->setText(QStringLiteral("分片静音操作"));
            }
            auto* command = new PatternMuteCmd(state_, pattern_, parent);
            command->SetOldValues(pattern_->is_mute());
            command->SetNewValues(edit_mute_);
        }
    }
    const bool was_editing = editing_;
    editing_ = false;
    if (was_editing && !fits) {
        RefreshGeometry();
    }
}

}  // namespace quorvel
