#include "control_tracks.h"

#include <algorithm>
#include <cmath>

namespace quorvel::standin {

namespace {

// Time constants of the smoothing, seconds. It runs forwards and backwards, so
// a transition is centred on the phone boundary and takes about three times
// as long.
constexpr double kFormantSmoothing = 0.010;
constexpr double kNasalSmoothing = 0.008;
constexpr double kVoiceSmoothing = 0.0015;
constexpr double kNoiseSmoothing = 0.0007;

constexpr double kFadeBeforeSilence = 0.003;
constexpr double kFadeAfterSilence = 0.001;

// Obstruent timing, seconds: a burst, the gap an unaspirated release leaves
// before the voice, the longest aspiration.
constexpr double kBurst = 0.004;
constexpr double kReleaseGap = 0.004;
constexpr double kLongestAspiration = 0.07;
constexpr double kAspiratedShare = 0.6;
constexpr double kBurstBoost = 1.6;
// An affricate closes for a share of its length (less when aspirated, which
// then breathes through the last part of its frication).
constexpr double kAffricateClosure = 0.03, kAffricateClosureShare = 0.35;
constexpr double kAspiratedAffricateClosure = 0.025, kAspiratedAffricateClosureShare = 0.25;
constexpr double kAffricateAspirationShare = 0.4;
constexpr double kBreathFade = 0.025;

// Noise levels relative to the voice.
constexpr double kBreathiness = 0.25;
constexpr double kAspirationLevel = 0.35;
constexpr double kBreathLevel = 0.3;

// Values at frame centres, linear in between.
double AtFrame(const std::vector<double>& curve, double frame) {
    if (curve.empty()) {
        return 0;
    }
    const double at = std::clamp(frame - 0.5, 0.0, static_cast<double>(curve.size() - 1));
    const size_t i = static_cast<size_t>(at);
    const size_t j = std::min(i + 1, curve.size() - 1);
    return curve[i] + (curve[j] - curve[i]) * (at - static_cast<double>(i));
}

// Voiced consonants come before the note's pitch starts and tails may outlast
// it: frames without pitch take the next pitch, or the last one after the end.
std::vector<double> PitchEverywhere(const std::vector<double>& hz) {
    std::vector<double> filled(hz);
    double next = 0;
    for (size_t i = filled.size(); i-- > 0;) {
        next = filled[i] > 0 ? filled[i] : next;
        filled[i] = next;
    }
    double last = 0;
    for (double& value : filled) {
        last = value > 0 ? value : last;
        value = last;
    }
    return filled;
}

// Zero-phase exponential smoothing over `seconds`.
void SmoothBothWays(std::vector<float>& track, double seconds, double step_seconds) {
    if (track.size() < 2) {
        return;
    }
    const float keep = static_cast<float>(std::exp(-step_seconds / seconds));
    for (size_t k = 1; k < track.size(); ++k) {
        track[k] = track[k] + keep * (track[k - 1] - track[k]);
    }
    for (size_t k = track.size() - 1; k-- > 0;) {
        track[k] = track[k] + keep * (track[k + 1] - track[k]);
    }
}

// The tract does not matter inside a silence, but its values leak into the
// neighbours through the smoothing: hold the last value before the silence over
// its first half and the first one after it over its second.
void HoldAcrossSilences(std::vector<float>& track, const std::vector<bool>& silent) {
    const size_t n = track.size();
    for (size_t k = 0; k < n;) {
        if (!silent[k]) {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < n && silent[end]) {
            ++end;
        }
        const bool before = k > 0;
        const bool after = end < n;
        if (before || after) {
            const size_t middle = before && after ? (k + end) / 2 : (before ? end : k);
            for (size_t i = k; i < end; ++i) {
                track[i] = i < middle ? track[k - 1] : track[end];
            }
        }
        k = end;
    }
}

struct Targets {
    Tract tract;
    double nasal_zero = ControlTracks::kNasalPoleHz;
    double voice = 0, breathiness = 0, aspiration = 0, frication = 0;
};

// What one phone asks of the synthesizer `since` seconds after its start and
// `until` seconds before its end.
Targets Articulate(const PhoneSpan& span, double since, double until, double energy, double breath) {
    const PhoneSound& sound = span.sound;
    Targets out;
    out.tract = span.tract;
    if (sound.nasal_zero_hz > 0) {
        out.nasal_zero = sound.nasal_zero_hz;
    }
    const double loud = span.syllable_energy;
    if (sound.voiced) {
        const double level = sound.kind == PhoneClass::kVowel ? energy : std::max(energy, loud);
        out.voice = level * sound.loudness;
        out.breathiness = out.voice * breath * kBreathiness;
    }
    const double length = since + until;
    switch (sound.kind) {
    case PhoneClass::kBreath: {
        const double fade = std::min(kBreathFade, length / 3);
        out.aspiration = breath * kBreathLevel * std::clamp(std::min(since, until) / fade, 0.0, 1.0);
        break;
    }
    case PhoneClass::kFricative:
        out.frication = loud * sound.noise_gain;
        out.aspiration = sound.aspirated ? loud * kAspirationLevel : 0.0;
        break;
    case PhoneClass::kPlosive: {
        // Closure, burst, then aspiration or a short gap up to the vowel.
        const double after_burst = sound.aspirated ? std::min(kLongestAspiration, kAspiratedShare * length) : kReleaseGap;
        const double burst_until = std::min(length, after_burst + kBurst);
        if (until <= burst_until && until > burst_until - kBurst) {
            out.frication = loud * sound.noise_gain * kBurstBoost;
        } else if (until <= burst_until - kBurst && sound.aspirated) {
            out.aspiration = loud * kAspirationLevel;
        }
        break;
    }
    case PhoneClass::kAffricate: {
        const double closure =
            sound.aspirated ? std::min(kAspiratedAffricateClosure, kAspiratedAffricateClosureShare * length)
                            : std::min(kAffricateClosure, kAffricateClosureShare * length);
        if (since >= closure) {
            out.frication = loud * sound.noise_gain;
            if (sound.aspirated && until < kAffricateAspirationShare * length) {
                out.aspiration = loud * kAspirationLevel;
            }
        }
        break;
    }
    case PhoneClass::kApproximant:
        out.frication = out.voice * sound.noise_gain;
        break;
    default:
        break;
    }
    return out;
}

}  // namespace

ControlTracks ControlTracks::Plan(const std::vector<PhoneSpan>& spans, const FrameCurves& curves, int sample_rate) {
    ControlTracks tracks;
    const double per_frame = sample_rate * FrameCurves::kFrameSeconds;
    tracks.samples = static_cast<size_t>(std::llround(curves.frames * per_frame));
    tracks.step = std::max(1, static_cast<int>(std::lround(sample_rate / 1000.0)));
    const size_t values = tracks.samples / tracks.step + 2;
    for (auto* track : {&tracks.f0, &tracks.f1, &tracks.f2, &tracks.f3, &tracks.nasal_zero, &tracks.voice,
                        &tracks.breathiness, &tracks.aspiration, &tracks.frication, &tracks.noise_hz,
                        &tracks.noise_width, &tracks.gate}) {
        track->assign(values, 0.0f);
    }
    std::vector<bool> silent(values, true);
    const std::vector<double> pitch = PitchEverywhere(curves.hz);

    size_t at = 0;
    double noise_hz = 4000;
    double noise_width = 3000;
    for (size_t k = 0; k < values; ++k) {
        const double frame = static_cast<double>(k * tracks.step) / per_frame;
        while (at < spans.size() && spans[at].end <= frame) {
            ++at;
        }
        tracks.f0[k] = static_cast<float>(AtFrame(pitch, frame));
        if (at >= spans.size() || spans[at].sound.kind == PhoneClass::kSilence) {
            continue;
        }
        const PhoneSpan& span = spans[at];
        const double since = (frame - span.start) * FrameCurves::kFrameSeconds;
        const double until = (span.end - frame) * FrameCurves::kFrameSeconds;
        Targets targets = Articulate(span, since, until, AtFrame(curves.energy, frame), AtFrame(curves.breath, frame));
        if (tracks.f0[k] <= 0) {
            targets.voice = targets.breathiness = 0;  // nothing in the request has a pitch
        }
        if (span.sound.noise_gain > 0) {
            noise_hz = span.sound.noise_hz;
            noise_width = span.sound.noise_width;
        }
        silent[k] = false;
        tracks.f1[k] = static_cast<float>(targets.tract.f1);
        tracks.f2[k] = static_cast<float>(targets.tract.f2);
        tracks.f3[k] = static_cast<float>(targets.tract.f3);
        tracks.nasal_zero[k] = static_cast<float>(targets.nasal_zero);
        tracks.voice[k] = static_cast<float>(targets.voice);
        tracks.breathiness[k] = static_cast<float>(targets.breathiness);
        tracks.aspiration[k] = static_cast<float>(targets.aspiration);
        tracks.frication[k] = static_cast<float>(targets.frication);
        tracks.noise_hz[k] = static_cast<float>(noise_hz);
        tracks.noise_width[k] = static_cast<float>(noise_width);
        // Open quickly after a silence; close just before one, so that nothing
        // rings into it.
        double gate = 1;
        if (at > 0 && spans[at - 1].sound.kind == PhoneClass::kSilence) {
            gate = std::min(gate, since / kFadeAfterSilence);
        }
        if (at + 1 < spans.size() && spans[at + 1].sound.kind == PhoneClass::kSilence) {
            gate = std::min(gate, until / kFadeBeforeSilence);
        }
        tracks.gate[k] = static_cast<float>(std::clamp(gate, 0.0, 1.0));
    }

    for (auto* track : {&tracks.f1, &tracks.f2, &tracks.f3, &tracks.nasal_zero, &tracks.noise_hz, &tracks.noise_width}) {
        HoldAcrossSilences(*track, silent);
    }
    const double step_seconds = static_cast<double>(tracks.step) / sample_rate;
    for (auto* track : {&tracks.f1, &tracks.f2, &tracks.f3}) {
        SmoothBothWays(*track, kFormantSmoothing, step_seconds);
    }
    SmoothBothWays(tracks.nasal_zero, kNasalSmoothing, step_seconds);
    SmoothBothWays(tracks.voice, kVoiceSmoothing, step_seconds);
    SmoothBothWays(tracks.breathiness, kVoiceSmoothing, step_seconds);
    SmoothBothWays(tracks.aspiration, kVoiceSmoothing, step_seconds);
    SmoothBothWays(tracks.frication, kNoiseSmoothing, step_seconds);
    return tracks;
}

}  // namespace quorvel::standin
