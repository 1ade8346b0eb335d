/*
 * Routes a library material by its type to the MIDI or the audio import, both without a target
 * track and at tick 0.
 */
#include "view/track/track_import.h"

#include "view/common/qv_toast.h"
#include "view/track/track_imports.h"
#include "view/track/track_state.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/work.h"

namespace quorvel {

void ImportMaterial(TrackImports* imports, const QString& path, const QString& type, const QString& title,
                    float bpm) {
    if (type == QLatin1String("flow")) {
        const std::shared_ptr<Work> work = TrackState::CurrentWork();
        // Only an open work can be full; without one the import still goes ahead and deals with
        // that itself.
        if (work != nullptr && work->track_count() >= TrackState::kMaxTrackCount) {
            TrackState::ShowToast(kToastError, QObject::tr("超出最大轨道限制"));
            return;
        }
        imports->ImportMidi(path, nullptr, 0, true, title);
    } else if (type == QLatin1String("beat")) {
        imports->ImportAudio(path, nullptr, 0, true, bpm);
    }
}

}  // namespace quorvel
