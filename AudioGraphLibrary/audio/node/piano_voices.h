#pragma once

#include "audio/node/piano_sample_table.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace audio {

// 128 voices, one per MIDI note: notes inside the sampled range play the piano
// sample table under their envelope, the others a sine-on-square tone. Note events
// may come from any thread; they are queued as per-note flags and take effect at the
// next block, so the envelopes are touched by the audio thread only.
class PianoVoices {
public:
    static constexpr int kNotes = 128;

    PianoVoices();

    // Audio side (or before playback starts).
    void Prepare(double sample_rate);

    // Any thread.
    void NoteOn(int note);
    void NoteOff(int note);
    void AllNotesOff();
    // Starts a preview of the note at the next block: its read position restarts and
    // its preview flag is raised.
    void RequestPreview(int note);

    // Audio side: applies the queued events, then adds every sounding voice into
    // channels 0 and 1 of `out` (which the caller has silenced). Sampled notes are
    // first_sampled..last_sampled.
    void Render(juce::AudioBuffer<float>& out, const PianoSampleTable::ReadScope& table, int first_sampled,
                int last_sampled);

    // Audio side: the read position shared by a held note and its preview, and the
    // preview flag.
    int& ReadPosition(int note) { return voices_[static_cast<size_t>(note)].position; }
    bool& Previewing(int note) { return voices_[static_cast<size_t>(note)].previewing; }
    bool IsActive(int note) const { return voices_[static_cast<size_t>(note)].envelope.isActive(); }

private:
    enum Request : uint32_t { kStarted = 1, kHeld = 2, kEvent = 4, kPreview = 8 };

    struct Voice {
        juce::dsp::Oscillator<float> oscillator;
        juce::ADSR envelope;
        int position = 0;
        std::atomic<uint32_t> requests{0};
        bool previewing = false;
    };

    void Post(int note, bool on);
    void ApplyRequests();
    void RenderSampled(Voice& voice, const PianoSampleTable::Entry* entry, float* left, float* right, int samples);
    static void RenderTone(Voice& voice, float* left, float* right, int samples);

    std::array<Voice, kNotes> voices_;
};

}  // namespace audio
