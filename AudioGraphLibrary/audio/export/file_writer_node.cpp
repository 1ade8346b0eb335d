#include "audio/export/file_writer_node.h"

#include "audio/engine_hooks.h"
#include "audio/export/chain_prerender.h"
#include "media/codec/ffmpeg_audio_encoder.h"

#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

namespace audio {

FileWriterNode::FileWriterNode() : encoder(media::FFmpegAudioEncoder::create()) {}

FileWriterNode::~FileWriterNode() {
    cancelled.store(true);
    if (thread.joinable()) {
        thread.join();
    }
}

bool FileWriterNode::prepare(const std::string& path) {
    if (!encode) {
        return false;
    }
    // A fresh encoder per export: the last one may have been cancelled.
    encoder = media::FFmpegAudioEncoder::create();
    encoder->bitRate = bitRate;
    for (const auto& [key, value] : tags) {
        encoder->metadata[key] = value;
    }
    if (!encoder->open(path, inputFormat, outputFormat)) {
        LOG(ERROR) << "FFmpeg open audio file " << path << " failed";
        return false;
    }
    const int frame_size = encoder->frameSize();
    LOG(ERROR) << "Burst frames length " << (frame_size > 0 ? frame_size : 1024);
    return true;
}

void FileWriterNode::JoinFinishedThread() {
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) {
        thread.join();
    }
}

bool FileWriterNode::start() {
    LOG(INFO) << "audio::FileWriterNode::start";
    const int current = state.load();
    if (current == kStarting || current == kRunning) {
        return true;
    }
    state.store(kStarting);
    cancelled.store(false);
    unplaced.clear();
    begin = written.load();
    if (graph != nullptr) {
        graph->setPlayConfigDetails(0, 2, inputFormat.sampleRate, kBlockSize);
        graph->prepareToPlay(inputFormat.sampleRate, kBlockSize);
    }
    JoinFinishedThread();
    StartHelpers();
    try {
        thread = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
        LOG(ERROR) << "Export thread could not start: " << error.what();
        StopHelpers();
        if (graph != nullptr) {
            graph->releaseResources();
        }
        state.store(kIdle);
        return false;
    }
    // The thread checks the state only after this store is visible: it waits for it.
    state.store(kRunning);
    return true;
}

namespace {
thread_local bool on_writer_thread = false;
}  // namespace

bool FileWriterNode::OnWriterThread() { return on_writer_thread; }

FileWriterNode::WriterThreadScope::WriterThreadScope() : previous(on_writer_thread) { on_writer_thread = true; }

FileWriterNode::WriterThreadScope::~WriterThreadScope() { on_writer_thread = previous; }

void FileWriterNode::run() {
    const WriterThreadScope writer_thread;
    // As on the device thread, which renders under JUCE's player: the same
    // file, and no denormals slowing the tails down.
    const juce::ScopedNoDenormals no_denormals;
    while (state.load() == kStarting) {
        std::this_thread::yield();
    }
    for (;;) {
        if (cancelled.load()) {
            return;
        }
        if (state.load() != kRunning) {
            LOG(INFO) << "Exit";
            return;
        }
        const int64_t position = written.load();
        const int64_t stop_at = end.load();
        const int count = static_cast<int>(std::clamp<int64_t>(stop_at - position, 1, kBlockSize));
        block.setSize(2, count, false, false, true);
        block.clear();
        if (graph != nullptr) {
            graph->processBlock(block, midi);
        }
        const bool done = position + count >= stop_at;
        if (encode) {
            encoder->write(block.getArrayOfReadPointers(), count, done);
        }
        written.store(position + count);
        if (ExportProgressCallback) {
            const double span = static_cast<double>(stop_at - begin);
            const double progress = span > 0 ? static_cast<double>(position + count - begin) / span : 1.0;
            ExportProgressCallback(std::clamp(progress, 0.0, 1.0));
        }
        if (done) {
            if (onFinished) {
                onFinished();
            }
            return;
        }
    }
}

void FileWriterNode::stop() {
    LOG(INFO) << "audio::FileWriterNode::stop";
    const int current = state.load();
    if (current == kStopping || current == kStopped) {
        return;
    }
    cancelled.store(true);
    state.store(kStopping);
    JoinFinishedThread();
    StopHelpers();
    if (graph != nullptr) {
        graph->releaseResources();
    }
    if (encode && encoder->isOpened()) {
        encoder->stop();
        if (!encoder->fileInPlace()) {
            unplaced = encoder->target();
        }
    }
    written.store(0);
    end.store(0);
    state.store(kStopped);
}

void FileWriterNode::StartHelpers() {
    // With one chain, or one core, the graph renders the chains in turn as usual.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int count = chains.size() > 1 ? std::min(static_cast<int>(chains.size()), cores - 1) : 0;
    if (maxHelpers >= 0) {
        count = std::min(count, maxHelpers);
    }
    if (count <= 0) {
        return;
    }
    helpersQuit.store(false);
    for (const auto& chain : chains) {
        chain->Attach();
    }
    try {
        for (int h = 0; h < count; ++h) {
            helpers.emplace_back([this, h, count] { Help(static_cast<size_t>(h), static_cast<size_t>(count)); });
        }
    } catch (const std::system_error& error) {
        // Fewer helpers than planned would leave some chains unrendered.
        LOG(ERROR) << "Export helper could not start: " << error.what();
        StopHelpers();
    }
}

void FileWriterNode::StopHelpers() {
    helpersQuit.store(true);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    helpers.clear();
    // Detached, the nodes render for the device again.
    chains.clear();
}

void FileWriterNode::Help(size_t first, size_t step) {
    // As on the device thread, which renders under JUCE's player.
    const juce::ScopedNoDenormals no_denormals;
    while (!helpersQuit.load()) {
        bool rendered = false;
        for (size_t i = first; i < chains.size(); i += step) {
            rendered = chains[i]->RenderAhead() || rendered;
        }
        if (!rendered) {
            // Every ring is full: a short nap, not a yield loop, so a helper that
            // is ahead leaves its core to the writer and the rest of the machine.
            // The writer takes a few of the kAhead blocks meanwhile.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
}

void FileWriterNode::cancel() {
    cancelled.store(true);
    if (encode) {
        encoder->cancelled.store(true);
    }
}

}  // namespace audio
