#pragma once

#include "audio/node/piano_voices.h"
#include "audio/node/processor_base.h"

#include <atomic>
#include <cstdint>

namespace audio {

// Sounds the MIDI keyboard and the piano roll's key previews: notes 24..96 from the
// process-wide sample table, the others as a synthetic tone. Ignores the transport.
class PianoNode : public ProcessorBase {
public:
    static constexpr int kFirstSampledNote = 24;
    static constexpr int kLastSampledNote = 96;

    // `sample_rate` is the rate the samples are decoded at.
    explicit PianoNode(int sample_rate);

    void prepareToPlay(double sample_rate, int maximum_block_size) override;
    void reset() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    // Decodes encoded audio into the note's sample (2.3 s, stereo, at the node's
    // rate; silence where nothing decodes). False for a note outside 24..96.
    bool LoadPitch(const void* data, int64_t size, int note);

    void noteOn(int note) { voices.NoteOn(note); }
    void noteOff(int note) { voices.NoteOff(note); }
    void allNotesOff() { voices.AllNotesOff(); }
    // Plays the first half of the key's sample with a linear fade, once per key change.
    void previewKey(int note);

private:
    void RenderPreviews(juce::AudioBuffer<float>& buffer, const PianoSampleTable::ReadScope& table);

    PianoVoices voices;
    std::atomic<int> lastPreviewKey{-1};
};

}  // namespace audio
