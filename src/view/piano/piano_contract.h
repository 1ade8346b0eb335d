/*
 * Lets a presenter drive the piano editor's frame through abstract calls, without depending on its
 * widget class.
 */
#pragma once

#include <memory>

#include "view/common/base_presenter_interface.h"
#include "view/common/base_view_interface.h"

namespace quorvel {

class SingPattern;
class SingTrack;
class Track;

// The piano editor frame and its presenter, which hands it the hub's requests.
namespace PianoContract {

class ViewInterface : public BaseViewInterface {
public:
    virtual void SetScrollBarBottomMargin(int margin) = 0;
    virtual void SwitchPattern(std::shared_ptr<SingTrack> track, std::shared_ptr<SingPattern> pattern) = 0;
    virtual void UpdatePattern(std::shared_ptr<SingPattern> pattern) = 0;
    virtual void ExpandWorksDurationWhenNeed() = 0;
    // Here pos is in ticks, while pitch is a double and so can lie between two keys.
    virtual void JumpPatternViewPort(int pos, double pitch) = 0;
    virtual void TrackSoloChanged(std::shared_ptr<Track> track) = 0;
};

// Inherits the base constructors, so a concrete presenter can hand its QObject parent straight
// through.
class PresenterInterface : public BasePresenterInterface {
public:
    using BasePresenterInterface::BasePresenterInterface;
};

}  // namespace PianoContract
}  // namespace quorvel
