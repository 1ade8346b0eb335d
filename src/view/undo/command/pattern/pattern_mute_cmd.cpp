/*
 * Sets the flag on the pattern before passing the pattern to the engine, then repaints even when
 * there is no pattern.
 */
#include "view/undo/command/pattern/pattern_mute_cmd.h"

#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"

namespace quorvel {

void PatternMuteCmd::Apply(const bool& mute) {
    if (pattern() != nullptr) {
        pattern()->set_is_mute(mute);
        Singleton<AudioBridge>::Instance()->ModifyPattern(pattern());
    }
    RepaintScene();
}

}  // namespace quorvel
