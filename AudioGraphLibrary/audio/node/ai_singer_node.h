#pragma once

#include "audio/ai/ai_singer_pattern.h"
#include "audio/node/piano_voices.h"
#include "audio/node/processor_base.h"
#include "audio/util/pattern_list.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace audio {

// Head node of a singing track: mixes the track's sounding patterns at the node's
// timeline position, or, in MIDI-record mode, plays the keyboard with piano voices.
class AISingerNode : public ProcessorBase {
public:
    AISingerNode() = default;

    void prepareToPlay(double sample_rate, int maximum_block_size) override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    // Patterns are named by the key addPattern gives.
    int64_t addPattern(double real_start, double real_end, double play_start, double play_end);
    bool removePattern(int64_t key);
    bool setPatternRange(int64_t key, double real_start, double real_end, double play_start, double play_end);
    void setPatternMute(int64_t key, bool mute);
    // Gives the fragment id, or -1 for an unknown pattern.
    int64_t addFragment(int64_t key, std::shared_ptr<Fragment> fragment);
    bool removeFragment(int64_t key, int64_t fragment_id);
    void clearFragments();
    void setVolumeCurve(int64_t key, int index, const std::vector<float>& curve);
    void setSourceVolume(float volume);
    float getSourceVolume() const { return sourceVolume.load(std::memory_order_relaxed); }

    void noteOn(int note) { voices.NoteOn(note); }
    void noteOff(int note) { voices.NoteOff(note); }
    void allNotesOff() { voices.AllNotesOff(); }
    // 1 plays the keyboard, anything else the patterns.
    void setMidiRecordMode(int mode) { midiRecordMode.store(mode, std::memory_order_relaxed); }
    // The keyboard is heard at once, so only the patterns are rendered ahead.
    bool playsAhead() const override {
        return isPlaying() && midiRecordMode.load(std::memory_order_relaxed) != 1;
    }

    // The device changed its rate: the position and every pattern's windows follow.
    void rescaleSampleRate(int new_rate);

private:
    PatternList<AISingerPattern> patterns;
    std::atomic<float> sourceVolume{1.0f};
    PianoVoices voices;
    std::atomic<int> midiRecordMode{0};
};

}  // namespace audio
