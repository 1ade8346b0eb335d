#pragma once

#include <QString>

#include <memory>

#include "view/common/base_presenter_interface.h"
#include "view/common/base_view_interface.h"

namespace quorvel {

class Pattern;
class Track;

// The track view frame and its presenter, which hands it the hub's requests.
namespace TrackContract {

class ViewInterface : public BaseViewInterface {
public:
    // Rebuilds the view for a newly opened work.
    virtual void SyncAllTrackToScene() = 0;
    virtual void AddNewSingTrack(bool is_rap, const QString& singer) = 0;
    virtual void AddNewAudioTrack() = 0;
    // Selects the pattern's item without opening it in the piano roll again.
    virtual void SelectPattern(std::shared_ptr<Pattern> pattern) = 0;
    // The piano roll toggled the track's solo: the head does what a click does.
    virtual void NotifySoloChanged(std::shared_ptr<Track> track) = 0;
    // The piano roll shows the selected pattern again, as a selection does.
    virtual void ShowSelectedPatternInPiano() = 0;
};

class PresenterInterface : public BasePresenterInterface {
public:
    using BasePresenterInterface::BasePresenterInterface;
};

}  // namespace TrackContract
}  // namespace quorvel
