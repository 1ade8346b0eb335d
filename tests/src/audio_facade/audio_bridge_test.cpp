/*
 * Drives the audio bridge against a started engine and checks both sides of each hand-over: the
 * ids, times and flags written back to tracks and patterns, and the gains and mutes the engine's
 * nodes end up with. A work is first loaded through InitWorks, which waits for an answer on the
 * rendering bus; after that single tracks, patterns, levels and tempo changes are passed on by
 * direct calls. Bridge, engine and current work are shared program state, so a test that takes a
 * part down relies on the fixture, or on its own last lines, to bring it back.
 */
#include <QFile>

#include "audio/engine_hooks.h"
#include "audio/node/ai_singer_node.h"
#include "facade_fixture.h"
#include "models/service/undo_module_service.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

using test::RenderingRequests;

class AudioBridgeTest : public test::FacadeTest {};

TEST_F(AudioBridgeTest, InitWorksLoadsOnceAfterTheReleaseAnswerAndCompletesAnEmptyWork) {
    auto bare = std::make_shared<Work>();
    bare->set_duration(115200);
    // The loop is set the wrong way round, 7680 to 1920, and the work has no tempo, beat or tone.
    // InitWorks must swap the ends and fill in the rest before any answer arrives, which is why
    // those checks stand ahead of the first Answer.
    bare->set_loop_start(7680);
    bare->set_loop_end(1920);
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, bare);
    // A singer the registry knows: for an unknown one the parameters would wait
    // for the account's singer list.
    auto known = std::make_shared<AISinger>();
    known->set_id(QStringLiteral("s"));
    Singleton<SingerRegistry>::Instance()->AppendSingerIfNew(known);
    auto track = std::make_shared<SingTrack>(QStringLiteral("#00ff00"), QStringLiteral("s"));
    bare->AddTrack(track);
    auto audio_track = std::make_shared<AudioTrack>();
    bare->AddTrack(audio_track);

    // Made before InitWorks, since it records only requests sent while it exists.
    RenderingRequests bus;
    QSignalSpy cleared(Singleton<UndoModuleService>::Instance(), &UndoModuleService::ClearUndoStack);
    bridge->InitWorks();
    bridge->InitWorks();  // shown again before the answer: still one load
    // Each call sends its own request of type 5. What happens once is the load, counted further
    // down by ClearUndoStack.
    EXPECT_EQ(bus.Types(), (QList<int>{5, 5}));
    ASSERT_EQ(bare->tempo_count(), 1);
    EXPECT_FLOAT_EQ(bare->GetTempo(0)->bpm(), 120.0f);
    ASSERT_EQ(bare->beat_count(), 1);
    EXPECT_EQ(bare->GetBeat(0)->numerator(), 4);
    EXPECT_EQ(bare->GetBeat(0)->denominator(), 4);
    ASSERT_EQ(bare->tone_count(), 1);
    EXPECT_EQ(bare->GetTone(0)->text(), QStringLiteral("-"));
    EXPECT_EQ(bare->loop_start(), 1920);
    EXPECT_EQ(bare->loop_end(), 7680);

    // Answers of other types must not start the load: the undo stack is still untouched and the
    // track has no engine id, which shows as a negative number.
    RenderingRequests::Answer(0);
    RenderingRequests::Answer(1);
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_LT(track->audio_track_id(), 0);

    // The type 3 answer is what triggers the load. The second one finds nothing left to load, so
    // ClearUndoStack stays at one signal and the tracks keep distinct ids.
    RenderingRequests::Answer(3);
    RenderingRequests::Answer(3);
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_GE(track->audio_track_id(), 0);
    EXPECT_GE(audio_track->audio_track_id(), 0);
    EXPECT_NE(track->audio_track_id(), audio_track->audio_track_id());
    // The parameters follow shortly after the load.
    ASSERT_TRUE(test::WaitUntil([&] { return bus.Types().contains(1); }, 2000));
    EXPECT_EQ(bus.Types().count(1), 1);
    EXPECT_EQ(bus.Types().count(2), 1);  // the playhead went to the start
}

// The counterpart to the empty work: the fixture's work already has a tempo, a beat and a tone,
// and its loop runs forwards. Counts staying at 1 show that no default was added, and the tone "C"
// that none was overwritten with "-".
TEST_F(AudioBridgeTest, InitWorksLeavesACompleteWorkAsItIs) {
    work->set_loop_start(0);
    work->set_loop_end(7680);
    RenderingRequests bus;
    bridge->InitWorks();
    RenderingRequests::Answer(3);
    ASSERT_TRUE(test::WaitUntil([&] { return bus.Types().contains(1); }, 2000));
    EXPECT_EQ(work->tempo_count(), 1);
    EXPECT_EQ(work->beat_count(), 1);
    ASSERT_EQ(work->tone_count(), 1);
    EXPECT_EQ(work->GetTone(0)->text(), QStringLiteral("C"));
    EXPECT_EQ(work->loop_end(), 7680);
}

