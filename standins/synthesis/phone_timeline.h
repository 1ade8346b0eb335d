#pragma once

#include <vector>

#include "fastspeech_singing_v3.pb.h"
#include "frame_curves.h"
#include "phone_inventory.h"

namespace quorvel::standin {

// One phone of a wave request where it sounds: frames [start, end).
struct PhoneSpan {
    PhoneSound sound;
    int start = 0;
    int end = 0;
    Tract tract;  // where the tract heads for, the next phone's share included
    // What a consonant is as loud as: the syllable it opens (its own frames
    // usually carry no energy, there being no pitch on them yet).
    double syllable_energy = 0;
};

// The phones of a wave request laid out over its frames, in time order and
// without gaps: before the first phone, and wherever the request has no phones
// at all, runs of pitch are a neutral vowel and the rest silence. Phones out of
// order or outside the fragment are clamped into it.
class PhoneTimeline {
public:
    static std::vector<PhoneSpan> Lay(const QV::Singing::SingingParameter& param, const FrameCurves& curves,
                                      const PhoneInventory& inventory);
};

}  // namespace quorvel::standin
