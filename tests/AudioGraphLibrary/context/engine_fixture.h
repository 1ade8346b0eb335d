#pragma once

#include "../media/media_test_support.h"
#include "audio/context/audio_context.h"
#include "audio/context/message_dispatch.h"
#include "audio/engine_hooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace context_test {

// A started engine on the JACK dummy server; the test thread is its message thread.
class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { audio::AudioContext::SetPreferredDeviceType("JACK"); }

    void SetUp() override {
        // A JACK server shared by parallel tests now and then refuses a client for a
        // moment; a device check should not fail on that.
        for (int attempt = 0; attempt < 3; ++attempt) {
            context = audio::AudioContext::GetInstance();
            if (context->create()) {
                break;
            }
            context->destroy();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            context = nullptr;
        }
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(context->start());
        message_thread = std::this_thread::get_id();
    }

    void TearDown() override {
        ClearHooks();
        if (audio::AudioContext::Exists()) {
            audio::AudioContext::GetInstance()->destroy();
        }
    }

    static void ClearHooks() {
        audio::PlayPositionCallback = nullptr;
        audio::ExportProgressCallback = nullptr;
        audio::ExportEndCallback = nullptr;
        audio::AudioDeviceListChangedCallback = nullptr;
        audio::SampleRateResetCallback = nullptr;
        audio::MidiNoteCallback = nullptr;
        audio::MidiMachineControlCallback = nullptr;
        audio::PluginConnectionCallback = nullptr;
        audio::PluginPlayCallback = nullptr;
        audio::PluginStopCallback = nullptr;
        audio::PluginSeekCallback = nullptr;
    }

    // Runs the engine's messages here, as the GUI loop would, until `done` holds.
    // The bound only ends a failing wait; a loaded machine may need seconds.
    static bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 20000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            audio::DispatchEngineMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static void PumpFor(int ms) {
        PumpUntil([] { return false; }, ms);
    }

    audio::AudioContext* context = nullptr;
    std::thread::id message_thread;
};

}  // namespace context_test
