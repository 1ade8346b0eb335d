#include "works/bean/audio_pattern.h"

#include <utility>

namespace quorvel {

AudioPattern::AudioPattern(QString audio_file_path, QString name, int real_pos, int real_dur, int play_pos,
                           int play_dur)
    : Pattern(std::move(name), real_pos, real_dur, play_pos, play_dur), audio_file_path_(std::move(audio_file_path)) {}

std::vector<float> AudioPattern::FirstWaveform() const {
    return waveforms_.empty() ? std::vector<float>() : waveforms_.front();
}

}  // namespace quorvel
