#pragma once
// An engine whose export end and progress are caught, and a folder for the files.
#include "engine_fixture.h"

#include <atomic>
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
            ended_on = std::this_thread::get_id();
            ++ends;
        };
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
    media_test::TempDir dir;
};

}  // namespace context_test
