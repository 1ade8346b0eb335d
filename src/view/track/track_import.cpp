#include "view/track/track_import.h"

#include "models/service/track_module_service.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/track/track_state.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/work.h"

namespace quorvel {

void ImportMaterial(TrackState* state, const QString& path, const QString& type, const QString& title, float bpm) {
    if (type == QStringLiteral("flow")) {
        const std::shared_ptr<Work> work = TrackState::CurrentWork();
        if (work != nullptr && work->track_count() >= TrackState::kMaxTrackCount) {
            TrackState::ShowToast(kToastInfo, QObject::tr("超出最大轨道限制"));
            return;
        }
        state->HandleMidiImport(path, nullptr, 0, true, title);
    } else if (type == QStringLiteral("beat")) {
        state->HandleAudioImport(path, nullptr, 0, true, bpm);
    }
}

void ConnectTrackImportHooks(TrackState* state) {
    TrackModuleService* tracks = Singleton<TrackModuleService>::Instance();
    QObject::connect(tracks, &TrackModuleService::SnMaterialImportMidiOrAudio, state,
                     [state](const QString& path, const QString& type, const QString& title, float bpm) {
                         ImportMaterial(state, path, type, title, bpm);
                     });
    QObject::connect(tracks, &TrackModuleService::SnA2MTask, state, &TrackState::HandleA2MMid);
    QObject::connect(tracks, &TrackModuleService::SnWaveSplit, state,
                     [state](const QString& bgm_path) { state->HandleAudioImport(bgm_path, nullptr, 0, false, 120.0f); });
}

}  // namespace quorvel
