/*
 * Covers the undoable edits of tracks: deletion, order, reverb, singer, level and header settings,
 * and the master volume. Each test gives a command its old and new values, pushes it through the
 * hub, and reads the result from the work, the engine nodes and the signals of a fake track
 * controller. A track must be handed to the bridge before its engine node can be looked up by
 * audio_track_id. Volumes are set in decibels while the nodes report linear gain, so the expected
 * gains are 10^(dB/20).
 */
#include <QSignalSpy>
#include <QWidget>

#include "audio/engine_entry.h"
#include "audio/reverb/preset_reverb_node.h"
#include "models/service/piano_module_service.h"
#include "undo_fixture.h"
#include "view/undo/command/track/master_volume_changed_command.h"
#include "view/undo/command/track/track_changed_cmd.h"
#include "view/undo/command/track/track_color_cmd.h"
#include "view/undo/command/track/track_index_cmd.h"
#include "view/undo/command/track/track_name_cmd.h"
#include "view/undo/command/track/track_pan_cmd.h"
#include "view/undo/command/track/track_reverb_cmd.h"
#include "view/undo/command/track/track_singer_cmd.h"
#include "view/undo/command/track/track_solo_mute_cmd.h"
#include "view/undo/command/track/track_volume_command.h"

namespace quorvel {
namespace {

class TrackCommandsTest : public test::UndoTest {
protected:
    // The track joins the work first and the engine second; after that its audio_track_id leads to
    // a node.
    std::shared_ptr<SingTrack> AddEngineTrack() {
        auto track = AddSingTrack();
        bridge->AddTrack(track, true);
        return track;
    }

    test::FakeTrackState state;
};

TEST_F(TrackCommandsTest, UndoingTheDeletionOfTheOnlyTrackBringsTheSameTrackBackIntoTheEngine) {
    auto track = AddSingTrack();
    auto phrase = std::make_shared<SingPattern>(0, 1920);
    track->AddPattern(phrase);
    bridge->AddTrack(track, true);
    // Kept for comparison: the undo brings back the same track object but gives it a new engine
    // node, so anything that stored the old id would point at nothing.
    const int old_engine_id = track->audio_track_id();
    ASSERT_TRUE(EngineHolds(*phrase));
    QSignalSpy removed(&state, &TrackStateInterface::RemoveSingerToList);
    QSignalSpy added(&state, &TrackStateInterface::AddSingerToList);

    auto* deletion = new TrackChangedCmd(&state, track);
    // Marks the command as a deletion and gives the index the track is to return to.
    deletion->SetValues(true, 0);
    EXPECT_EQ(deletion->text(), QStringLiteral("删除轨道"));
    Push(deletion);
    EXPECT_EQ(work->track_count(), 0);
    EXPECT_FALSE(EngineHolds(*phrase));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 0);

    Undo();
    ASSERT_EQ(work->track_count(), 1);
    EXPECT_EQ(work->GetTrack(0), track);
    EXPECT_GE(track->audio_track_id(), 0);
    EXPECT_NE(track->audio_track_id(), old_engine_id);
    // The pattern has to take over the new node id too, or its range could not be set in the
    // engine.
    EXPECT_EQ(phrase->id.audio_track_id, track->audio_track_id());
    EXPECT_TRUE(EngineHolds(*phrase));
    ASSERT_EQ(added.count(), 1);
    // The flag in the brackets is is_delete: the row is removed by the push and added by the undo.
    EXPECT_EQ(state.calls, (QStringList{QStringLiteral("SyncTrackToScene(1)"), QStringLiteral("SyncTrackToScene(0)")}));
}

TEST_F(TrackCommandsTest, AMoveAndItsUndoRestoreTheOrderAndTellTheHeader) {
    auto a = AddSingTrack();
    auto b = AddSingTrack();
    auto c = AddSingTrack();
    QSignalSpy moved(&state, &TrackStateInterface::SnChangeTrackSingerIndex);
    auto* move = new TrackIndexCmd(&state);
    move->SetFromIndex(0);
    move->SetToIndex(2);
    Push(move);
    // Track a is taken out at 0 and put in at 2 of the remaining list, so b and c each move up by
    // one.
    EXPECT_EQ(work->tracks(), (QList<std::shared_ptr<Track>>{b, c, a}));
    Undo();
    EXPECT_EQ(work->tracks(), (QList<std::shared_ptr<Track>>{a, b, c}));
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.at(0), (QList<QVariant>{0, 2}));
    // The undo is reported as a move of its own, with from and to swapped.
    EXPECT_EQ(moved.at(1), (QList<QVariant>{2, 0}));
}

