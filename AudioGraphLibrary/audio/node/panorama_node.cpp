/*
 * Applies a track's pan and volume, measures its level, then mutes it and, during an export,
 * writes it to a file. That order in processBlock decides what the meter and the file get.
 * openTrackEncoder and closeTrackEncoder bound the file's life, with encoderActive telling the
 * rendering side whether the encoder may be written to.
 */
#include "audio/node/panorama_node.h"

#include "audio/engine_hooks.h"
#include "audio/export/file_writer_node.h"
#include "audio/node/export_format.h"
#include "media/codec/ffmpeg_audio_encoder.h"

#include <glog/logging.h>

#include <algorithm>

namespace audio {

PanoramaNode::PanoramaNode()
    : rmsWindowBlocks(static_cast<int>(getSampleRate() * 0.3 * 0.00390625)),
      leftWindow(rmsWindowBlocks),
      rightWindow(rmsWindowBlocks) {}

PanoramaNode::~PanoramaNode() { closeTrackEncoder(); }

bool PanoramaNode::openTrackEncoder(const std::string& path, const std::map<std::string, std::string>& tags,
                                    int channels, int sample_rate, int bits, int engine_rate) {
    encoder = media::FFmpegAudioEncoder::create();
    for (const auto& [key, value] : tags) {
        encoder->metadata[key] = value;
    }
    const media::AudioFormat input{2, engine_rate > 0 ? engine_rate : getSampleRate(), 8};
    const int format = ExportSampleFormat(path, channels, bits);
    if (ExportTakesBitRate(path)) {
        encoder->bitRate = bits;
    }
    const media::AudioFormat output{channels, sample_rate, format};
    if (format == -1 || !encoder->open(path, input, output)) {
        LOG(ERROR) << "Open " << path << " failed";
        // With the flag down, a later close does not touch an encoder that never opened.
        encoderActive.store(false);
        return false;
    }
    // Raised after open() has succeeded, so processBlock does not write to a half-opened encoder.
    encoderActive.store(true);
    return true;
}

std::string PanoramaNode::closeTrackEncoder() {
    // The exchange lets one close do the work; a repeated one, as from the destructor, returns an
    // empty string.
    if (!encoderActive.exchange(false)) {
        return std::string();
    }
    encoder->write(nullptr, 0, true);
    encoder->stop();
    return encoder->fileInPlace() ? std::string() : encoder->target();
}

void PanoramaNode::cancelTrackEncoder() {
    if (encoderActive.load()) {
        // Set before the close, so that the last write and stop() come after it.
        encoder->cancelled.store(true);
    }
    closeTrackEncoder();
}

void PanoramaNode::setPan(float pan) {
    pan = std::clamp(pan, -10.0f, 10.0f);
    // The side panned towards stays at 1 and the other falls linearly: 4 gives right 1 and left
    // 0.6, -10 gives left 1 and right 0.
    if (pan >= 0.0f) {
        panRight.store(1.0f, std::memory_order_relaxed);
        panLeft.store(1.0f - pan / 10.0f, std::memory_order_relaxed);
    } else {
        panLeft.store(1.0f, std::memory_order_relaxed);
        panRight.store(1.0f + pan / 10.0f, std::memory_order_relaxed);
    }
}

void PanoramaNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    buffer.setNotClear();
    const int samples = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    if (samples == 0 || channels == 0) {
        return;
    }
    const float volume = getGain();
    juce::FloatVectorOperations::multiply(buffer.getWritePointer(0), getPanLeft() * volume, samples);
    if (channels > 1) {
        juce::FloatVectorOperations::multiply(buffer.getWritePointer(1), getPanRight() * volume, samples);
    }

    // Post-fader, pre-mute: a muted track still shows its level.
    if (channels <= 2) {
        leftWindow.Push(buffer.getSample(0, 0));
        if (channels == 2) {
            rightWindow.Push(buffer.getSample(1, 0));
        }
    }
    const float left = leftWindow.Rms();
    // A mono block reports the left value for both sides.
    const float right = channels == 2 ? rightWindow.Rms() : left;
    const int meter = getMeterId();
    if (meter >= 0 && RmsCallback) {
        RmsCallback(meter, left, right);
    }

    if (isMuted()) {
        buffer.clear();
        buffer.setNotClear();
    }
    // Export only, from the writer's blocks (a device block between opening the
    // files and the writer's start would lengthen each file): a muted track
    // writes silence.
    if (encoderActive.load(std::memory_order_acquire) && FileWriterNode::OnWriterThread()) {
        encoder->write(buffer, false);
    }
}

}  // namespace audio
