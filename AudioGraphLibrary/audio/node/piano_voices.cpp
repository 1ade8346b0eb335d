/*
 * Mixes up to 128 enveloped voices into a stereo block, from table samples or a generated tone.
 * Callers on any thread only set bits in a voice's atomic request word; Render takes those bits
 * first and then changes envelopes, positions and preview flags on the audio thread. Preview flags
 * are only raised here: playing and clearing them is left to the caller, after Render.
 */
#include "audio/node/piano_voices.h"

#include <cmath>

namespace audio {

namespace {

// A sine of amplitude 0.25 riding on a square of amplitude 0.25.
float SineOnSquare(float x) {
    // The magnitude stays between 0.25 and 0.5: a sine of 1 gives 0.5, a sine of 0 gives -0.25.
    // Silence therefore has to come from the envelope.
    const float sine = std::sin(x);
    return sine > 0.0f ? 0.25f * (sine + 1.0f) : 0.25f * (sine - 1.0f);
}

// Attack, decay and release are in seconds. With sustain at 1 the decay lowers nothing, so a held
// note stays at full level.
const juce::ADSR::Parameters kVoiceEnvelope{0.01f, 0.02f, 1.0f, 0.03f};

}  // namespace

PianoVoices::PianoVoices() {
    for (int note = 0; note < kNotes; ++note) {
        Voice& voice = voices_[static_cast<size_t>(note)];
        voice.oscillator.initialise(SineOnSquare);
        // Equal temperament around note 69 at 440 Hz: note 57 gives 440 * 2^-1 = 220 Hz. Passing
        // true sets the pitch at once, without a glide.
        voice.oscillator.setFrequency(440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f), true);
    }
}

void PianoVoices::Prepare(double sample_rate) {
    // The tones are rendered a sample at a time, so the oscillators' block
    // buffer is never used: sized to a block it would cost 128 voices a block
    // each in every singing track.
    const juce::dsp::ProcessSpec setup{sample_rate, 1, 2};
    for (Voice& voice : voices_) {
        const float frequency = voice.oscillator.getFrequency();
        voice.oscillator.prepare(setup);
        voice.oscillator.setFrequency(frequency, true);
        // The rate goes first, because setParameters derives the envelope's per-sample steps from
        // it.
        voice.envelope.setSampleRate(sample_rate);
        voice.envelope.setParameters(kVoiceEnvelope);
    }
}

// Merges an event into the pending bits. An on gives 1 + 2 + 4 = 7; an off after it clears only
// the held bit and leaves 5, so a tap shorter than a block still sounds. The loop retries when
// another thread changed the word, with current reloaded by the failed exchange.
void PianoVoices::Post(int note, bool on) {
    if (note < 0 || note >= kNotes) {
        return;
    }
    std::atomic<uint32_t>& requests = voices_[static_cast<size_t>(note)].requests;
    uint32_t current = requests.load();
    uint32_t next;
    do {
        next = on ? (current | kStarted | kHeld | kEvent) : ((current & ~uint32_t{kHeld}) | kEvent);
    } while (!requests.compare_exchange_weak(current, next));
}

void PianoVoices::NoteOn(int note) { Post(note, true); }

void PianoVoices::NoteOff(int note) { Post(note, false); }

void PianoVoices::AllNotesOff() {
    for (int note = 0; note < kNotes; ++note) {
        Post(note, false);
    }
}

void PianoVoices::RequestPreview(int note) {
    if (note >= 0 && note < kNotes) {
        voices_[static_cast<size_t>(note)].requests.fetch_or(kPreview);
    }
}

void PianoVoices::ApplyRequests() {
    for (Voice& voice : voices_) {
        if (voice.requests.load(std::memory_order_relaxed) == 0) {
            continue;
        }
        // Takes all bits in one step; an event posted after this waits for the next block.
        const uint32_t requests = voice.requests.exchange(0);
        if (requests & kStarted) {
            voice.envelope.noteOn();
            voice.position = 0;
        }
        // Comes after the start, so a pending 5 starts the note and then releases it. The event
        // bit is tested because a lone preview request, 8, also lacks the held bit and must not
        // release a held key.
        if ((requests & kEvent) && !(requests & kHeld)) {
            voice.envelope.noteOff();
        }
        if (requests & kPreview) {
            voice.position = 0;
            voice.previewing = true;
        }
    }
}

void PianoVoices::RenderSampled(Voice& voice, const PianoSampleTable::Entry* entry, float* left, float* right,
                                int samples) {
    const int64_t count = entry != nullptr ? entry->count() : 0;
    // Past the end of its sample a held note stays silent, its envelope frozen.
    if (2 * (static_cast<int64_t>(voice.position) + samples) > count) {
        return;
    }
    const int64_t first = 2 * static_cast<int64_t>(voice.position);
    for (int j = 0; j < samples; ++j) {
        const float level = voice.envelope.getNextSample();
        left[j] += level * entry->Sample(first + 2 * j);
        right[j] += level * entry->Sample(first + 2 * j + 1);
    }
    // Moves by whole blocks: 101430 frames at 512 a block play 198 times, up to frame 101376, and
    // the last 54 frames are not reached.
    voice.position += samples;
}

void PianoVoices::RenderTone(Voice& voice, float* left, float* right, int samples) {
    for (int j = 0; j < samples; ++j) {
        // The oscillator adds its input to the wave, so an input of 0 gives the bare tone.
        const float value = voice.envelope.getNextSample() * voice.oscillator.processSample(0.0f);
        left[j] += value;
        right[j] += value;
    }
}

void PianoVoices::Render(juce::AudioBuffer<float>& out, const PianoSampleTable::ReadScope& table,
                         int first_sampled, int last_sampled) {
    // Runs before the channel check, so events are consumed even when the buffer has too few
    // channels to play them.
    ApplyRequests();
    if (out.getNumChannels() < 2) {
        return;
    }
    const int samples = out.getNumSamples();
    float* left = out.getWritePointer(0);
    float* right = out.getWritePointer(1);
    for (int note = 0; note < kNotes; ++note) {
        Voice& voice = voices_[static_cast<size_t>(note)];
        if (!voice.envelope.isActive()) {
            continue;
        }
        if (note >= first_sampled && note <= last_sampled) {
            RenderSampled(voice, table.Get(note), left, right, samples);
        } else {
            RenderTone(voice, left, right, samples);
        }
    }
}

}  // namespace audio
