// The test machines have no sound card: the test command runs a JACK server on its
// dummy backend. This checks that JUCE opens it as a real output that calls back at
// real-time pace, which the engine and start-up tests rely on.
#include <gtest/gtest.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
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