TEST_F(TrackCommandsTest, AReverbChangeSendsEitherThePresetOrTheSwitch) {
    auto track = AddEngineTrack();  // off, preset 0 at -18 dB
    audio::PresetReverbNode* reverb = NodeAfter<audio::PresetReverbNode>(track->audio_track_id());
    ASSERT_NE(reverb, nullptr);
    // Stored before the change, as the engine is expected to keep this value when the switch is
    // flipped.
    const float wet_at_18 = reverb->wetRatio();

    auto* switch_on = new TrackReverbCmd(&state, track);
    switch_on->SetOldValues(false, 0, -18.0f);
    // Switch, preset and level change together. The model takes all three values, but because the
    // switch differs from the old state the engine gets just that.
    switch_on->SetNewValues(true, 3, -6.0f);
    Push(switch_on);
    EXPECT_TRUE(track->is_reverb_open());
    EXPECT_EQ(track->reverb_type(), 3);
    EXPECT_EQ(reverb->presetType(), 0);  // only the switch went out
    EXPECT_FLOAT_EQ(reverb->wetRatio(), wet_at_18);

    auto* preset = new TrackReverbCmd(&state, track);
    preset->SetOldValues(true, 3, -6.0f);
    // The switch is the same on both sides here, so the preset and its level go out: -6 dB is
    // 10^(-6/20), about 0.501.
    preset->SetNewValues(true, 5, -6.0f);
    Push(preset);
    EXPECT_EQ(reverb->presetType(), 5);
    EXPECT_NEAR(reverb->wetRatio(), 0.501f, 0.001f);
    EXPECT_EQ(preset->text(), QStringLiteral("设置轨道混响"));
}

