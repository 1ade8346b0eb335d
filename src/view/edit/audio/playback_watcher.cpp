/*
 * Keeps the engine in step with rendering during playback: it pauses where the playhead reaches
 * unrendered song and starts again once that part is done. Position changes and rendering
 * responses both lead to the same comparison of what is rendered with whether the engine runs.
 */
#include "view/edit/audio/playback_watcher.h"

#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_response_event.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"

namespace quorvel {

PlaybackWatcher::PlaybackWatcher(AudioControl* control, QObject* parent) : QObject(parent), control_(control) {
    connect(control_, &AudioControl::PosChanged, this, &PlaybackWatcher::Follow);
    connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnRepRenderingByWorkRendering, this,
            &PlaybackWatcher::OnRenderingResponse);
}

bool PlaybackWatcher::Watching() const {
    // Count-in and recording are left alone, so unrendered song does not pause them.
    return control_->IsPlaying() && !control_->count_in() && !control_->recording();
}

void PlaybackWatcher::OnRenderingResponse(const WorkRenderingResponseEvent& event) {
    if (event.type == kFragmentSungResponse) {
        // The fragment's span is marked done before the playhead is judged.
        const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
        const std::shared_ptr<Pattern> pattern = work != nullptr ? work->FindPattern(event.pattern) : nullptr;
        // The type check makes the static_cast valid; a pattern no longer found is skipped.
        if (pattern != nullptr && pattern->type() == Pattern::kSing) {
            static_cast<SingPattern*>(pattern.get())->FlagFragment(static_cast<quint64>(event.fragment_id));
        }
        Follow();
    } else if (event.type == kHandlerEndResponse) {
        FollowHandlerEnd();
    }
}

// Acts only when the two states disagree, so repeated position changes neither restart the engine
// nor resend the status. Resuming relies on IsPlaying staying true across the Pause below, or
// Watching would end the matter.
void PlaybackWatcher::Follow() {
    if (!Watching()) {
        return;
    }
    const bool rendered = control_->IsPlayPositionRendered();
    const bool engine_playing = control_->IsEnginePlaying();
    if (rendered && !engine_playing) {
        control_->StartBeat();
        emit control_->SetRenderStatus(false);
    } else if (!rendered && engine_playing) {
        control_->Pause();
        emit control_->SetRenderStatus(true);
    }
}

void PlaybackWatcher::FollowHandlerEnd() {
    if (!Watching()) {
        return;
    }
    // Unlike Follow, this reports rendering even when the engine is already paused.
    if (!control_->IsPlayPositionRendered()) {
        emit control_->SetRenderStatus(true);
    } else if (!control_->IsEnginePlaying()) {
        control_->StartBeat();
    }
}

}  // namespace quorvel
