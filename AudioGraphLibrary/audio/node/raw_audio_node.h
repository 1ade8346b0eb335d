#pragma once

#include "audio/audio/audio_read_ahead.h"
#include "audio/audio/raw_audio_pattern.h"
#include "audio/node/processor_base.h"
#include "audio/util/pattern_list.h"

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

// Head node of an imported-audio track: copies each sounding pattern's samples into
// the block at the node's timeline position; later patterns replace earlier ones.
// The samples come from the rings an AudioReadAhead keeps once the track joins
// it (a frame missing there plays silent and is counted), else from the files.
class RawAudioNode : public ProcessorBase {
public:
    RawAudioNode() = default;

    void prepareToPlay(double sample_rate, int maximum_block_size) override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void seek(double seconds) override;

    // What the read-ahead thread follows.
    const std::shared_ptr<ReadAheadTrack>& readAheadTrack() const { return track; }

    // Decodes the whole file on the calling thread.
    int64_t addPattern(double real_start, double real_end, double play_start, double play_end,
                       const std::string& path);
    bool removePattern(int64_t key);
    bool setPatternRange(int64_t key, double real_start, double real_end, double play_start, double play_end);
    void setPatternPitch(int64_t key, float semitones);
    // The shift a pattern plays with; 0 for an unknown key.
    float getPatternPitch(int64_t key);
    void setPatternMute(int64_t key, bool mute);
    double getPatternDuration(int64_t key);
    std::shared_ptr<const CachedAudio> getWaveData(int64_t key, double& duration, int& sample_rate, int& channels);

    // The device changed its rate: the position and the windows follow and every
    // pattern decodes its file again, aside from what the audio thread reads.
    void rescaleSampleRate(int new_rate);

private:
    std::shared_ptr<RawAudioPattern> Find(int64_t key);

    std::shared_ptr<ReadAheadTrack> track = std::make_shared<ReadAheadTrack>();
    PatternList<RawAudioPattern>& patterns = track->patterns;
};

}  // namespace audio
