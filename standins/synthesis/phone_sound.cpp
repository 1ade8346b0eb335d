#include "phone_sound.h"

#include <map>

namespace quorvel::standin {

namespace {

PhoneSound Vowel(double f1, double f2, double f3) {
    PhoneSound sound;
    sound.kind = PhoneClass::kVowel;
    sound.tract = {f1, f2, f3};
    sound.voiced = true;
    return sound;
}

PhoneSound Sonorant(PhoneClass kind, Tract tract, double loudness, double nasal_zero_hz = 0) {
    PhoneSound sound;
    sound.kind = kind;
    sound.tract = tract;
    sound.voiced = true;
    sound.loudness = loudness;
    sound.nasal_zero_hz = nasal_zero_hz;
    return sound;
}

// Frication or burst spectrum: centre, width and level of the noise.
struct Noise {
    double hz, width, gain;
};

PhoneSound Obstruent(PhoneClass kind, Tract locus, Noise noise, bool aspirated) {
    PhoneSound sound;
    sound.kind = kind;
    sound.tract = locus;
    sound.coarticulation = 0.4;
    sound.noise_hz = noise.hz;
    sound.noise_width = noise.width;
    sound.noise_gain = noise.gain;
    sound.aspirated = aspirated;
    return sound;
}

// Places of articulation: the tract a consonant releases from, and its noise.
constexpr Tract kLabial{250, 900, 2200};
constexpr Tract kAlveolar{280, 1700, 2700};
constexpr Tract kRetroflex{300, 1550, 2000};
constexpr Tract kPalatal{280, 2100, 2900};
constexpr Tract kVelar{280, 1900, 2300};
constexpr Tract kDental{300, 1400, 2600};
constexpr Noise kLabialBurst{1200, 2000, 0.35};
constexpr Noise kAlveolarBurst{4500, 3000, 0.5};
constexpr Noise kVelarBurst{2000, 1200, 0.5};
constexpr Noise kHiss{6500, 3500, 0.9};       // s, z, c
constexpr Noise kHush{3300, 1800, 0.75};      // sh, zh, ch
constexpr Noise kPalatalHiss{4500, 2500, 0.75};  // x, j, q
constexpr Noise kFlat{6000, 8000, 0.2};       // f, th

PhoneSound Plosive(Tract locus, Noise burst, bool aspirated) {
    return Obstruent(PhoneClass::kPlosive, locus, burst, aspirated);
}
PhoneSound Fricative(Tract locus, Noise noise) { return Obstruent(PhoneClass::kFricative, locus, noise, false); }
PhoneSound Affricate(Tract locus, Noise noise, bool aspirated) {
    return Obstruent(PhoneClass::kAffricate, locus, noise, aspirated);
}

PhoneSound Glottal() {
    PhoneSound h = Obstruent(PhoneClass::kFricative, kVelar, {1500, 1500, 0.2}, true);
    h.coarticulation = 1;
    return h;
}

PhoneSound Retroflex() {
    PhoneSound r = Sonorant(PhoneClass::kApproximant, {380, 1350, 1700}, 0.65);
    r.noise_hz = 3000;
    r.noise_width = 2000;
    r.noise_gain = 0.06;
    return r;
}

PhoneSound VoicedFricative(Tract locus, Noise noise) {
    PhoneSound sound = Fricative(locus, noise);
    sound.voiced = true;
    sound.loudness = 0.4;
    return sound;
}

// Every base name the inventory uses. Vowels of the Mandarin finals first (el
// is the e of "de", ib and if the apical vowels of "zhi" and "zi", v is ü), then
// those the inventory keeps for other phones and the r-coloured ones.
const std::map<std::string, PhoneSound>& BaseSounds() {
    static const std::map<std::string, PhoneSound> sounds = {
        {"a", Vowel(800, 1300, 2700)},
        {"aa", Vowel(750, 1100, 2600)},
        {"eh", Vowel(550, 1900, 2600)},
        {"el", Vowel(480, 1250, 2500)},
        {"er", Vowel(550, 1400, 1750)},
        {"i", Vowel(280, 2250, 3000)},
        {"ib", Vowel(380, 1500, 2000)},
        {"if", Vowel(380, 1400, 2600)},
        {"o", Vowel(520, 880, 2500)},
        {"u", Vowel(310, 760, 2300)},
        {"v", Vowel(280, 1850, 2250)},
        {"ae", Vowel(700, 1750, 2500)},
        {"ah", Vowel(650, 1200, 2550)},
        {"ao", Vowel(600, 950, 2500)},
        {"aw", Vowel(700, 1150, 2500)},
        {"ax", Vowel(500, 1450, 2500)},
        {"ay", Vowel(750, 1450, 2600)},
        {"ey", Vowel(450, 2000, 2650)},
        {"ih", Vowel(400, 1900, 2550)},
        {"iy", Vowel(280, 2250, 3000)},
        {"ow", Vowel(480, 900, 2450)},
        {"oy", Vowel(550, 950, 2450)},
        {"uh", Vowel(430, 1050, 2300)},
        {"uw", Vowel(310, 870, 2250)},
        {"zzzar", Vowel(650, 1250, 1750)},
        {"zzzer", Vowel(500, 1350, 1650)},
        {"zzznr", Vowel(450, 1450, 1750)},
        {"zzzor", Vowel(500, 900, 1700)},
        {"zzzur", Vowel(330, 850, 1700)},

        {"m", Sonorant(PhoneClass::kNasal, {280, 1100, 2200}, 0.55, 750)},
        {"n", Sonorant(PhoneClass::kNasal, {280, 1500, 2600}, 0.55, 1450)},
        {"nn", Sonorant(PhoneClass::kNasal, {280, 1500, 2600}, 0.6, 1450)},
        {"ng", Sonorant(PhoneClass::kNasal, {300, 1300, 2400}, 0.55, 2800)},

        {"l", Sonorant(PhoneClass::kApproximant, {350, 1100, 2700}, 0.7)},
        {"r", Retroflex()},
        {"rr", Retroflex()},
        {"y", Sonorant(PhoneClass::kApproximant, {270, 2250, 3000}, 0.7)},
        {"w", Sonorant(PhoneClass::kApproximant, {300, 650, 2300}, 0.7)},
        // Syllables without an initial open on a soft onset of their own vowel.
        {"ga", Sonorant(PhoneClass::kApproximant, {800, 1300, 2700}, 0.5)},
        {"ge", Sonorant(PhoneClass::kApproximant, {480, 1250, 2500}, 0.5)},
        {"go", Sonorant(PhoneClass::kApproximant, {520, 880, 2500}, 0.5)},

        {"b", Plosive(kLabial, kLabialBurst, false)},
        {"p", Plosive(kLabial, kLabialBurst, true)},
        {"ph", Plosive(kLabial, kLabialBurst, true)},
        {"d", Plosive(kAlveolar, kAlveolarBurst, false)},
        {"dd", Plosive(kAlveolar, kAlveolarBurst, false)},
        {"t", Plosive(kAlveolar, kAlveolarBurst, true)},
        {"tt", Plosive(kAlveolar, kAlveolarBurst, true)},
        {"g", Plosive(kVelar, kVelarBurst, false)},
        {"gg", Plosive(kVelar, kVelarBurst, false)},
        {"k", Plosive(kVelar, kVelarBurst, true)},
        {"kk", Plosive(kVelar, kVelarBurst, true)},

        {"s", Fricative(kAlveolar, kHiss)},
        {"sh", Fricative(kRetroflex, kHush)},
        {"ssh", Fricative(kRetroflex, kHush)},
        {"x", Fricative(kPalatal, kPalatalHiss)},
        {"f", Fricative(kLabial, kFlat)},
        {"ff", Fricative(kLabial, kFlat)},
        {"th", Fricative(kDental, kFlat)},
        {"dh", VoicedFricative(kDental, kFlat)},
        {"h", Glottal()},
        {"hh", Glottal()},

        {"z", Affricate(kAlveolar, kHiss, false)},
        {"zz", Affricate(kAlveolar, kHiss, false)},
        {"c", Affricate(kAlveolar, kHiss, true)},
        {"tsh", Affricate(kAlveolar, kHiss, true)},
        {"zh", Affricate(kRetroflex, kHush, false)},
        {"zzh", Affricate(kRetroflex, kHush, false)},
        {"ch", Affricate(kRetroflex, kHush, true)},
        {"j", Affricate(kPalatal, kPalatalHiss, false)},
        {"jh", Affricate(kPalatal, kPalatalHiss, false)},
        {"q", Affricate(kPalatal, kPalatalHiss, true)},
    };
    return sounds;
}

bool IsConsonant(PhoneClass kind) { return kind != PhoneClass::kVowel; }

// "bi", "bu", "lv": the initial spoken with the lips and tongue already set for
// the i, u or ü that follows, which lowers rounded noise a little.
void SecondaryArticulation(char glide, PhoneSound* sound) {
    sound->tract = BaseSounds().at(std::string(1, glide)).tract;
    sound->coarticulation = 0;
    if (glide != 'i') {
        sound->noise_hz *= glide == 'u' ? 0.85 : 0.9;
    }
}

std::string WithoutToneLevel(const std::string& name) {
    if (name.size() > 2 && name[name.size() - 2] == '_') {
        const char level = name.back();
        if (level == 'h' || level == 'm' || level == 'l') {
            return name.substr(0, name.size() - 2);
        }
    }
    return name;
}

}  // namespace

PhoneSound PhoneSound::Silence() {
    PhoneSound sound;
    sound.kind = PhoneClass::kSilence;
    return sound;
}

PhoneSound PhoneSound::Breath() {
    PhoneSound sound;
    sound.kind = PhoneClass::kBreath;
    sound.tract = {600, 1400, 2500};
    return sound;
}

PhoneSound PhoneSound::NeutralVowel() { return Vowel(500, 1500, 2500); }

PhoneSound PhoneSound::Describe(const std::string& name, const std::string& features) {
    if (name == "-sil-") {
        return Silence();
    }
    if (name == "-sp-") {
        return Breath();
    }
    const std::string base = WithoutToneLevel(name);
    const std::map<std::string, PhoneSound>& sounds = BaseSounds();
    if (const auto found = sounds.find(base); found != sounds.end()) {
        return found->second;
    }
    const char glide = base.empty() ? '\0' : base.back();
    if (glide == 'i' || glide == 'u' || glide == 'v') {
        const auto initial = sounds.find(base.substr(0, base.size() - 1));
        if (initial != sounds.end() && IsConsonant(initial->second.kind)) {
            PhoneSound sound = initial->second;
            SecondaryArticulation(glide, &sound);
            return sound;
        }
    }
    if (features.find("nasal") != std::string::npos) {
        return sounds.at("n");
    }
    if (features.find("silence") != std::string::npos) {
        return Silence();
    }
    if (features.find("consonant") != std::string::npos) {
        return Glottal();
    }
    return NeutralVowel();
}

}  // namespace quorvel::standin
