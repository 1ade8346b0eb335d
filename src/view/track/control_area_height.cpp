/*
 * Derives the height of the control lanes from the preferences, where a lane without a stored
 * setting counts as shown.
 */
#include "view/track/control_area_height.h"

#include "models/provider/model_provider.h"
#include "util/singleton.h"

namespace quorvel {

int ControlAreaHeight(bool force) {
    const ModelProvider* settings = Singleton<ModelProvider>::Instance();
    if (!force && !settings->GetBoolSetting("preferences", "preferences_control_area", false)) {
        return 0;
    }
    int lanes = 0;
    for (const char* key : {"preferences_mark_track", "preferences_tempo_track", "preferences_beat_track",
                            "preferences_tone_track"}) {
        lanes += settings->GetBoolSetting("preferences", key, true) ? 1 : 0;
    }
    // Three shown lanes give 32 * 3 + 2 = 98; with none shown the margin alone remains.
    return kControlLaneHeight * lanes + kControlLaneTopMargin;
}

}  // namespace quorvel
