/*
 * Stores the semitone shift in the pattern first, then passes the pattern to the engine and
 * repaints the scene.
 */
#include "view/undo/command/pattern/pattern_tone_cmd.h"

#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"

namespace quorvel {

void PatternToneCmd::Apply(const float& semitones) {
    if (pattern() != nullptr) {
        pattern()->set_rising_falling_tone(semitones);
        Singleton<AudioBridge>::Instance()->ModifyPattern(pattern());
    }
    RepaintScene();
}

}  // namespace quorvel
