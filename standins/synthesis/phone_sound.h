#pragma once

#include <string>

namespace quorvel::standin {

enum class PhoneClass { kVowel, kNasal, kFricative, kPlosive, kAffricate, kApproximant, kSilence, kBreath };

// The three lowest resonances of the vocal tract, Hz; their bandwidths follow
// from them (Bandwidths).
struct Tract {
    double f1 = 500, f2 = 1500, f3 = 2500;
};

// How one phone of the inventory sounds to the singer: its class, the tract it
// shapes, and for obstruents the noise it makes.
struct PhoneSound {
    PhoneClass kind = PhoneClass::kVowel;
    Tract tract;
    // Share of the following phone's tract in this one's: obstruents borrow the
    // vowel they lead into, "h" is nothing but that vowel breathed.
    double coarticulation = 0;
    double nasal_zero_hz = 0;  // the murmur's anti-resonance; 0 for an oral sound
    double noise_hz = 0;       // centre and width of the frication or burst noise
    double noise_width = 0;
    double noise_gain = 0;
    bool aspirated = false;  // breath through the tract after the release
    bool voiced = false;
    double loudness = 1;  // of the voice, relative to a vowel

    static PhoneSound Silence();
    static PhoneSound Breath();
    static PhoneSound NeutralVowel();

    // A phone of the inventory by its name ("a_h", "bu", "zh", "ga") and its
    // features ("vowel sonorant voiced", "consonant"): vowel names lose their
    // tone level, initials ending in i, u or v are their palatal or rounded forms.
    // Names we do not know fall back on the features, then on the neutral vowel.
    static PhoneSound Describe(const std::string& name, const std::string& features);
};

}  // namespace quorvel::standin
