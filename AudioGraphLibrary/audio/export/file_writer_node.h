#pragma once

#include "media/codec/audio_format.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace media {
class FFmpegAudioEncoder;
}

namespace audio {

class ChainPrerender;

// Renders the whole graph offline on a thread of its own, in 256-sample blocks from
// the seek position to the end position, and with encoding on writes the blocks to
// the export file. The last block is cut at the end position, so the file holds
// exactly the requested span. Configured on the message thread before start.
class FileWriterNode {
public:
    static constexpr int kBlockSize = 256;
    // True on the export's writer thread only: what a node hands to a file must
    // come from the blocks the writer renders, never from the device's callback.
    static bool OnWriterThread();
    // Marks the current thread as the writer's while it lives (the writer's own
    // thread, or a test rendering a node's blocks in its place).
    class WriterThreadScope {
    public:
        WriterThreadScope();
        ~WriterThreadScope();
        WriterThreadScope(const WriterThreadScope&) = delete;
        WriterThreadScope& operator=(const WriterThreadScope&) = delete;

    private:
        bool previous;
    };
    enum State { kIdle = 0, kStarting = 2, kRunning = 3, kStopping = 8, kStopped = 9 };

    FileWriterNode();
    ~FileWriterNode();
    FileWriterNode(const FileWriterNode&) = delete;
    FileWriterNode& operator=(const FileWriterNode&) = delete;

    void setGraph(juce::AudioProcessor* processor) { graph = processor; }
    void setEncode(bool on) { encode = on; }
    void setSampleRate(int rate) { inputFormat.sampleRate = rate; }
    void setInputFormat(const AudioFormat& format) { inputFormat = format; }
    void setOutputFormat(const AudioFormat& format) { outputFormat = format; }
    void setBitRate(int rate) { bitRate = rate; }
    void setTags(const std::map<std::string, std::string>& values) { tags = values; }
    void seek(double seconds) { written = static_cast<int64_t>(inputFormat.sampleRate * seconds); }
    void setEnd(double seconds) { end = static_cast<int64_t>(inputFormat.sampleRate * seconds); }
    // Chains rendered ahead of the graph's passes on helper threads (see
    // ChainPrerender); released when the writer stops.
    void setPrerenderedChains(std::vector<std::shared_ptr<ChainPrerender>> list) { chains = std::move(list); }
    // At most this many helper threads (the cores but one unless set); 0 renders in turn.
    void setMaxHelpers(int count) { maxHelpers = count; }
    // Called on the writer thread once the last block is written (not after a cancel).
    void setOnFinished(std::function<void()> callback) { onFinished = std::move(callback); }

    // Opens the export file (encoding only).
    bool prepare(const std::string& path);
    // Starts the writer thread; false (and idle again) when it cannot be started.
    bool start();
    // Ends the thread (joining it unless called on it), releases the graph and
    // finishes the file. Nothing when already stopping or stopped.
    void stop();
    // The thread ends at its next block; the export file is dropped.
    void cancel();
    // The file of this export that stop() could not finish and put in place
    // (a full disk), empty when there is none.
    const std::string& unplacedFile() const { return unplaced; }

    int getState() const { return state.load(); }
    int64_t getWritten() const { return written.load(); }
    int64_t getEnd() const { return end.load(); }
    const AudioFormat& getInputFormat() const { return inputFormat; }
    const AudioFormat& getOutputFormat() const { return outputFormat; }
    int getBitRate() const { return bitRate; }

private:
    void run();
    void JoinFinishedThread();
    void StartHelpers();
    void StopHelpers();
    void Help(size_t first, size_t step);

    std::shared_ptr<media::FFmpegAudioEncoder> encoder;
    juce::AudioProcessor* graph = nullptr;
    AudioFormat outputFormat{2, 44100, 3};
    AudioFormat inputFormat{2, 44100, 3};
    int bitRate = 192000;
    std::map<std::string, std::string> tags;
    std::atomic<int64_t> written{0};
    std::atomic<int64_t> end{0};
    int64_t begin = 0;
    juce::AudioBuffer<float> block{2, kBlockSize};
    juce::MidiBuffer midi;
    std::atomic<int> state{kIdle};
    std::thread thread;
    bool encode = false;
    std::string unplaced;
    std::atomic<bool> cancelled{false};
    std::function<void()> onFinished;
    std::vector<std::shared_ptr<ChainPrerender>> chains;
    std::vector<std::thread> helpers;
    std::atomic<bool> helpersQuit{false};
    int maxHelpers = -1;
};

}  // namespace audio
