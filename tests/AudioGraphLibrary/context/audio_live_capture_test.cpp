// Live playback heard through the JACK server against the export of the same
// work. The program runs alone, as a loaded machine makes the server skip cycles.
#include "export_fixture.h"

#include "audio/ai/fragment.h"

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace context_test {
namespace {

// A JACK client with two inputs that keeps what reaches them while recording.
// Chosen as the engine's output device, it hears the live playback.
class JackRecorder {
public:
    static constexpr size_t kCapacity = 44100 * 10;

    explicit JackRecorder(const char* name) {
        client_ = jack_client_open(name, JackNoStartServer, nullptr);
        if (client_ == nullptr) {
            return;
        }
        for (int c = 0; c < 2; ++c) {
            const std::string port = "in_" + std::to_string(c + 1);
            ports_[c] = jack_port_register(client_, port.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            recorded_[c].assign(kCapacity, 0.0f);
        }
        jack_set_process_callback(client_, &JackRecorder::Process, this);
        jack_set_xrun_callback(client_, &JackRecorder::XRun, this);
        jack_activate(client_);
    }
    ~JackRecorder() {
        if (client_ != nullptr) {
            jack_client_close(client_);
        }
    }
    bool ok() const { return client_ != nullptr; }
    void Start() {
        frames_ = 0;
        xruns_ = 0;
        recording_ = true;
    }
    void Stop() { recording_ = false; }
    size_t frames() const { return frames_.load(); }
    // Cycles the server reported late while recording: in such a cycle a client
    // was not run, so the recording is not one stretch of the playback.
    int xruns() const { return xruns_.load(); }
    const std::vector<float>& channel(int c) const { return recorded_[c]; }

private:
    static int Process(jack_nframes_t count, void* self_pointer) {
        auto* self = static_cast<JackRecorder*>(self_pointer);
        if (!self->recording_.load()) {
            return 0;
        }
        const size_t at = self->frames_.load();
        const size_t taken = std::min<size_t>(count, kCapacity - at);
        for (int c = 0; c < 2; ++c) {
            const auto* input = static_cast<const float*>(jack_port_get_buffer(self->ports_[c], count));
            std::copy(input, input + taken, self->recorded_[c].begin() + static_cast<std::ptrdiff_t>(at));
        }
        self->frames_.store(at + taken);
        return 0;
    }
    static int XRun(void* self_pointer) {
        auto* self = static_cast<JackRecorder*>(self_pointer);
        if (self->recording_.load()) {
            ++self->xruns_;
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    std::array<jack_port_t*, 2> ports_{};
    std::array<std::vector<float>, 2> recorded_;
    std::atomic<bool> recording_{false};
    std::atomic<size_t> frames_{0};
    std::atomic<int> xruns_{0};
};

// The first frame of a channel louder than -80 dBFS.
size_t Onset(const std::vector<float>& samples, size_t stride, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
        if (std::abs(samples[i * stride]) > 1e-4f) {
            return i;
        }
    }
    return frames;
}

// With a reverb on, the export is what live playback sends to the device, to
// within -90 dBFS, even when something sounded before the play.
TEST_F(ExportTest, ExportEqualsLivePlaybackWithAReverb) {
    JackRecorder recorder("quorvel-recorder");
    ASSERT_TRUE(recorder.ok());
    const int singer = AddSingingTrackWithReverb("voice.wav", 440);
    ASSERT_GE(singer, 0);
    context->SetPresetReverb(singer, 0, -3.0f);
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<std::string> names = context->getOutputAudioDeviceNames();
        return std::find(names.begin(), names.end(), "quorvel-recorder") != names.end();
    }));
    // The application switches from a pool thread.
    std::thread([&] { context->setOutputAudioDevice("quorvel-recorder"); }).join();
    ASSERT_TRUE(PumpUntil([&] { return context->getCurrentOutputDeviceName() == "quorvel-recorder"; }));
    PumpFor(200);

    // A loaded machine makes the server skip late cycles; such a take is played
    // again, up to a few times, so the comparison is made on one clean stretch.
    constexpr size_t kCompared = 44100 + 44100 / 2;
    constexpr int kTakes = 6;
    int take = 0;
    for (; take < kTakes; ++take) {
        context->seek(0.5);
        context->startBeat();
        PumpFor(300);
        context->stopBeat();
        context->seek(0.0);
        recorder.Start();
        context->startBeat();
        PumpFor(2500);
        context->stopBeat();
        recorder.Stop();
        if (recorder.xruns() == 0 && recorder.frames() >= kCompared + 44100 / 4) {
            break;
        }
    }
    if (take == kTakes) {
        GTEST_SKIP() << "every live take had late cycles (" << recorder.xruns() << " in the last): the machine is too "
                     << "busy to record one clean stretch";
    }

    const std::string path = dir.File("mix.wav");
    ASSERT_TRUE(ExportMix(path, 24, 0.0, 2.5));
    ASSERT_TRUE(WaitForEnd());
    const std::vector<float> exported = media_test::ReferenceSamples(path, 44100, 2);
    const size_t exported_frames = exported.size() / 2;
    const size_t file_start = Onset(exported, 2, exported_frames);
    ASSERT_LE(file_start + kCompared, exported_frames);
    // The recording holds the earlier play's tail up to the play; the played part
    // begins where the file's first 256 frames are found.
    size_t live_start = recorder.frames();
    for (size_t at = 0; at + kCompared <= recorder.frames() && live_start == recorder.frames(); ++at) {
        bool same = true;
        for (size_t i = 0; i < 256 && same; ++i) {
            same = std::abs(recorder.channel(0)[at + i] - exported[2 * (file_start + i)]) < 1e-3f;
        }
        if (same) {
            live_start = at;
        }
    }
    ASSERT_LT(live_start, recorder.frames()) << "the played tone is not in the recording";
    float largest = 0.0f;
    for (size_t i = 0; i < kCompared; ++i) {
        for (int c = 0; c < 2; ++c) {
            const float live = recorder.channel(c)[live_start + i];
            const float file = exported[2 * (file_start + i) + static_cast<size_t>(c)];
            largest = std::max(largest, std::abs(live - file));
        }
    }
    EXPECT_LE(20.0 * std::log10(std::max(largest, 1e-12f)), -90.0) << "largest difference " << largest;
}

}  // namespace
}  // namespace context_test
