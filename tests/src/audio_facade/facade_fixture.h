#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>

#include <chrono>
#include <memory>
#include <thread>

#include "../core/support/core_test_support.h"
#include "audio/context/audio_context.h"
#include "audio/node/panorama_node.h"
#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/audio_control.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel::test {

// Records the rendering requests sent on the bus and answers them when told to.
class RenderingRequests : public QObject {
public:
    RenderingRequests() {
        connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering, this,
                [this](const WorkRenderingRequestEvent& event) { requests.append(event); });
    }
    QList<int> Types() const {
        QList<int> types;
        for (const WorkRenderingRequestEvent& event : requests) {
            types.append(event.type);
        }
        return types;
    }
    static void Answer(int type, PatternID pattern = {}, std::int64_t fragment_id = 0) {
        WorkRenderingResponseEvent response;
        response.type = type;
        response.pattern = pattern;
        response.fragment_id = fragment_id;
        emit Singleton<ModelProvider>::Instance()->SnRepRenderingByWorkRendering(response);
    }

    QList<WorkRenderingRequestEvent> requests;
};

// The audio facade over a started engine on the JACK dummy server, with a current
// work of the test's making. The facade objects are the program's singletons, so
// every test puts the state it relies on back.
class FacadeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { audio::AudioContext::SetPreferredDeviceType("JACK"); }

    void SetUp() override {
        bridge = Singleton<AudioBridge>::Instance();
        control = Singleton<AudioControl>::Instance();
        // A JACK server shared by parallel tests now and then refuses a client.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            started = bridge->CreateAudioSdk();
            if (!started) {
                if (audio::AudioContext::Exists()) {
                    audio::AudioContext::GetInstance()->destroy();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        }
        ASSERT_TRUE(started);
        context = audio::AudioContext::GetInstance();
        work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->AddTone(0, QStringLiteral("C"));
        work->set_duration(115200);
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, work);
    }

    void TearDown() override {
        control->StopMidiRecord();
        control->SetPlayState(false);
        control->set_params_ready(true);
        bridge->DestroyAudioSdk();
        // Queued hand-overs of this test must not reach the next one.
        QCoreApplication::processEvents();
    }

    std::shared_ptr<SingTrack> AddSingTrack(const QString& singer = QStringLiteral("singer")) {
        auto track = std::make_shared<SingTrack>(QStringLiteral("#ff0000"), singer);
        work->AddTrack(track);
        return track;
    }
    std::shared_ptr<AudioTrack> AddAudioTrack() {
        auto track = std::make_shared<AudioTrack>();
        work->AddTrack(track);
        return track;
    }

    // The first node of a kind made after a track's head node: its own one.
    template <typename Processor>
    Processor* NodeAfter(int head_id) const {
        Processor* found = nullptr;
        juce::uint32 best = 0;
        for (auto* node : context->getGraph()->getNodes()) {
            auto* processor = dynamic_cast<Processor*>(node->getProcessor());
            const juce::uint32 uid = node->nodeID.uid;
            if (processor != nullptr && uid > static_cast<juce::uint32>(head_id) && (found == nullptr || uid < best)) {
                found = processor;
                best = uid;
            }
        }
        return found;
    }

    // The last node of a track's chain, which carries its volume, pan and mute.
    audio::PanoramaNode* PanoramaOf(int head_id) const { return NodeAfter<audio::PanoramaNode>(head_id); }

    // A tone made with sox in the test's folder.
    QString MakeTone(const QString& name, double seconds, int frequency = 440) const {
        const QString path = folder.Path() + QLatin1Char('/') + name;
        QProcess sox;
        sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                          QStringLiteral("-c"), QStringLiteral("2"), path, QStringLiteral("synth"),
                                          QString::number(seconds), QStringLiteral("sine"),
                                          QString::number(frequency)});
        EXPECT_TRUE(sox.waitForFinished(10000));
        EXPECT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().constData();
        return path;
    }

    // Fires an engine hook from a thread of its own, as the engine's threads do.
    template <typename Fire>
    static void FromEngineThread(Fire fire) {
        std::thread thread(fire);
        thread.join();
    }

    static inline int next_work_id = 1000;
    ScopedDataRoot folder;
    AudioBridge* bridge = nullptr;
    AudioControl* control = nullptr;
    audio::AudioContext* context = nullptr;
    std::shared_ptr<Work> work;
};

}  // namespace quorvel::test
