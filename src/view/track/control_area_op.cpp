/*
 * Routes the track scene's painting and mouse events to the four lane operators and decides which
 * of them take part. Relayout copies the preferences into the open and shown flags and assigns the
 * bands; painting and routing then use those copies, so a changed setting has no effect here until
 * a signal triggers the next Relayout. Mouse events go through Route, which also holds the
 * conditions for editing.
 */
#include "view/track/control_area_op.h"

#include <algorithm>

#include "models/provider/model_provider.h"
#include "models/service/track_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/track/beat_area_op.h"
#include "view/track/control_area_height.h"
#include "view/track/mark_area_op.h"
#include "view/track/tempo_area_op.h"
#include "view/track/tone_area_op.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"

namespace quorvel {

namespace {

bool Setting(const char* key, bool default_value) {
    return Singleton<ModelProvider>::Instance()->GetBoolSetting("preferences", key, default_value);
}

}  // namespace

// The lane operators get the same QObject parent as the router, so they are its siblings and not
// its children.
ControlAreaOp::ControlAreaOp(TrackState* state, QObject* parent)
    : ControlOp(state, parent),
      mark_op_(new MarkAreaOp(state, parent)),
      tempo_op_(new TempoAreaOp(state, parent)),
      beat_op_(new BeatAreaOp(state, parent)),
      tone_op_(new ToneAreaOp(state, parent)) {
    connect(state, &TrackState::SnControlAreaTypeChanged, this, &ControlAreaOp::Relayout);
    // The signal's open flag is dropped and Relayout reads the stored setting, so the setting has
    // to be written before the signal is emitted.
    connect(state, &TrackState::SnOpenControlArea, this, &ControlAreaOp::Relayout);
    connect(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnRefreshControlAreaTrack, this,
            [state] { emit state->SnClickControlAreaButton(); });
    // The lanes paint from the song's lists, which change without the pointer
    // moving: every list command (also its undo and redo) reports a state
    // change, and an opened work brings lists of its own.
    connect(Singleton<AudioControl>::Instance(), &AudioControl::StateChanged, this, &ControlAreaOp::RepaintView);
    connect(Singleton<UserWorkCenter>::Instance(), &UserWorkCenter::SnOpenWorkSuccessByWorkCenter, this,
            &ControlAreaOp::RepaintView);
    // The lanes hover without a button pressed, also over a scene with no item
    // that would switch tracking on.
    if (state->view() != nullptr) {
        state->view()->viewport()->setMouseTracking(true);
    }
    // Until this first call the area counts as closed and the bands are empty.
    Relayout();
}

// Stacks the shown lanes from the top margin down without gaps. With marks and time signature
// shown alone, marks get 2 to 34 and time signature 34 to 66. A hidden lane keeps its old band,
// which does no harm to routing because RoutedLanes leaves it out.
void ControlAreaOp::Relayout() {
    open_ = Setting("preferences_control_area", false);
    mark_shown_ = Setting("preferences_mark_track", true);
    tempo_shown_ = Setting("preferences_tempo_track", true);
    beat_shown_ = Setting("preferences_beat_track", true);
    tone_shown_ = Setting("preferences_tone_track", true);
    int y = kControlLaneTopMargin;
    const std::pair<ControlOp*, bool> stacked[] = {
        {mark_op_, mark_shown_}, {tempo_op_, tempo_shown_}, {beat_op_, beat_shown_}, {tone_op_, tone_shown_}};
    for (const auto& [lane, shown] : stacked) {
        if (shown) {
            lane->set_band(y, y + kControlLaneHeight);
            y += kControlLaneHeight;
        }
    }
}

// The order differs from the stacking order in Relayout. It is also the painting order, so tempo
// is drawn last.
QList<ControlOp*> ControlAreaOp::RoutedLanes() const {
    QList<ControlOp*> lanes;
    if (mark_shown_) {
        lanes << mark_op_;
    }
    if (tone_shown_) {
        lanes << tone_op_;
    }
    if (beat_shown_) {
        lanes << beat_op_;
    }
    if (tempo_shown_) {
        lanes << tempo_op_;
    }
    return lanes;
}

void ControlAreaOp::Paint(QPainter* painter, const QRectF& exposed) {
    // Playback is not tested here, unlike in Route: the lanes stay visible while the song plays.
    if (!open_) {
        return;
    }
    for (ControlOp* lane : RoutedLanes()) {
        lane->Paint(painter, exposed);
    }
}

// Hands one event to each shown lane, not just to the one under the pointer, so a lane has to test
// its own band. This also lets a lane notice that the pointer has left it. The repaint follows
// once, after the last lane, so that it shows the state they all ended in.
template <typename Call>
void ControlAreaOp::Route(Call call) {
    if (!open_ || Singleton<AudioControl>::Instance()->IsPlaying()) {
        return;
    }
    for (ControlOp* lane : RoutedLanes()) {
        call(lane);
    }
    RepaintView();
}

void ControlAreaOp::MousePress(QGraphicsSceneMouseEvent* event) {
    Route([event](ControlOp* lane) { lane->MousePress(event); });
}

void ControlAreaOp::MouseMove(QGraphicsSceneMouseEvent* event) {
    Route([event](ControlOp* lane) { lane->MouseMove(event); });
}

void ControlAreaOp::MouseRelease(QGraphicsSceneMouseEvent* event) {
    Route([event](ControlOp* lane) { lane->MouseRelease(event); });
}

bool ControlAreaOp::TakesRelease(const QPointF& scene_pos, Qt::MouseButton button) const {
    // The same condition as in Route: otherwise a release could be claimed here that MouseRelease
    // then hands to no lane.
    if (!open_ || Singleton<AudioControl>::Instance()->IsPlaying()) {
        return false;
    }
    const QList<ControlOp*> lanes = RoutedLanes();
    // Asks without changing a lane, and answers false when no lane is shown.
    return std::any_of(lanes.cbegin(), lanes.cend(),
                       [&](const ControlOp* lane) { return lane->TakesRelease(scene_pos, button); });
}

void ControlAreaOp::MouseDoubleClick(QGraphicsSceneMouseEvent* event) {
    Route([event](ControlOp* lane) { lane->MouseDoubleClick(event); });
}

}  // namespace quorvel
