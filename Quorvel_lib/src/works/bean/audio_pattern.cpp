/*
 * Constructs audio clips on top of the Pattern base and duplicates them. Clone passes file and
 * placement through the constructor, lets the base copy its fields, then copies the audio fields
 * itself.
 */
#include "works/bean/audio_pattern.h"

#include <utility>

namespace quorvel {

AudioPattern::AudioPattern(QString audio_file_path, QString name, int real_pos, int real_dur, int play_pos,
                           int play_dur)
    : Pattern(std::move(name), real_pos, real_dur, play_pos, play_dur), audio_file_path_(std::move(audio_file_path)) {}

std::shared_ptr<Pattern> AudioPattern::Clone() const {
    auto clone = std::make_shared<AudioPattern>(audio_file_path_, QString(), real_pos(), real_dur(), play_pos(),
                                                play_dur());
    CopyPatternFieldsTo(*clone);
    // A field added to the class must also be copied here, or clones keep its default, as they do
    // for is_loaded_.
    clone->rising_falling_tone_ = rising_falling_tone_;
    clone->real_start_time_ = real_start_time_;
    clone->real_duration_time_ = real_duration_time_;
    clone->play_offset_time_ = play_offset_time_;
    clone->play_duration_time_ = play_duration_time_;
    clone->waveform_ = waveform_;
    clone->waveform_ready_ = waveform_ready_;
    clone->waveform_sample_rate_ = waveform_sample_rate_;
    return clone;
}

}  // namespace quorvel
