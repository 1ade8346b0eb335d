#pragma once

#include "view/common/base_presenter_interface.h"
#include "view/common/base_view_interface.h"

namespace quorvel {

// The transport tool bar and its presenter: the presenter turns the audio
// facade's and the rendering pipeline's reports into these view calls.
namespace TopBarContract {

class ViewInterface : public BaseViewInterface {
public:
    ~ViewInterface() override = default;

    virtual void RefreshTime() = 0;
    virtual void RefreshPlayState() = 0;
    virtual void RefreshBpm() = 0;
    virtual void RefreshBeat() = 0;
    virtual void RefreshTone() = 0;
    virtual void CheckStartPlay() = 0;
    virtual void CheckCanPlay() = 0;
    virtual void ForcePlay() = 0;
    virtual void ForcePause() = 0;
    virtual void ApplyVstStatus(bool is_play) = 0;
};

class PresenterInterface : public BasePresenterInterface {
public:
    using BasePresenterInterface::BasePresenterInterface;
};

}  // namespace TopBarContract

}  // namespace quorvel
