// Export through the writer thread, with the engine put back afterwards.
#include "engine_fixture.h"

#include "audio/ai/fragment.h"
#include "audio/limiter/peak_limiter_node.h"

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

namespace context_test {
namespace {

using media_test::Probe;
using media_test::TempDir;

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
        recording_ = true;
    }
    void Stop() { recording_ = false; }
    size_t frames() const { return frames_.load(); }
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

    jack_client_t* client_ = nullptr;
    std::array<jack_port_t*, 2> ports_{};
    std::array<std::vector<float>, 2> recorded_;
    std::atomic<bool> recording_{false};
    std::atomic<size_t> frames_{0};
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

class ExportTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        audio::ExportProgressCallback = [this](double progress) {
            std::lock_guard<std::mutex> lock(mutex);
            progress_values.push_back(progress);
        };
        audio::ExportEndCallback = [this] {
            ended_on = std::this_thread::get_id();
            ++ends;
        };
    }

    // A singing track of 3 s whose first 2 s sing a tone, its reverb on; -1 when
    // the fragment is refused.
    int AddSingingTrackWithReverb(const std::string& name, int frequency) {
        const std::string source = dir.File(name);
        media_test::MakeTone(source, 2.0, 44100, 1, 0.5, frequency);
        const std::vector<uint8_t> wave = media_test::ReadBytes(source);
        const int singer = context->addTrack(0);
        const int64_t pattern = context->addAISingerPattern(singer, 0, 3, 0, 3);
        if (context->addAISingerFragment(
                singer, pattern,
                std::make_shared<audio::Fragment>(wave.data(), static_cast<int64_t>(wave.size()), 0.0, 2.0, 0.0,
                                                  0.0, 0.0, 0.0, 44100)) <= 0) {
            return -1;
        }
        context->SetPresetReverbSwitch(singer, true);
        return singer;
    }

    bool WaitForEnd() {
        return PumpUntil([this] { return ends.load() > 0; }, 60000);
    }

    bool ExportMix(const std::string& path, int bits, double start, double duration) {
        return context->exportTracksSeparately({context->getMasterNodeId()}, {path}, {}, 2, 44100, bits, start,
                                               duration);
    }

    std::mutex mutex;
    std::vector<double> progress_values;
    std::atomic<int> ends{0};
    std::thread::id ended_on;
    TempDir dir;
};

TEST_F(ExportTest, MixEndsExactlyAtTheRequestedEnd) {
    const std::string path = dir.File("mix.wav");
    ASSERT_TRUE(ExportMix(path, 16, 0.0, 2.0));
    EXPECT_TRUE(context->isExporting());
    EXPECT_FALSE(context->isStarted());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ended_on, message_thread);
    EXPECT_EQ(Probe(path, "stream=duration_ts"), "88200");
    EXPECT_EQ(Probe(path, "stream=codec_name"), "pcm_s16le");
    EXPECT_FALSE(context->isExporting());
    EXPECT_TRUE(context->isStarted());
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_FALSE(progress_values.empty());
    EXPECT_NEAR(progress_values.front(), 256.0 / 88200.0, 1e-9);
    EXPECT_DOUBLE_EQ(progress_values.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress_values.begin(), progress_values.end()));
}

TEST_F(ExportTest, LaterStartCountsProgressFromTheStartAndWrites24Bit) {
    const std::string path = dir.File("late.wav");
    ASSERT_TRUE(ExportMix(path, 24, 10.0, 2.0));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Probe(path, "stream=codec_name"), "pcm_s24le");
    EXPECT_EQ(Probe(path, "stream=duration_ts"), "88200");
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_LT(progress_values.front(), 0.01);
}

