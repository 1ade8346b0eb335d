/*
 * Sets up a started engine for tests that write audio files and notes what the export hooks
 * report. A test adds a track, starts an export, then pumps engine messages until the end hook has
 * been counted. Both hooks capture the fixture, and the base TearDown clears them while its
 * members still exist.
 */
#pragma once
// An engine whose export end and progress are caught, and a folder for the files.
#include "engine_fixture.h"

#include "audio/ai/fragment.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace context_test {

class ExportTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        audio::ExportProgressCallback = [this](double progress) {
            std::lock_guard<std::mutex> lock(mutex);
            progress_values.push_back(progress);
        };
        audio::ExportEndCallback = [this] {
            // Stored before the count rises, so a test that has seen ends above zero can read the
            // thread id.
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
        // Zero counts as a refusal too, and the reverb is then left off.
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
        // The count is not reset here: after one finished export, a second wait would return at
        // once.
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
    media_test::TempDir dir;
};

}  // namespace context_test
