#pragma once

#include <memory>
#include <string>

#include "fastspeech_singing_v3.pb.h"

namespace quorvel::standin {

// What answers a wave request: the per-frame parameters sung into a RIFF/WAVE
// file covering the whole fragment (frames of 5 ms, sample 0 at its start).
// Sing keeps no state between calls, so several calls may run at once, and
// equal requests give equal bytes.
class SingingVoice {
public:
    virtual ~SingingVoice() = default;
    virtual std::string Sing(const QV::Singing::SingingParameter& param) const = 0;
};

enum class VoiceKind { kSinger, kTone };

std::unique_ptr<SingingVoice> MakeVoice(VoiceKind kind, int sample_rate);

}  // namespace quorvel::standin
