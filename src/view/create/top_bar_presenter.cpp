/*
 * Turns signals of AudioControl and ModelProvider into calls on the tool bar's view. InitSn makes
 * the connections with the presenter as context, so deleting the presenter ends them. Finished
 * fragments update the notes of the current work, while a failed rendering pauses playback and
 * shows its message.
 */
#include "view/create/top_bar_presenter.h"

#include <QCoreApplication>

#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_response_event.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/edit/audio/audio_control.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

// Copies the consonant lengths and note values the pipeline cached for the
// event's pattern into its notes; a pattern deleted meanwhile is left alone.
void ApplyCachedValues(const PatternID& id) {
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    if (work == nullptr) {
        return;
    }
    const std::shared_ptr<Pattern> pattern = work->FindPattern(id);
    if (pattern == nullptr || pattern->type() != Pattern::kSing) {
        return;
    }
    // static_pointer_cast checks nothing at run time; the type test above is what makes this cast
    // valid.
    const auto sing = std::static_pointer_cast<SingPattern>(pattern);
    work->ApplyCachedConsonants(sing);
    work->ApplyCachedNoteValues(sing);
}
}  // namespace

// The view is not owned and must outlive the presenter; TopToolBar deletes its presenter in its
// own destructor.
TopBarPresenter::TopBarPresenter(TopBarContract::ViewInterface* view) : view_(view) {}

// Call this once: a second run would connect the lambdas again, and each signal would reach the
// view twice.
void TopBarPresenter::InitSn() {
    AudioControl* control = Singleton<AudioControl>::Instance();
    connect(control, &AudioControl::PosChanged, this, [this] { view_->RefreshTime(); });
    // The order matters for the tool bar: RefreshPlayState enables the tempo editor whenever
    // playback is off, and RefreshTime, through RefreshBpm, then disables it again for a work with
    // several tempos.
    connect(control, &AudioControl::StateChanged, this, [this] {
        view_->RefreshPlayState();
        view_->RefreshTime();
    });
    connect(control, &AudioControl::PlayStateChanged, this, [this] {
        view_->RefreshPlayState();
        view_->RefreshTime();
    });
    connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnRepRenderingByWorkRendering, this,
            &TopBarPresenter::OnRenderingResponse);
    connect(control, &AudioControl::ForcePlay, this, [this] { view_->ForcePlay(); });
    connect(control, &AudioControl::ForcePause, this, [this] { view_->ForcePause(); });
    connect(control, &AudioControl::VSTStatusChanged, this, [this](bool is_play) { view_->ApplyVstStatus(is_play); });
    connect(control, &AudioControl::DecodedAudioInMemory, this, [this] {
        view_->ShowToast(DecodedAudioInMemoryText(), kToastError);
    });
}

QString TopBarPresenter::DecodedAudioInMemoryText() {
    return QCoreApplication::translate("quorvel::TopBarPresenter", "临时文件夹无法写入，导入的音频改存在内存中，占用内存会较多");
}

void TopBarPresenter::OnRenderingResponse(const WorkRenderingResponseEvent& event) {
    switch (event.type) {
    case kFragmentSungResponse:
    case kFragmentParametersResponse:
        ApplyCachedValues(event.pattern);
        break;
    case kFailedResponse:
        // ForcePause acts only during playback, so a failure while nothing plays just shows the
        // toast.
        view_->ForcePause();
        view_->ShowToast(event.message, kToastError);
        break;
    default:
        break;
    }
}

}  // namespace quorvel
