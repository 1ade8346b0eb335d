#include "phone_timeline.h"

#include <algorithm>

namespace quorvel::standin {

namespace {

// A consonant takes the loudness of this many frames of the phone after it.
constexpr int kSyllableLookahead = 10;

Tract Blend(const Tract& own, const Tract& next, double share) {
    return {own.f1 + (next.f1 - own.f1) * share, own.f2 + (next.f2 - own.f2) * share,
            own.f3 + (next.f3 - own.f3) * share};
}

// Sung runs as neutral vowels between silences, for frames [from, to).
void AddPitchRuns(const FrameCurves& curves, int from, int to, std::vector<PhoneSpan>* spans) {
    for (int i = from; i < to;) {
        const bool sung = curves.hz[i] > 0;
        int end = i;
        while (end < to && (curves.hz[end] > 0) == sung) {
            ++end;
        }
        PhoneSpan span;
        span.sound = sung ? PhoneSound::NeutralVowel() : PhoneSound::Silence();
        span.start = i;
        span.end = end;
        spans->push_back(span);
        i = end;
    }
}

}  // namespace

std::vector<PhoneSpan> PhoneTimeline::Lay(const QV::Singing::SingingParameter& param, const FrameCurves& curves,
                                          const PhoneInventory& inventory) {
    const int frames = curves.frames;
    std::vector<PhoneSpan> spans;
    const int first = param.phones_size() > 0 ? std::clamp(param.phones(0).startframeindex(), 0, frames) : frames;
    AddPitchRuns(curves, 0, first, &spans);
    int previous = first;
    for (int p = 0; p < param.phones_size(); ++p) {
        const int start = std::clamp(param.phones(p).startframeindex(), previous, frames);
        const int end = p + 1 < param.phones_size()
                            ? std::clamp(param.phones(p + 1).startframeindex(), start, frames)
                            : frames;
        previous = start;
        if (end <= start) {
            continue;
        }
        PhoneSpan span;
        span.sound = inventory.SoundOf(param.phones(p).id());
        span.start = start;
        span.end = end;
        spans.push_back(span);
    }

    // Tracts, walking back so that each phone knows the sounding phone it leads
    // into (a silence or a breath in between ends the coarticulation).
    const Tract* next = nullptr;
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        const PhoneClass kind = span->sound.kind;
        span->tract = next != nullptr ? Blend(span->sound.tract, *next, span->sound.coarticulation) : span->sound.tract;
        next = (kind == PhoneClass::kSilence || kind == PhoneClass::kBreath) ? nullptr : &span->tract;
    }
    for (PhoneSpan& span : spans) {
        const PhoneClass kind = span.sound.kind;
        if (kind == PhoneClass::kVowel || kind == PhoneClass::kSilence || kind == PhoneClass::kBreath) {
            continue;
        }
        const int to = std::min(frames, span.end + kSyllableLookahead);
        for (int i = span.start; i < to; ++i) {
            span.syllable_energy = std::max(span.syllable_energy, curves.energy[i]);
        }
    }
    return spans;
}

}  // namespace quorvel::standin
