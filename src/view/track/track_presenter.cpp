/*
 * Connects the work centre's and the track hub's signals to the track view, turning each into one
 * call on the view interface. InitSn makes the connections and is to be called once, as a repeat
 * would double every request.
 */
#include "view/track/track_presenter.h"

#include "models/log/log_line.h"
#include "models/service/track_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/track.h"

namespace quorvel {

// The view is not owned; TrackArea holds its presenter in a unique_ptr, so the view outlasts it.
TrackPresenter::TrackPresenter(TrackContract::ViewInterface* view) : view_(view) {}

void TrackPresenter::InitSn() {
    connect(Singleton<UserWorkCenter>::Instance(), &UserWorkCenter::SnOpenWorkSuccessByWorkCenter, this,
            [this](int, const std::shared_ptr<Work>&, bool) {
                QV_DEBUG(LOG_CAT_CREATE) << "open works success sync tracks";
                // The view is rebuilt before StateChanged goes out, so listeners to that signal
                // find the new work's tracks in place.
                view_->SyncAllTrackToScene();
                emit Singleton<AudioControl>::Instance()->StateChanged();
            });
    // An open empties the piano roll before it reads the file; when it fails,
    // the work that stays open is shown there again.
    connect(Singleton<UserWorkCenter>::Instance(), &UserWorkCenter::SnOpenWorkFailByWorkCenter, this,
            [this](const QString&, const QString&) { view_->ShowSelectedPatternInPiano(); });
    TrackModuleService* hub = Singleton<TrackModuleService>::Instance();
    // The rap guide emits this signal too and counts the tracks right afterwards, so the call has
    // to stay direct rather than queued.
    connect(hub, &TrackModuleService::SnCreateNewSingerTrackByMenu, this, [this](bool is_rap, const QString& singer) {
        QV_DEBUG(LOG_CAT_CREATE) << "create new singer track by click menu";
        view_->AddNewSingTrack(is_rap, singer);
    });
    connect(hub, &TrackModuleService::SnCreateNewAudioTrackByMenu, this, [this] {
        QV_DEBUG(LOG_CAT_CREATE) << "create new audio track by click menu";
        view_->AddNewAudioTrack();
    });
    connect(hub, &TrackModuleService::SnSwitchPatternSelectedByPianoUndoCmd, this,
            [this](const std::shared_ptr<SingPattern>& pattern) { view_->SelectPattern(pattern); });
    connect(hub, &TrackModuleService::SnPianoSoloChanged, this,
            [this](const std::shared_ptr<Track>& track) { view_->NotifySoloChanged(track); });
}

}  // namespace quorvel
