#pragma once

#include <string>

#include "ai/engine/frame_conversion.h"

namespace quorvel {

// One note of a fragment feature, positioned in frames.
class NoteFeature {
public:
    NoteFeature(int start_frame, int pitch) : start_frame(start_frame), pitch(pitch) {}

    double StartTime() const { return FrameToSeconds(start_frame); }

    int start_frame;
    int pitch;          // key number; 0 in silence and breath syllables
    std::string lyric;  // UTF-8
    float rap_start = 0.0f;
    float rap_end = 0.0f;
    int tone = 1;
    float left_pitch = -1.0f;  // Hz, -1 unset
    float right_pitch = -1.0f;
};

}  // namespace quorvel