TEST_F(AudioBridgeTest, LevelsReachTheEngineAsLinearGains) {
    auto sing = AddSingTrack();
    auto audio_track = AddAudioTrack();
    struct Row {
        float db;
        float gain;
    };
    // The gain is 10^(dB/20): -6 dB gives 10^-0.3, about 0.501, and 6 dB gives about 1.995. The 0
    // dB row comes last, so it must undo an earlier gain and can't pass on an untouched node.
    for (const Row row : {Row{-6.0f, 0.501f}, Row{6.0f, 1.995f}, Row{0.0f, 1.0f}}) {
        SCOPED_TRACE(row.db);
        sing->set_volume(row.db);
        audio_track->set_volume(row.db);
        // Only the first row finds the tracks without engine ids. It therefore tests a volume set
        // before the track is added, while the later rows test a change to a track already in the
        // graph.
        if (sing->audio_track_id() < 0) {
            bridge->AddTrack(sing, true);
            bridge->AddTrack(audio_track, true);
        } else {
            bridge->ModifyTrackVolume(sing);
            bridge->ModifyTrackVolume(audio_track);
        }
        EXPECT_NEAR(PanoramaOf(sing->audio_track_id())->getGain(), row.gain, 0.001f);
        EXPECT_NEAR(PanoramaOf(audio_track->audio_track_id())->getGain(), row.gain, 0.001f);
    }
    work->master().set_volume(-6.0f);
    bridge->ModifyMasterVolume();
    EXPECT_NEAR(context->getMasterGain()->getGain(), 0.501f, 0.001f);

    // A known singer's own level comes on top, on the singer node.
    auto singer = std::make_shared<AISinger>();
    singer->set_id(QStringLiteral("bridge-quiet-singer"));
    singer->set_metadata(std::make_shared<SingerMetadata>());
    singer->metadata()->set_volume(-6.0f);
    // The singer is registered before the track is added, because its level has to be known when
    // the bridge builds the track's node. The id is used by no other test in this file, as the
    // registry outlives the test.
    Singleton<SingerRegistry>::Instance()->AppendSingerIfNew(singer);
    auto quiet = AddSingTrack(QStringLiteral("bridge-quiet-singer"));
    bridge->AddTrack(quiet, true);
    // The track's id is also the graph id of its head node, which for a singing track is the
    // singer node. The singer's level sits there, apart from the track's own volume on the
    // panorama node.
    auto* node = dynamic_cast<audio::AISingerNode*>(
        context->getGraph()->getNodeForId(juce::AudioProcessorGraph::NodeID(quiet->audio_track_id()))->getProcessor());
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->getSourceVolume(), 0.501f, 0.001f);
}

