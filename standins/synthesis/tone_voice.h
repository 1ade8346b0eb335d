#pragma once

#include "singing_voice.h"

namespace quorvel::standin {

// The plain voice (`--voice tone`): a harmonic tone at the requested pitch,
// shaped like an open vowel, as loud as the requested energy, silent where the
// pitch is 0. For tests that need a pure pitch; it ignores the phones.
class ToneVoice final : public SingingVoice {
public:
    explicit ToneVoice(int sample_rate);

    std::string Sing(const QV::Singing::SingingParameter& param) const override;

private:
    int sample_rate_;
};

}  // namespace quorvel::standin
