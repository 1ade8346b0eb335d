#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include "audio/context/audio_context.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"

namespace quorvel::test {

// The audio engine on the JACK dummy server for the life of the object, so
// tracks and patterns the roll adds reach real nodes.
class EngineScope {
public:
    EngineScope() {
        audio::AudioContext::SetPreferredDeviceType("JACK");
        // A JACK server shared by parallel tests now and then refuses a client.
        for (int attempt = 0; attempt < 3 && !started_; ++attempt) {
            started_ = Singleton<AudioBridge>::Instance()->CreateAudioSdk();
            if (!started_) {
                if (audio::AudioContext::Exists()) {
                    audio::AudioContext::GetInstance()->destroy();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        }
    }
    ~EngineScope() {
        Singleton<AudioBridge>::Instance()->DestroyAudioSdk();
        QCoreApplication::processEvents();
    }
    bool started() const { return started_; }

private:
    bool started_ = false;
};

}  // namespace quorvel::test
