/*
 * Builds audio fragments with known samples and renders nodes into plain vectors, so that node
 * tests can compare exact positions and values. Fragments are made without decoding: an empty
 * source is passed, then samples, range and fades are written directly. Expected values should go
 * through the same 16-bit rounding that the fragment applies.
 */
#pragma once

#include "audio/ai/fragment.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace nodes_test {

// With the default, start equals end and the fade is empty.
struct Fade {
    int start = 0;
    int end = 0;
};

// What a fragment keeps of a sample: the nearest 16-bit value.
inline float Stored(float value) { return static_cast<float>(audio::Fragment::Quantise(value)) * audio::Fragment::kUnit; }

// A fragment with known samples, positions in samples from the content start.
inline std::shared_ptr<audio::Fragment> MakeFragment(int start, const std::vector<float>& values, Fade fade_in = {},
                                                     Fade fade_out = {}) {
    static const char kNotAudio[] = "x";
    auto fragment = std::make_shared<audio::Fragment>(kNotAudio, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 44100);
    // Must come before the copy, which writes through the samples pointer and does not grow it.
    fragment->AllocateSamples(static_cast<int64_t>(values.size()));
    std::transform(values.begin(), values.end(), fragment->samples, audio::Fragment::Quantise);
    fragment->start = start;
    // The end is exclusive: 50 values from 100 on end at 150.
    fragment->end = start + static_cast<int>(values.size());
    fragment->fadeInStart = fade_in.start;
    fragment->fadeInEnd = fade_in.end;
    fragment->fadeOutStart = fade_out.start;
    fragment->fadeOutEnd = fade_out.end;
    return fragment;
}

inline std::shared_ptr<audio::Fragment> Constant(int start, int length, float value, Fade fade_in = {},
                                                 Fade fade_out = {}) {
    return MakeFragment(start, std::vector<float>(static_cast<size_t>(length), value), fade_in, fade_out);
}

// Drives a node offline block by block and collects its left channel.
template <typename Node>
std::vector<float> Render(Node& node, int blocks, int block_size, std::vector<float>* right = nullptr) {
    std::vector<float> left;
    // The buffer is neither cleared here nor between blocks, so the node has to write the whole
    // block itself. Samples are appended to the right vector, and a second call continues where
    // the node stopped.
    juce::AudioBuffer<float> buffer(2, block_size);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i) {
        node.processBlock(buffer, midi);
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block_size);
        if (right != nullptr) {
            right->insert(right->end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + block_size);
        }
    }
    return left;
}

}  // namespace nodes_test
