#include "phone_singer.h"

#include <algorithm>
#include <cmath>

#include "formant_filters.h"
#include "glottal_source.h"
#include "noise_source.h"
#include "phone_inventory.h"
#include "phone_timeline.h"
#include "wave_file.h"

namespace quorvel::standin {

namespace {

constexpr double kOutputGain = 0.25;
// The band-pass passes noise at unity gain, the cascade the voice with the gain
// of its resonances: this brings frication up to its place beside the vowels.
constexpr double kFricationGain = 2.5;
// Above this the output bends softly towards full scale instead of clipping.
constexpr double kKnee = 0.8;
// How much of the breath noise the closed glottis lets through.
constexpr double kClosedBreath = 0.3;
// The upper formants stay where they are; only the lower three carry phones.
// Drawn close together above the third, as trained singers do, they make the
// ring that carries a voice over an accompaniment.
constexpr double kF4 = 3300, kB4 = 200;
constexpr double kF5 = 4000, kB5 = 250;
constexpr double kNasalWidth = 100;
// The voice's power is reckoned up to here: the pulse's harmonics above carry
// next to nothing.
constexpr double kHighestVoiceHz = 6000;
// Every voiced phone is made as loud as the open "a" at 220 Hz would be at the
// same energy, so that no vowel's formants or pitch make it louder or softer
// than the energy asks; its own loudness (a nasal's, an approximant's) then
// scales it.
constexpr Tract kReferenceVowel{800, 1300, 2700};
constexpr double kReferenceHz = 220;
// Bounds of that correction, for tracts no phone has.
constexpr double kLeastVoiceGain = 0.05, kMostVoiceGain = 20;

double B1(double f1) { return 50 + 0.05 * f1; }
double B2(double f2) { return 60 + 0.03 * f2; }
double B3(double f3) { return 100 + 0.03 * f3; }

double SoftLimit(double x) {
    const double size = std::abs(x);
    if (size <= kKnee) {
        return x;
    }
    const double bent = kKnee + (1 - kKnee) * std::tanh((size - kKnee) / (1 - kKnee));
    return x < 0 ? -bent : bent;
}

// The tract the pulse and the breath go through: nasal pole and zero, then
// five formants in cascade.
class Cascade {
public:
    explicit Cascade(double sample_rate) : rate_(sample_rate) {
        nasal_pole_.Tune(ControlTracks::kNasalPoleHz, kNasalWidth, rate_);
        r4_.Tune(kF4, kB4, rate_);
        r5_.Tune(kF5, kB5, rate_);
    }
    void Tune(double f1, double f2, double f3, double nasal_zero) {
        nasal_zero_.Tune(nasal_zero, kNasalWidth, rate_);
        r1_.Tune(f1, B1(f1), rate_);
        r2_.Tune(f2, B2(f2), rate_);
        r3_.Tune(f3, B3(f3), rate_);
    }
    double Step(double x) {
        return r5_.Step(r4_.Step(r3_.Step(r2_.Step(r1_.Step(nasal_zero_.Step(nasal_pole_.Step(x)))))));
    }
    // The power of the glottal pulse at `f0` after the tract as tuned: what a
    // vowel's formants make of its loudness.
    double PulsePower(double f0) const {
        const auto& harmonics = GlottalSource::HarmonicPowers();
        double power = 0;
        for (int h = 1; h <= GlottalSource::kHarmonics && h * f0 < kHighestVoiceHz && h * f0 < rate_ / 2; ++h) {
            const double w = 2 * filter_detail::kPi * h * f0 / rate_;
            const std::complex<double> z1 = std::polar(1.0, -w);
            const std::complex<double> z2 = z1 * z1;
            const std::complex<double> gain = nasal_pole_.Response(z1, z2) * nasal_zero_.Response(z1, z2) *
                                              r1_.Response(z1, z2) * r2_.Response(z1, z2) * r3_.Response(z1, z2) *
                                              r4_.Response(z1, z2) * r5_.Response(z1, z2);
            power += harmonics[size_t(h - 1)] * std::norm(gain);
        }
        return power;
    }

private:
    double rate_;
    Resonator nasal_pole_;
    AntiResonator nasal_zero_;
    Resonator r1_, r2_, r3_, r4_, r5_;
};

}  // namespace

PhoneSinger::PhoneSinger(int sample_rate) : sample_rate_(sample_rate) {
    PhoneInventory::BuiltIn();  // read now rather than inside the first call
}

std::string PhoneSinger::Sing(const QV::Singing::SingingParameter& param) const {
    return EncodeWave(Samples(param), sample_rate_);
}

std::vector<float> PhoneSinger::Samples(const QV::Singing::SingingParameter& param) const {
    const FrameCurves curves = FrameCurves::Read(param);
    const std::vector<PhoneSpan> spans = PhoneTimeline::Lay(param, curves, PhoneInventory::BuiltIn());
    return Render(ControlTracks::Plan(spans, curves, sample_rate_));
}

std::vector<float> PhoneSinger::Render(const ControlTracks& tracks) const {
    const double rate = sample_rate_;
    std::vector<float> out(tracks.samples, 0.0f);
    GlottalSource glottis;
    NoiseSource noise;
    Cascade tract(rate);
    tract.Tune(kReferenceVowel.f1, kReferenceVowel.f2, kReferenceVowel.f3, ControlTracks::kNasalPoleHz);
    const double reference_power = tract.PulsePower(kReferenceHz);
    BandPass frication_band;
    const size_t step = static_cast<size_t>(tracks.step);
    for (size_t k = 0; k * step < tracks.samples; ++k) {
        tract.Tune(tracks.f1[k], tracks.f2[k], tracks.f3[k], tracks.nasal_zero[k]);
        const double power = tracks.f0[k] > 0 ? tract.PulsePower(tracks.f0[k]) : 0.0;
        const double voice_gain =
            power > 0 ? std::clamp(std::sqrt(reference_power / power), kLeastVoiceGain, kMostVoiceGain) : 1.0;
        frication_band.Tune(tracks.noise_hz[k], tracks.noise_width[k], rate);
        const size_t first = k * step;
        const size_t last = std::min(tracks.samples, first + step);
        auto ramp = [&tracks, k](const std::vector<float>& track, double at) {
            return track[k] + (track[k + 1] - track[k]) * at;
        };
        for (size_t n = first; n < last; ++n) {
            const double at = static_cast<double>(n - first) / static_cast<double>(step);
            bool open = false;
            const double pulse = glottis.Next(ramp(tracks.f0, at), rate, &open);
            const double hiss = noise.Next();
            const double breathiness = ramp(tracks.breathiness, at) * (open ? 1.0 : kClosedBreath);
            const double voiced = tract.Step(voice_gain * (ramp(tracks.voice, at) * pulse + breathiness * hiss) +
                                             ramp(tracks.aspiration, at) * hiss);
            const double fricated = kFricationGain * frication_band.Step(ramp(tracks.frication, at) * hiss);
            out[n] = static_cast<float>(SoftLimit(kOutputGain * (voiced + fricated) * ramp(tracks.gate, at)));
        }
    }
    return out;
}

}  // namespace quorvel::standin
