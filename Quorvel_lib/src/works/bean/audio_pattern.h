#pragma once

#include <QString>
#include <memory>

#include "works/bean/pattern.h"
#include "works/bean/waveform_source.h"

namespace quorvel {

// A clip that plays an audio file, shifted by rising_falling_tone semitones. The
// four times are kept by the audio facade from the tempo map; the waveform is a
// shared handle on the audio engine's decoded copy and its peaks, never a copy of
// the samples. Audio clips are never rendered, so nothing here touches the
// pattern's flags.
class AudioPattern : public Pattern {
public:
    AudioPattern(QString audio_file_path, QString name, int real_pos, int real_dur, int play_pos, int play_dur);

    int type() const override { return kAudio; }
    // Keeps the file, shift, times and waveform (shared); the copy is not loaded yet.
    std::shared_ptr<Pattern> Clone() const override;

    const QString& audio_file_path() const { return audio_file_path_; }
    void set_audio_file_path(const QString& path) { audio_file_path_ = path; }
    float rising_falling_tone() const { return rising_falling_tone_; }
    void set_rising_falling_tone(float semitones) { rising_falling_tone_ = semitones; }

    double real_start_time() const { return real_start_time_; }
    void set_real_start_time(double seconds) { real_start_time_ = seconds; }
    double real_duration_time() const { return real_duration_time_; }
    void set_real_duration_time(double seconds) { real_duration_time_ = seconds; }
    double play_offset_time() const { return play_offset_time_; }
    void set_play_offset_time(double seconds) { play_offset_time_ = seconds; }
    double play_duration_time() const { return play_duration_time_; }
    void set_play_duration_time(double seconds) { play_duration_time_ = seconds; }

    bool is_loaded() const { return is_loaded_; }
    void set_is_loaded(bool loaded) { is_loaded_ = loaded; }
    bool waveform_ready() const { return waveform_ready_; }
    void set_waveform_ready(bool ready) { waveform_ready_ = ready; }

    void SetWaveform(std::shared_ptr<const WaveformSource> waveform) { waveform_ = std::move(waveform); }
    const std::shared_ptr<const WaveformSource>& waveform() const { return waveform_; }
    // Channels of the waveform, 0 without one.
    int waveform_count() const { return waveform_ != nullptr ? waveform_->channel_count() : 0; }
    // Sample rate of the waveform, as the engine delivered it.
    int waveform_sample_rate() const { return waveform_sample_rate_; }
    void set_waveform_sample_rate(int rate) { waveform_sample_rate_ = rate; }

private:
    QString audio_file_path_;
    float rising_falling_tone_ = 0.0f;
    double real_start_time_ = 0.0;
    double real_duration_time_ = 0.0;
    double play_offset_time_ = 0.0;
    double play_duration_time_ = 0.0;
    std::shared_ptr<const WaveformSource> waveform_;
    bool is_loaded_ = false;
    bool waveform_ready_ = false;
    int waveform_sample_rate_ = 0;
};

}  // namespace quorvel
