#include "singing_predictor.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sung_pitch.h"

namespace quorvel::standin {

namespace {

constexpr float kFramesPerSecond = 200.0f;
// The tail silence is followed by 0.3 s that the fragment still covers.
constexpr int kTailFrames = 60;
constexpr int kExtraFrames = 3;
constexpr int kSilencePhone = 3;
constexpr int kBreathPhone = 4;
// How long a consonant lasts before its vowel when nothing else decides.
constexpr int kConsonantFrames = 8;
// Where in a syllable its last phone (the final's tail) starts: a short
// syllable gives the tail its last 30 %; a long one holds its vowel and
// closes on the tail in the last kLongestTailFrames only, as a singer does.
constexpr float kTailShare = 0.7f;
constexpr float kLongestTailFrames = 30.0f;
constexpr float kSungEnergy = 0.6f;

struct Span {
    float start = 0;
    float end = 0;
    bool silent = true;
    std::vector<int> ids;
};

bool IsSilentPhone(int id) { return id == kSilencePhone || id == kBreathPhone; }

// Frame count of the fragment plus the three extra values every array holds; -1
// when the times are not usable.
int FrameLength(float first_start, float last_start) {
    const double length = static_cast<double>(last_start) - first_start + kTailFrames;
    if (!std::isfinite(length) || length < 0 || length > SingingPredictor::kMaxFrames) {
        return -1;
    }
    return static_cast<int>(std::lround(length)) + 1 + kExtraFrames;
}

void AddPhone(int id, float seconds, google::protobuf::RepeatedPtrField<QV::Singing::PredictedPhone>* phones) {
    auto* phone = phones->Add();
    phone->set_phonename(std::to_string(id));
    phone->set_starttimeinsec(seconds);
}

// Phones of a run of syllables given in frames (score) or seconds x 200 (rap).
void PredictPhones(const std::vector<Span>& spans, float origin,
                   google::protobuf::RepeatedPtrField<QV::Singing::PredictedPhone>* phones) {
    float last_phone = origin;
    for (const Span& span : spans) {
        auto seconds = [origin](float frame) { return (frame - origin) / kFramesPerSecond; };
        if (span.silent) {
            AddPhone(span.ids.empty() ? kSilencePhone : span.ids[0], seconds(span.start), phones);
            last_phone = span.start;
            continue;
        }
        const int consonant = span.ids.size() > 0 ? span.ids[0] : 0;
        const int vowel = span.ids.size() > 1 ? span.ids[1] : 0;
        const int tail = span.ids.size() > 2 ? span.ids[2] : 0;
        float consonant_start = span.start;
        if (consonant != 0) {
            consonant_start = std::max(span.start - kConsonantFrames, std::min(last_phone + 1, span.start));
        }
        const float length = std::max(span.end - span.start, 1.0f);
        const float tail_start =
            std::round(span.start + std::max({1.0f, length * kTailShare, length - kLongestTailFrames}));
        AddPhone(consonant, seconds(consonant_start), phones);
        AddPhone(vowel, seconds(span.start), phones);
        AddPhone(tail, seconds(tail_start), phones);
        last_phone = tail_start;
    }
}

float Clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

// Neutral speaking pitch of a rap syllable by its tone, from start to end.
void ToneContour(int tone, float* left, float* right) {
    switch (tone) {
    case 1: *left = 220; *right = 220; break;
    case 2: *left = 180; *right = 240; break;
    case 3: *left = 170; *right = 190; break;
    case 4: *left = 250; *right = 160; break;
    default: *left = 190; *right = 185; break;
    }
}

}  // namespace

float SingingPredictor::KeyToHz(float key) { return 440.0f * std::pow(2.0f, (key - 69.0f) / 12.0f); }

bool SingingPredictor::PredictBase(const QV::Singing::SingingBaseMetadataRequest& request,
                                   QV::Singing::MetadataReply* reply) {
    if (request.scoretemplate().fragments_size() == 0) {
        return false;
    }
    const QV::Singing::Fragment& fragment = request.scoretemplate().fragments(0);
    if (fragment.syllables_size() == 0) {
        return false;
    }

    std::vector<Span> spans;
    std::vector<SungPitch::Note> voices;
    for (const auto& syllable : fragment.syllables()) {
        Span span;
        span.start = syllable.notes_size() > 0 ? syllable.notes(0).startframeindex()
                                               : (spans.empty() ? 0 : spans.back().start);
        if (!spans.empty()) {
            span.start = std::max(span.start, spans.back().start);
        }
        span.ids.assign(syllable.phoneids().begin(), syllable.phoneids().end());
        span.silent = span.ids.empty() || IsSilentPhone(span.ids[0]);
        // A glide into the syllable starts with its consonant.
        const bool has_consonant = !span.silent && span.ids[0] != 0;
        for (const auto& note : syllable.notes()) {
            const bool voiced = !span.silent && note.pitch() > 0;
            const float start = std::max(note.startframeindex(), span.start);
            const bool first = &note == &syllable.notes(0);
            voices.push_back({start, start, voiced ? KeyToHz(note.pitch()) : 0.0f,
                              first && has_consonant ? float(kConsonantFrames) : 0.0f});
        }
        spans.push_back(span);
    }
    for (size_t i = 0; i + 1 < spans.size(); ++i) {
        spans[i].end = spans[i + 1].start;
    }
    spans.back().end = spans.back().start + kTailFrames;

    const float origin = spans.front().start;
    const int values = FrameLength(origin, spans.back().start);
    if (values < 0) {
        return false;
    }
    PredictPhones(spans, origin, reply->mutable_predictedphones());

    // The last syllable is the tail silence: nothing is sung from its start on.
    const float silent_from = spans.size() > 1 ? spans.back().start : spans.back().end;
    for (size_t v = 0; v < voices.size(); ++v) {
        voices[v].end = std::max(voices[v].start, v + 1 < voices.size() ? voices[v + 1].start : silent_from);
    }
    // A lead only where a glide comes from a note sounding up to it, and never
    // past that note's middle, where it is on its pitch.
    for (size_t v = 0; v < voices.size(); ++v) {
        const bool joined =
            v > 0 && voices[v].hz > 0 && voices[v - 1].hz > 0 && voices[v - 1].end >= voices[v].start;
        voices[v].lead =
            joined ? std::min(voices[v].lead, std::floor((voices[v - 1].end - voices[v - 1].start) / 2)) : 0.0f;
    }
    size_t voice = 0;
    for (int i = 0; i < values; ++i) {
        const float frame = origin + i;
        while (voice + 1 < voices.size() && voices[voice + 1].start - voices[voice + 1].lead <= frame) {
            ++voice;
        }
        const bool sounding =
            !voices.empty() && voices[voice].start - voices[voice].lead <= frame && frame < silent_from;
        reply->add_f0s(sounding ? SungPitch::HzAt(voices, voice, frame) : 0.0f);
    }
    return true;
}

bool SingingPredictor::PredictRap(const QV::Singing::RapMetadataRequest& request,
                                  QV::Singing::RapMetadataReply* reply) {
    // Times of a rap request are seconds; work in frames like the sung score.
    const float first = request.rapnotes_size() > 0 ? request.rapnotes(0).starttimeinsec() : 0.0f;
    const float origin = (first - request.headsilleninsec()) * kFramesPerSecond;

    std::vector<Span> spans;
    std::vector<QV::Singing::RapCtrlInfo> controls;
    struct Contour {
        float start, end, left, right;
    };
    std::vector<Contour> contours;
    Span head;
    head.start = origin;
    head.ids = {kSilencePhone};
    spans.push_back(head);
    controls.emplace_back();
    for (const auto& note : request.rapnotes()) {
        const float start = std::max(note.starttimeinsec() * kFramesPerSecond, spans.back().start);
        const float end = std::max(note.endtimeinsec() * kFramesPerSecond, start);
        // A gap between two notes was a rest in the score, answered by a silence.
        if (spans.size() > 1 && start - spans.back().end >= 1.0f) {
            Span rest;
            rest.start = spans.back().end;
            rest.end = start;
            rest.ids = {kSilencePhone};
            spans.push_back(rest);
            controls.emplace_back();
        }
        Span span;
        span.start = start;
        span.end = end;
        span.ids.assign(note.phoneids().begin(), note.phoneids().end());
        span.silent = span.ids.empty() || IsSilentPhone(span.ids[0]);
        spans.push_back(span);

        QV::Singing::RapCtrlInfo control;
        if (!span.silent) {
            float left = 0;
            float right = 0;
            if (request.isusingnotepitch() && note.notepitch() > 0) {
                left = right = KeyToHz(note.notepitch());
            } else {
                ToneContour(note.tone(), &left, &right);
            }
            if (note.rapctrlinfo().leftpitch() > 0) {
                left = note.rapctrlinfo().leftpitch();
            }
            if (note.rapctrlinfo().rightpitch() > 0) {
                right = note.rapctrlinfo().rightpitch();
            }
            control.set_leftpitch(left);
            control.set_rightpitch(right);
            contours.push_back({start, end, left, right});
        }
        controls.push_back(control);
    }
    spans.front().end = spans.size() > 1 ? spans[1].start : origin;
    Span tail;
    tail.start = std::max(spans.back().end, spans.back().start);
    tail.end = tail.start + kTailFrames;
    tail.ids = {kSilencePhone};
    spans.push_back(tail);
    controls.emplace_back();

    const int values = FrameLength(origin, tail.start);
    if (values < 0) {
        return false;
    }
    PredictPhones(spans, origin, reply->mutable_predictedphones());
    for (const auto& control : controls) {
        *reply->add_ctrlinfos() = control;
    }
    size_t contour = 0;
    for (int i = 0; i < values; ++i) {
        const float frame = origin + i;
        while (contour < contours.size() && contours[contour].end <= frame) {
            ++contour;
        }
        float hz = 0;
        if (contour < contours.size() && contours[contour].start <= frame) {
            const Contour& c = contours[contour];
            const float at = c.end > c.start ? (frame - c.start) / (c.end - c.start) : 0.0f;
            hz = c.left + (c.right - c.left) * at;
        }
        reply->add_f0s(hz);
    }
    return true;
}

bool SingingPredictor::PredictAddition(const QV::Singing::SingingAdditionMetadataRequest& request,
                                       QV::Singing::MetadataReply* reply) {
    const auto& param = request.param();
    const int values = param.framecount() > 0 ? param.framecount() : param.f0_size();
    if (values <= 0 || values > kMaxFrames) {
        return false;
    }
    // Frames inside a breath phone, which lasts until the next phone starts.
    std::vector<bool> breathing(values, false);
    for (int p = 0; p < param.phones_size(); ++p) {
        if (param.phones(p).id() != kBreathPhone) {
            continue;
        }
        const int from = std::max(0, param.phones(p).startframeindex());
        const int to = p + 1 < param.phones_size() ? param.phones(p + 1).startframeindex() : values;
        for (int i = from; i < std::min(to, values); ++i) {
            breathing[i] = true;
        }
    }
    std::vector<float> sung(values, 0.0f);
    for (int i = 0; i < values && i < param.f0_size(); ++i) {
        sung[i] = param.f0(i) > 0 ? kSungEnergy : 0.0f;
    }
    // Soft onsets and releases: a moving average over 7 frames.
    constexpr int kRadius = 3;
    for (int i = 0; i < values; ++i) {
        float sum = 0;
        for (int k = i - kRadius; k <= i + kRadius; ++k) {
            sum += (k >= 0 && k < values) ? sung[k] : 0.0f;
        }
        const float energy = sung[i] > 0 ? sum / (2 * kRadius + 1) : 0.0f;
        reply->add_energy(Clamp01(energy));
        reply->add_breath(breathing[i] ? 0.5f : (sung[i] > 0 ? 0.05f : 0.0f));
    }
    return true;
}

}  // namespace quorvel::standin
