/*
 * Maps the requested voice kind to a new object the caller owns; any kind but kTone gets a
 * PhoneSinger.
 */
#include "singing_voice.h"

#include "phone_singer.h"
#include "tone_voice.h"

namespace quorvel::standin {

std::unique_ptr<SingingVoice> MakeVoice(VoiceKind kind, int sample_rate) {
    if (kind == VoiceKind::kTone) {
        return std::make_unique<ToneVoice>(sample_rate);
    }
    return std::make_unique<PhoneSinger>(sample_rate);
}

}  // namespace quorvel::standin
