#include <gtest/gtest.h>

#include "audio/context/audio_context.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"

namespace quorvel {
namespace {

// Run where no JACK server answers and ALSA knows no device: the engine cannot
// start, and the facade says so every time instead of keeping a silent context.
TEST(NoAudioDeviceTest, EngineWithoutDeviceIsReportedAndNotKept) {
    AudioBridge* bridge = Singleton<AudioBridge>::Instance();
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(bridge->CreateAudioSdk()) << attempt;
        EXPECT_FALSE(audio::AudioContext::Exists()) << attempt;
    }
    // A context an entry call left behind is not taken for a running engine either.
    ASSERT_FALSE(audio::AudioContext::GetInstance()->isStarted());
    EXPECT_FALSE(bridge->CreateAudioSdk());
    EXPECT_FALSE(audio::AudioContext::Exists());
}

}  // namespace
}  // namespace quorvel