TEST_F(AudioBridgeTest, SoloSilencesTheOthersAndASoloedMutedTrackStaysSilent) {
    auto a = AddSingTrack();
    auto b = AddSingTrack();
    auto c = AddAudioTrack();
    for (const auto& track : work->tracks()) {
        bridge->AddTrack(track, false);
    }
    // A row holds the solo and mute flags of the three tracks, then the silence expected for each.
    // A track is silent if it is muted, or if some track is soloed and it is not. In "soloed and
    // muted", a is silent through its mute, and b and c through a's solo, although nothing is
    // heard at all.
    struct Row {
        const char* name;
        bool a_solo, a_mute, b_solo, b_mute, c_solo, c_mute;
        bool a_silent, b_silent, c_silent;
    };
    const Row rows[] = {
        {"mute alone decides", false, false, false, true, false, false, false, true, false},
        {"one solo, another muted", true, false, false, true, false, false, false, true, true},
        {"soloed and muted", true, true, false, false, false, false, true, true, true},
        {"two solos", true, false, false, false, true, false, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        a->set_solo(row.a_solo);
        a->set_mute(row.a_mute);
        b->set_solo(row.b_solo);
        b->set_mute(row.b_mute);
        c->set_solo(row.c_solo);
        c->set_mute(row.c_mute);
        // Takes no track, because one solo flag changes what the others do; a single call has to
        // bring all three nodes up to date. The rows run on the same nodes, so mutes left by the
        // previous row must also be lifted.
        bridge->ModifySoloOrMute();
        EXPECT_EQ(PanoramaOf(a->audio_track_id())->isMuted(), row.a_silent);
        EXPECT_EQ(PanoramaOf(b->audio_track_id())->isMuted(), row.b_silent);
        EXPECT_EQ(PanoramaOf(c->audio_track_id())->isMuted(), row.c_silent);
    }
}

TEST_F(AudioBridgeTest, AudioPatternWithAMissingFileIsReportedOnceAndNotLoaded) {
    auto track = AddAudioTrack();
    bridge->AddTrack(track, true);
    auto pattern = std::make_shared<AudioPattern>(folder.Path() + QStringLiteral("/gone.wav"), QString(), 1920, 3840,
                                                  0, 3840);
    // Set to true on purpose, so that the check below proves AddPattern cleared the flag when the
    // file could not be opened.
    pattern->set_is_loaded(true);
    track->AddPattern(pattern);
    QSignalSpy refreshed(bridge, &AudioBridge::RefreshAudioPatternResult);
    bridge->AddPattern(pattern);
    EXPECT_FALSE(pattern->is_loaded());
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(pattern->id.audio_pattern_id, -1);
    EXPECT_EQ(pattern->id.audio_track_id, -1);
    // Placed in seconds all the same, at 120 bpm.
    EXPECT_DOUBLE_EQ(pattern->real_start_time(), 2.0);
    EXPECT_DOUBLE_EQ(pattern->real_duration_time(), 4.0);
    // Never in the engine, so removing it asks nothing of the engine.
    bridge->RemovePattern(pattern);
    // The condition is never true, so this waits the full 100 ms and gives a late signal the
    // chance to show up in the count.
    test::WaitUntil([] { return false; }, 100);
    EXPECT_EQ(refreshed.count(), 1);
}

TEST_F(AudioBridgeTest, AudioPatternUnderANonAsciiPathLoadsAndDeliversItsWaveform) {
    const QString path = MakeTone(QStringLiteral("伴奏 一.wav"), 1.5);
    auto track = AddAudioTrack();
    auto pattern = std::make_shared<AudioPattern>(path, QString(), 0, 1440, 0, 1440);
    pattern->set_rising_falling_tone(2.0f);
    // The pattern joins the track before the bridge sees the track, so AddTrack has to load it as
    // well; AddPattern is not called on the bridge here.
    track->AddPattern(pattern);
    QSignalSpy refreshed(bridge, &AudioBridge::RefreshAudioPatternResult);
    bridge->AddTrack(track, true);
    EXPECT_TRUE(pattern->is_loaded());
    EXPECT_GE(pattern->id.audio_pattern_id, 0);
    EXPECT_EQ(pattern->id.audio_track_id, track->audio_track_id());
    // The pattern has its ids as soon as AddTrack returns, but the waveform comes later. By the
    // time it is ready the refresh signal has been sent twice.
    ASSERT_TRUE(test::WaitUntil([&] { return pattern->waveform_ready(); }));
    EXPECT_EQ(refreshed.count(), 2);
    EXPECT_EQ(pattern->waveform_sample_rate(), context->getSampleRate());
    ASSERT_EQ(pattern->waveform_count(), 2);
    // The tone is written at 44100 Hz, yet its length is expected in samples at the engine's rate,
    // within 0.01 s. At 48000 Hz that would be 72000 samples, give or take 480.
    EXPECT_NEAR(pattern->waveform()->sample_count(), 1.5 * context->getSampleRate(), 0.01 * context->getSampleRate());
    EXPECT_NEAR(bridge->GetAudioFileDuration(path), 1.5, 0.01);
    EXPECT_DOUBLE_EQ(bridge->GetAudioFileDuration(folder.Path() + QStringLiteral("/none.wav")), 0.0);
}

TEST_F(AudioBridgeTest, TempoChangeKeepsAudioInSecondsAndMarksSingingForRendering) {
    const QString path = MakeTone(QStringLiteral("a.wav"), 4.0);
    auto audio_track = AddAudioTrack();
    // The four numbers are position, length, play position and play length in ticks. At 120 bpm,
    // 960 ticks make a second, so they stand for 2 s, 4 s, 0.5 s and 2 s.
    auto clip = std::make_shared<AudioPattern>(path, QString(), 1920, 3840, 480, 1920);
    audio_track->AddPattern(clip);
    auto sing = AddSingTrack();
    auto phrase = std::make_shared<SingPattern>(0, 3840);
    sing->AddPattern(phrase);
    bridge->AddTrack(audio_track, false);
    bridge->AddTrack(sing, true);
    EXPECT_GE(phrase->id.audio_pattern_id, 0);
    // Cleared after the tracks are added, so a set flag at the end can only come from the tempo
    // change.
    phrase->is_dirty.store(false);

    // The work changes first and the bridge follows on RefreshAllPatterns. At 60 bpm a second has
    // 480 ticks, so keeping the seconds halves each tick value of the clip, for instance 480 to
    // 240.
    work->ModifyTempo(0, 60.0f);
    QSignalSpy expand(bridge, &AudioBridge::SnModifyPatternToExpand);
    bridge->RefreshAllPatterns();
    // 2 s in at 60 bpm is tick 960; the clip's 4 s are 1920 ticks.
    EXPECT_EQ(clip->real_pos(), 960);
    EXPECT_EQ(clip->real_dur(), 1920);
    EXPECT_EQ(clip->play_pos(), 240);
    EXPECT_EQ(clip->play_dur(), 960);
    ASSERT_EQ(expand.count(), 1);
    // The signal carries the tick where the moved clip now ends, 2880.
    EXPECT_EQ(expand.first().at(0).toInt(), 960 + 1920);
    EXPECT_TRUE(phrase->is_dirty.load());
}

TEST_F(AudioBridgeTest, DeviceRateChangeMarksEverySingPatternForRendering) {
    auto sing = AddSingTrack();
    auto phrase = std::make_shared<SingPattern>(0, 1920);
    // The pattern is never given to the bridge. The rate change must reach it through the current
    // work, and at once, as the flag is read straight after the call.
    sing->AddPattern(phrase);
    phrase->is_dirty.store(false);
    audio::NotifySampleRateReset();
    EXPECT_TRUE(phrase->is_dirty.load());
    phrase->is_dirty.store(false);
    // Once released, the bridge no longer reacts to the hook, so the flag stays clear.
    bridge->ReleaseAudioBridge();
    audio::NotifySampleRateReset();
    EXPECT_FALSE(phrase->is_dirty.load());
    // The bridge is a singleton, so the callbacks are put back for the tests that follow.
    bridge->InitAudioCallback();
}

// A context left behind by a call that found no device has no mixer: tracks and
// patterns wait for a started engine instead of reaching it.
TEST_F(AudioBridgeTest, TracksAndPatternsAreRefusedUntilTheEngineStarts) {
    bridge->DestroyAudioSdk();
    // The fixture's `context` was taken before the teardown, so this test works with the new
    // instance only.
    audio::AudioContext* unstarted = audio::AudioContext::GetInstance();
    ASSERT_FALSE(unstarted->isStarted());
    for (const bool singing : {true, false}) {
        std::shared_ptr<PatternTrack> track;
        std::shared_ptr<Pattern> pattern;
        if (singing) {
            track = AddSingTrack();
            pattern = std::make_shared<SingPattern>(0, 3840);
        } else {
            track = AddAudioTrack();
            pattern = std::make_shared<AudioPattern>(MakeTone(QStringLiteral("b.wav"), 1.0), QString(), 0, 1920, 0,
                                                     1920);
        }
        track->AddPattern(pattern);
        QSignalSpy loaded(bridge, &AudioBridge::RefreshAudioPatternResult);
        // Offers the pattern twice, once inside its track and once by itself. Both calls must
        // leave the ids at their unset values and send no refresh signal.
        bridge->AddTrack(track, true);
        bridge->AddPattern(pattern);
        EXPECT_EQ(track->audio_track_id(), -1) << singing;
        EXPECT_EQ(pattern->id.audio_pattern_id, PatternID().audio_pattern_id) << singing;
        EXPECT_EQ(loaded.count(), 0) << singing;
    }
    // The refused calls must not have replaced the context either.
    EXPECT_EQ(audio::AudioContext::GetInstance(), unstarted);
}

// A context some entry call made without starting it is no running engine: the
// facade starts it instead of reporting success.
TEST_F(AudioBridgeTest, ContextThatNeverStartedIsStartedNotTakenAsRunning) {
    bridge->DestroyAudioSdk();
    ASSERT_FALSE(audio::AudioContext::GetInstance()->isStarted());
    EXPECT_TRUE(bridge->CreateAudioSdk());
    EXPECT_TRUE(audio::AudioContext::GetInstance()->isStarted());
}

TEST_F(AudioBridgeTest, CreatingTwiceKeepsTheOneEngine) {
    // SetUp has already created the engine. A second call reports success but keeps the same
    // context and master node, so ids handed out earlier stay valid.
    EXPECT_TRUE(bridge->CreateAudioSdk());
    EXPECT_EQ(audio::AudioContext::GetInstance(), context);
    EXPECT_EQ(bridge->MasterNodeId(), context->getMasterNodeId());
    EXPECT_NE(bridge->MasterNodeId(), 0);
}

}  // namespace
}  // namespace quorvel
