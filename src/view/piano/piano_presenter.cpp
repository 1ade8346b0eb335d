/*
 * Subscribes to the piano hub and turns each of its signals into the matching call on the view,
 * with the arguments as they came. It holds no state but the view pointer, which it does not own,
 * so the view must outlive the connections.
 */
#include "view/piano/piano_presenter.h"

#include "models/service/piano_module_service.h"
#include "util/singleton.h"

namespace quorvel {

PianoPresenter::PianoPresenter(QObject* parent, PianoContract::ViewInterface* view)
    : PianoContract::PresenterInterface(parent), view_(view) {}

// Call once: each further call would add a second set of connections and repeat every request.
void PianoPresenter::InitSn() {
    PianoModuleService* hub = Singleton<PianoModuleService>::Instance();
    // With this as the context, Qt drops the connection when the presenter is destroyed.
    connect(hub, &PianoModuleService::SetScrollBarBottomMargin, this,
            [this](int margin) { view_->SetScrollBarBottomMargin(margin); });
    connect(hub, &PianoModuleService::SwitchPattern, this,
            [this](std::shared_ptr<SingTrack> track, std::shared_ptr<SingPattern> pattern) {
                // The lambda has its own copies of the pointers, so moving them on leaves the
                // hub's arguments untouched.
                view_->SwitchPattern(std::move(track), std::move(pattern));
            });
    connect(hub, &PianoModuleService::UpdatePattern, this,
            [this](std::shared_ptr<SingPattern> pattern) { view_->UpdatePattern(std::move(pattern)); });
    connect(hub, &PianoModuleService::ExpandWorksDurationWhenNeed, this, [this] { view_->ExpandWorksDurationWhenNeed(); });
    connect(hub, &PianoModuleService::JumpPatternViewPort, this,
            [this](int pos, double pitch) { view_->JumpPatternViewPort(pos, pitch); });
    connect(hub, &PianoModuleService::TrackSoloChanged, this,
            [this](std::shared_ptr<Track> track) { view_->TrackSoloChanged(std::move(track)); });
}

}  // namespace quorvel
