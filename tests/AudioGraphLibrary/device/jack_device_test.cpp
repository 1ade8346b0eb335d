// The test machines have no sound card: the test command runs a JACK server on its
// dummy backend. This checks that JUCE opens it as a real output that calls back at
// real-time pace, which the engine and start-up tests rely on.
#include <gtest/gtest.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include "audio/context/cached_scan_device_manager.h"
#include "audio/context/jack_preparation.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

class CountingCallback : public juce::AudioIODeviceCallback {
public:
    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const* outputs,
                                          int num_outputs, int num_samples,
                                          const juce::AudioIODeviceCallbackContext&) override {
        for (int channel = 0; channel < num_outputs; ++channel) {
            if (outputs[channel] != nullptr) {
                juce::FloatVectorOperations::clear(outputs[channel], num_samples);
            }
        }
        samples_ += num_samples;
    }
    void audioDeviceAboutToStart(juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    long long Samples() const { return samples_.load(); }

private:
    std::atomic<long long> samples_{0};
};

TEST(JackDeviceTest, JackOutputOpensAndCallsBackAtRealTimePace) {
    juce::ScopedJuceInitialiser_GUI juce_init;
    juce::AudioDeviceManager manager;
    manager.setCurrentAudioDeviceType("JACK", true);
    const juce::String error = manager.initialiseWithDefaultDevices(0, 2);
    ASSERT_TRUE(error.isEmpty()) << error;
    juce::AudioIODevice* device = manager.getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(manager.getCurrentAudioDeviceType(), "JACK");
    ASSERT_TRUE(device->isOpen());

    CountingCallback callback;
    manager.addAudioCallback(&callback);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    manager.removeAudioCallback(&callback);

    const double played_seconds = static_cast<double>(callback.Samples()) / device->getCurrentSampleRate();
    // A device check, not a timing test: anything near real time will do.
    EXPECT_GT(played_seconds, 0.5 * elapsed);
    EXPECT_LT(played_seconds, 2.0 * elapsed);
}

}  // namespace

namespace {

// A type with one output whose scans are counted and whose list change can be
// reported at will.
class CountingType : public juce::AudioIODeviceType {
public:
    explicit CountingType(int* scans) : juce::AudioIODeviceType("Counting"), scans_(scans) {}
    void scanForDevices() override { ++*scans_; }
    juce::StringArray getDeviceNames(bool input) const override {
        return input ? juce::StringArray() : juce::StringArray("out " + juce::String(*scans_));
    }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override { return nullptr; }
    void ReportChange() { callDeviceChangeListeners(); }

private:
    int* scans_;
};

struct ChangeCounter : juce::AudioIODeviceType::Listener {
    void audioDeviceListChanged() override { ++changes; }
    int changes = 0;
};

TEST(CachedScanDeviceType, ScansOnlyWhenTheListMayHaveChanged) {
    struct Case {
        std::chrono::milliseconds fresh_for;
        int scans_after_report;
    };
    // A report makes the next scan real, unless the list is younger than the
    // freshness window.
    for (const Case c : {Case{std::chrono::milliseconds(0), 2}, Case{std::chrono::hours(1), 1}}) {
        int scans = 0;
        auto wrapped = std::make_unique<CountingType>(&scans);
        CountingType* inner = wrapped.get();
        audio::CachedScanDeviceType type(std::move(wrapped), c.fresh_for);
        ChangeCounter listener;
        type.addListener(&listener);
        EXPECT_EQ(type.getTypeName(), "Counting");
        type.scanForDevices();
        type.scanForDevices();
        EXPECT_EQ(scans, 1);
        EXPECT_EQ(type.getDeviceNames(false), juce::StringArray("out 1"));

        inner->ReportChange();
        EXPECT_EQ(listener.changes, 1);
        type.scanForDevices();
        type.scanForDevices();
        EXPECT_EQ(scans, c.scans_after_report);

        type.Rescan();
        EXPECT_EQ(scans, c.scans_after_report + 1);
        type.removeListener(&listener);
    }
}

// The set-up the engine makes: JACK chosen, then opened with the defaults.
// JUCE asks for three scans; one is made.
TEST(CachedScanDeviceType, SettingUpJackScansItOnce) {
    juce::ScopedJuceInitialiser_GUI juce_init;
    audio::CachedScanDeviceManager manager;
    manager.setCurrentAudioDeviceType("JACK", true);
    const juce::String error = manager.initialise(0, 2, nullptr, true);
    ASSERT_TRUE(error.isEmpty()) << error;
    ASSERT_NE(manager.getCurrentAudioDevice(), nullptr);
    ASSERT_EQ(manager.getCurrentAudioDeviceType(), "JACK");
    audio::CachedScanDeviceType* type = manager.currentCachedType();
    ASSERT_NE(type, nullptr);
    type->scanForDevices();
    EXPECT_EQ(type->scanCount(), 1);
    EXPECT_FALSE(type->getDeviceNames(false).isEmpty());
}

// The editor's start: JACK's scan and device are prepared on a thread of their
// own, and the device manager set up afterwards takes them over once; a later
// manager scans for itself again.
TEST(PreparedJack, TheSetUpTakesOverThePreparedScanAndDevice) {
    juce::ScopedJuceInitialiser_GUI juce_init;
    audio::PreparedJack::Start();
    audio::PreparedJack::Start();
    for (int round = 0; round < 2; ++round) {
        audio::CachedScanDeviceManager manager;
        manager.setCurrentAudioDeviceType("JACK", true);
        const juce::String error = manager.initialise(0, 2, nullptr, true);
        ASSERT_TRUE(error.isEmpty()) << error;
        juce::AudioIODevice* device = manager.getCurrentAudioDevice();
        ASSERT_NE(device, nullptr);
        EXPECT_TRUE(device->isOpen());
        audio::CachedScanDeviceType* type = manager.currentCachedType();
        ASSERT_NE(type, nullptr);
        type->scanForDevices();
        EXPECT_EQ(type->scanCount(), 1);
        EXPECT_EQ(type->getIndexOfDevice(device, false), type->getDefaultDeviceIndex(false));
        EXPECT_EQ(audio::PreparedJack::TakeType(), nullptr);

        CountingCallback callback;
        manager.addAudioCallback(&callback);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (callback.Samples() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        manager.removeAudioCallback(&callback);
        EXPECT_GT(callback.Samples(), 0) << "round " << round;
    }
}

}  // namespace
