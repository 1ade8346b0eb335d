#pragma once

#include "models/rendering/work_rendering_response_event.h"
#include "view/create/top_bar_contract.h"

namespace quorvel {

// Keeps the transport tool bar in step with the audio facade and the rendering
// pipeline: position and state refreshes, the plug-in state, per-note values of
// freshly rendered fragments and rendering failures. The playback gate itself is
// the tool bar's PlaybackWatcher, which listens on its own.
class TopBarPresenter : public TopBarContract::PresenterInterface {
    Q_OBJECT
public:
    explicit TopBarPresenter(TopBarContract::ViewInterface* view);

    void InitSn() override;
    // The failure toast shown once decoded audio falls back to memory.
    static QString DecodedAudioInMemoryText();

private:
    void OnRenderingResponse(const quorvel::WorkRenderingResponseEvent& event);

    TopBarContract::ViewInterface* view_;
};

}  // namespace quorvel
