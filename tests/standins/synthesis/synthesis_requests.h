#pragma once

#include <QByteArray>

#include <vector>

#include "fastspeech_singing_v3.pb.h"

// Requests a test sends to the synthesis stand-in, shaped as the editor shapes them.
namespace synthesis_test {

struct SungNote {
    int start_frame;
    int pitch;
    std::vector<int> phone_ids;  // three for a sung syllable, {3} or {4} otherwise
};

// A fragment: head silence, the given syllables, tail silence at `tail_frame`.
QV::Singing::Fragment MakeFragment(int head_frame, const std::vector<SungNote>& syllables, int tail_frame);

QV::Singing::SingingBaseMetadataRequest BaseRequest(const QV::Singing::Fragment& fragment);
// The later requests from the earlier replies, without user edits.
QV::Singing::SingingAdditionMetadataRequest AdditionRequest(const QV::Singing::Fragment& fragment,
                                                            const QV::Singing::MetadataReply& base);
QV::Singing::SingingRequest WaveRequest(const QV::Singing::Fragment& fragment, const QV::Singing::MetadataReply& base,
                                        const QV::Singing::MetadataReply& addition);

// Decodes audio bytes with FFmpeg to mono floats at `rate`; empty when it cannot.
std::vector<float> DecodeWithFfmpeg(const std::string& bytes, int rate);
// Fundamental of a steady tone by autocorrelation, Hz.
double Fundamental(const std::vector<float>& samples, int rate);

}  // namespace synthesis_test
