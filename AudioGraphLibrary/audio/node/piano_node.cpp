/*
 * Decodes key recordings into 16-bit stereo samples and mixes sounding keys and previews into each
 * block. LoadPitch publishes into the process-wide table, so a new sample reaches its other
 * readers too. Note events and previews wait as flags in the voices. A block opens one read scope,
 * lets the voices apply the flags and render, then adds the previews, which need the flags and
 * positions that step has just updated.
 */
#include "audio/node/piano_node.h"

#include "media/codec/ffmpeg_audio_decoder.h"

#include <glog/logging.h>

#include <algorithm>
#include <cstdlib>

namespace audio {

namespace {

// A sample is 2.3 s long, counted in whole frames: the product in floating point
// falls just short of 2.3 * 44100 and would cut the last frame.
int64_t SampleFrames(int rate) { return int64_t{rate} * 23 / 10; }

}  // namespace

PianoNode::PianoNode(int sample_rate) { sampleRate.store(sample_rate, std::memory_order_relaxed); }

// The base version is not called, so getSampleRate() keeps the rate LoadPitch decodes at; the
// voices alone take the playback rate.
void PianoNode::prepareToPlay(double sample_rate, int) {
    voices.Prepare(sample_rate);
}

bool PianoNode::LoadPitch(const void* data, int64_t size, int note) {
    if (note < kFirstSampledNote || note > kLastSampledNote) {
        LOG(INFO) << "audio::PianoNode::LoadPitch" << ", index " << note;
        return false;
    }
    const int rate = getSampleRate();
    const int64_t frames = SampleFrames(rate);
    // Two interleaved values a frame: at 44100 Hz, 101430 frames give 202860 values. They start at
    // zero, so a short or failed decode leaves silence.
    const auto count = static_cast<size_t>(2 * frames);
    std::vector<int16_t> values(count, 0);
    media::FFmpegAudioDecoder decoder;
    const media::AudioFormat format{2, rate, 3};
    if (size > 0 && decoder.openMemory(data, size, &format)) {
        float* decoded = nullptr;
        // Half a frame more, so that the decoder's own rounding keeps the last frame.
        const int64_t decoded_count = decoder.decode(&decoded, (static_cast<double>(frames) + 0.5) / rate);
        if (decoded != nullptr) {
            std::transform(decoded, decoded + std::min<int64_t>(decoded_count, static_cast<int64_t>(count)),
                           values.begin(), Fragment::Quantise);
            std::free(decoded);
        }
    }
    decoder.close();
    // This waits until no block is inside a read scope; a thread calling it from within its own
    // scope would wait forever.
    PianoSampleTable::Instance().Replace(note, std::move(values));
    return true;
}

void PianoNode::previewKey(int note) {
    if (note < kFirstSampledNote || note > kLastSampledNote) {
        return;
    }
    // Repeating the key in preview requests nothing. The preview's end puts back -1, so the same
    // key can then sound again.
    if (lastPreviewKey.exchange(note) != note) {
        voices.RequestPreview(note);
    }
}

void PianoNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    buffer.clear();
    const PianoSampleTable::ReadScope table(PianoSampleTable::Instance());
    voices.Render(buffer, table, kFirstSampledNote, kLastSampledNote);
    RenderPreviews(buffer, table);
    buffer.setNotClear();
}

void PianoNode::RenderPreviews(juce::AudioBuffer<float>& buffer, const PianoSampleTable::ReadScope& table) {
    if (buffer.getNumChannels() < 2) {
        return;
    }
    const int samples = buffer.getNumSamples();
    float* left = buffer.getWritePointer(0);
    float* right = buffer.getWritePointer(1);
    for (int note = kFirstSampledNote; note <= kLastSampledNote; ++note) {
        bool& previewing = voices.Previewing(note);
        if (!previewing) {
            continue;
        }
        const PianoSampleTable::Entry* entry = table.Get(note);
        const int64_t count = entry != nullptr ? entry->count() : 0;
        // 202860 values give a quarter of 50715 frames, the preview's length. Blocks play whole or
        // not at all: at 512 samples, 99 blocks reach frame 50688 and the next ends the preview. A
        // missing entry counts 0, so it ends before entry is dereferenced.
        const int64_t half = count / 2;
        const int64_t quarter = half / 2;
        int& position = voices.ReadPosition(note);
        // A preview plays the first half of the sample, fading linearly to zero.
        if (2 * (static_cast<int64_t>(position) + samples) > half) {
            previewing = false;
            int expected = note;
            // Resets the key only if it is still this note; a newer key stays recorded.
            lastPreviewKey.compare_exchange_strong(expected, -1);
            continue;
        }
        for (int j = 0; j < samples; ++j) {
            const int64_t frame = position + j;
            const float fade = static_cast<float>(quarter - frame) / static_cast<float>(quarter);
            left[j] += fade * entry->Sample(2 * frame);
            right[j] += fade * entry->Sample(2 * frame + 1);
        }
        position += samples;
    }
}

}  // namespace audio