TEST_F(TrackCommandsTest, ASingerChangeStopsEverythingAndItsUndoTellsTheEditors) {
    auto track = AddEngineTrack();
    auto phrase = std::make_shared<SingPattern>(0, 1920);
    track->AddPattern(phrase);
    test::RenderingRequests bus;
    QSignalSpy pauses(control, &AudioControl::ForcePause);
    QSignalSpy changed(Singleton<UndoModuleService>::Instance(), &UndoModuleService::TrackSingerChanged);
    auto* singer = new TrackSingerCmd(&state, track);
    singer->SetOldValues(track->ai_singer_id());
    singer->SetNewValues(QStringLiteral("other-singer"));
    Push(singer);
    // The singer is set on the track, and its patterns must follow.
    EXPECT_EQ(phrase->singer_id(), QStringLiteral("other-singer"));
    EXPECT_EQ(pauses.count(), 1);
    // A single request of type 4, the interruption, goes along with the one forced pause.
    EXPECT_EQ(bus.Types(), (QList<int>{4}));

    // Drops what the push reported, so the count below belongs to the undo alone.
    changed.clear();
    Undo();
    EXPECT_EQ(phrase->singer_id(), QStringLiteral("singer"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<std::shared_ptr<Track>>(), track);
}

TEST_F(TrackCommandsTest, LevelAndHeaderSettingsReachTheEngineAndTheHeader) {
    auto track = AddEngineTrack();
    QSignalSpy params(&state, &TrackStateInterface::SnTrackParamsUpdate);
    QSignalSpy solo(Singleton<PianoModuleService>::Instance(), &PianoModuleService::TrackSoloChanged);

    auto* volume = new TrackVolumeCommand(&state, track);
    volume->SetOldValues(0.0f);
    volume->SetNewValues(-3.5f);
    EXPECT_EQ(volume->text(), QStringLiteral("设置响度：-3.5"));
    Push(volume);
    // -3.5 dB is 10^(-3.5/20), about 0.668.
    EXPECT_NEAR(PanoramaOf(track->audio_track_id())->getGain(), 0.668f, 0.001f);
    // Built just for its text and never pushed, so no stack owns it and the test has to delete it.
    auto* loud = new TrackVolumeCommand(&state, track);
    loud->SetNewValues(0.0f);
    EXPECT_EQ(loud->text(), QStringLiteral("设置响度：0"));
    // Named as the fader shows it, to a tenth.
    loud->SetNewValues(-31.4126f);
    EXPECT_EQ(loud->text(), QStringLiteral("设置响度：-31.4"));
    delete loud;

    // The knob shows 0.25 as "R 0.3", and the history says the same.
    auto* pan = new TrackPanCmd(&state, track);
    pan->SetNewValues(0.25f);
    EXPECT_EQ(pan->text(), QStringLiteral("设置声相：0.3"));
    Push(pan);
    EXPECT_FLOAT_EQ(track->pan(), 0.25f);

    auto* solo_mute = new TrackSoloMuteCmd(&state, track);
    solo_mute->SetOldValues(false, false);
    // Solo and mute travel as one pair in one step, and the solo change is announced once.
    solo_mute->SetNewValues(true, true);
    EXPECT_EQ(solo_mute->text(), QStringLiteral("设置独奏或静音"));
    Push(solo_mute);
    EXPECT_TRUE(track->solo() && track->mute());
    ASSERT_EQ(solo.count(), 1);

    auto* name = new TrackNameCmd(&state, track);
    name->SetOldValues(track->name());
    name->SetNewValues(QStringLiteral("主唱"));
    Push(name);
    auto* colour = new TrackColorCmd(&state, track);
    colour->SetOldValues(track->color());
    colour->SetNewValues(QStringLiteral("#00FF00"));
    Push(colour);
    EXPECT_EQ(track->name(), QStringLiteral("主唱"));
    EXPECT_EQ(track->color(), QStringLiteral("#00FF00"));
    // One update for each of the five pushes: volume, pan, solo and mute, name, colour.
    EXPECT_EQ(params.count(), 5);
    EXPECT_EQ(state.scene_repaints, 2);  // solo and colour repaint the rows

    while (stack()->canUndo()) {
        Undo();
    }
    EXPECT_FLOAT_EQ(track->volume(), 0.0f);
    EXPECT_FLOAT_EQ(track->pan(), 0.0f);
    EXPECT_FALSE(track->solo() || track->mute());
    EXPECT_EQ(track->color(), QStringLiteral("#ff0000"));
    // Back at 0 dB the linear gain is 1.
    EXPECT_NEAR(PanoramaOf(track->audio_track_id())->getGain(), 1.0f, 0.001f);
}

TEST_F(TrackCommandsTest, TheMasterVolumeReachesTheEngineAndItsFader) {
    QWidget fader;
    auto* master = new MasterVolumeChangedCommand(&fader);
    // The value in force before the edit is what the undo goes back to; here it reads 1.0.
    master->SetOldValues(work->master().volume());
    master->SetNewValues(-6.0f);
    EXPECT_EQ(master->text(), QStringLiteral("设置整体响度：-6"));
    Push(master);
    EXPECT_NEAR(context->getMasterGain()->getGain(), 0.501f, 0.001f);
    Undo();
    EXPECT_FLOAT_EQ(work->master().volume(), 1.0f);
}

}  // namespace
}  // namespace quorvel