TEST_F(ExportTest, SecondExportIsRefusedAndCancelLeavesNoFile) {
    const std::string path = dir.File("long.wav");
    const std::string other = dir.File("other.wav");
    ASSERT_TRUE(ExportMix(path, 16, 0.0, 3000.0));
    media_test::LogCapture log;
    EXPECT_FALSE(ExportMix(other, 16, 0.0, 1.0));
    EXPECT_TRUE(log.Contains("Export audio failed", google::GLOG_ERROR));
    context->cancelExport();
    EXPECT_FALSE(context->isExporting());
    EXPECT_TRUE(context->isStarted());
    PumpFor(100);
    EXPECT_EQ(ends.load(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST_F(ExportTest, RangeAndTrackListAreChecked) {
    const std::string path = dir.File("x.wav");
    EXPECT_FALSE(ExportMix(path, 16, 3600.5, 1.0));
    EXPECT_FALSE(ExportMix(path, 16, 0.0, 0.0));
    media_test::LogCapture log;
    EXPECT_FALSE(context->exportTracksSeparately({}, {}, {}, 2, 44100, 16, 0.0, 1.0));
    EXPECT_FALSE(context->exportTracksSeparately({999}, {path}, {}, 2, 44100, 16, 0.0, 1.0));
    EXPECT_TRUE(log.Contains("Export audio failed", google::GLOG_ERROR));
    EXPECT_FALSE(context->isExporting());
    // A file that cannot be opened ends the export at once.
    EXPECT_FALSE(ExportMix(dir.File("missing/x.wav"), 16, 0.0, 1.0));
    EXPECT_FALSE(context->isExporting());
    EXPECT_TRUE(context->isStarted());
}

TEST_F(ExportTest, SeparateTracksGetTheirOwnFiles) {
    const std::string source = dir.File("source.wav");
    media_test::MakeTone(source, 3.0, 44100, 2);
    const int singer = context->addTrack(0);
    const int raw = context->addTrack(1);
    ASSERT_GT(context->addRawAudioPattern(raw, 0, 3, 0, 3, source), 0);
    const int64_t pattern = context->addAISingerPattern(singer, 0, 3, 0, 3);
    const std::vector<uint8_t> wave = media_test::ReadBytes(source);
    ASSERT_GT(context->addAISingerFragment(
                  singer, pattern,
                  std::make_shared<audio::Fragment>(wave.data(), static_cast<int64_t>(wave.size()), 0.0, 2.0, 0.0,
                                                    0.0, 0.0, 0.0, 44100)),
              0);
    const std::string singer_file = dir.File("singer.wav");
    const std::string raw_file = dir.File("raw.wav");
    ASSERT_TRUE(context->exportTracksSeparately({singer, raw}, {singer_file, raw_file}, {}, 2, 44100, 16, 0.0, 2.0));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Probe(singer_file, "stream=duration_ts"), "88200");
    EXPECT_EQ(Probe(raw_file, "stream=duration_ts"), "88200");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 3);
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

    context->seek(0.5);
    context->startBeat();
    PumpFor(300);
    context->stopBeat();
    context->seek(0.0);
    recorder.Start();
    context->startBeat();
    PumpFor(3000);
    context->stopBeat();
    recorder.Stop();

    const std::string path = dir.File("mix.wav");
    ASSERT_TRUE(ExportMix(path, 24, 0.0, 2.5));
    ASSERT_TRUE(WaitForEnd());
    const std::vector<float> exported = media_test::ReferenceSamples(path, 44100, 2);
    const size_t exported_frames = exported.size() / 2;
    const size_t file_start = Onset(exported, 2, exported_frames);
    constexpr size_t kCompared = 2 * 44100;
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

// A singing track with a reverb, exported twice with playback in between: the
// reverb and the limiter start from silence at each export, so whatever played
// before leaves no tail in the file and the two files are the same bytes.
TEST_F(ExportTest, ExportWithAReverbIsTheSameFileEveryTime) {
    const int singer = AddSingingTrackWithReverb("voice.wav", 440);
    ASSERT_GE(singer, 0);
    for (int preset = 0; preset < 6; ++preset) {
        SCOPED_TRACE(preset);
        context->SetPresetReverb(singer, preset, -3.0f);
        std::vector<std::vector<uint8_t>> files;
        for (int take = 0; take < 2; ++take) {
            // Sound first, so the reverb holds a tail when the export begins.
            context->seek(0.5);
            context->startBeat();
            PumpFor(300);
            context->stopBeat();
            const std::string path = dir.File("take" + std::to_string(preset) + std::to_string(take) + ".wav");
            ends = 0;
            ASSERT_TRUE(ExportMix(path, 24, 0.0, 2.5));
            ASSERT_TRUE(WaitForEnd());
            files.push_back(media_test::ReadBytes(path));
        }
        ASSERT_GT(files[0].size(), 44u);
        EXPECT_TRUE(files[0] == files[1]);
    }
}

// Singing tracks with their reverbs on are rendered side by side on the
// writer's helpers; the file is the one the writer makes rendering them in turn.
TEST_F(ExportTest, SingingTracksRenderedSideBySideGiveTheSameFile) {
    const std::vector<int> presets = {0, 2, 5};
    for (size_t t = 0; t < presets.size(); ++t) {
        const int singer =
            AddSingingTrackWithReverb("voice" + std::to_string(t) + ".wav", 300 + 170 * static_cast<int>(t));
        ASSERT_GE(singer, 0);
        context->SetPresetReverb(singer, presets[t], -3.0f);
    }
    std::vector<std::vector<uint8_t>> files;
    for (int helpers : {0, 2}) {
        SCOPED_TRACE(helpers);
        context->getExportWriter().setMaxHelpers(helpers);
        const std::string path = dir.File("helpers" + std::to_string(helpers) + ".wav");
        ends = 0;
        ASSERT_TRUE(ExportMix(path, 24, 0.0, 2.5));
        ASSERT_TRUE(WaitForEnd());
        files.push_back(media_test::ReadBytes(path));
    }
    context->getExportWriter().setMaxHelpers(-1);
    ASSERT_GT(files[0].size(), 44u);
    EXPECT_TRUE(files[0] == files[1]);
}

TEST_F(ExportTest, PlaybackAndMetronomeResumeAfterTheExport) {
    context->seek(4.0);
    context->startMetronome();
    context->startBeat();
    PumpFor(100);
    ASSERT_TRUE(ExportMix(dir.File("mix.wav"), 16, 0.0, 1.0));
    EXPECT_FALSE(context->getMetronome()->isEnabled());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(context->isPlaying());
    EXPECT_TRUE(context->getMetronome()->isEnabled());
    EXPECT_TRUE(context->getLimiter()->isPlaying());
    EXPECT_GE(context->getPlayPosition(), 4.0);
    EXPECT_LT(context->getPlayPosition(), 5.0);
}

}  // namespace
}  // namespace context_test
