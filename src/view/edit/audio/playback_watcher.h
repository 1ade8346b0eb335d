#pragma once

#include <QObject>

#include "models/rendering/work_rendering_response_event.h"

namespace quorvel {

class AudioControl;

// Playback waits for rendering: while the user has pressed play, this starts the
// engine's transport when the singing under the playhead is rendered and pauses it
// when it is not, re-checking at every playhead move and every rendering answer.
// The transport tool bar owns one; it shows the rendering state from
// AudioControl::SetRenderStatus.
class PlaybackWatcher : public QObject {
    Q_OBJECT
public:
    explicit PlaybackWatcher(AudioControl* control, QObject* parent = nullptr);

    // Start or pause as the playhead's singing is ready or not.
    void Follow();
    // After a request has been handled: start when ready, else only show that
    // rendering goes on.
    void FollowHandlerEnd();

private:
    void OnRenderingResponse(const quorvel::WorkRenderingResponseEvent& event);
    bool Watching() const;

    AudioControl* control_;
};

}  // namespace quorvel
