/*
 * Tests that run the track view frame as a whole, mostly by emitting the signals of
 * TrackModuleService and checking what reaches the work, the heads, the selection, the undo stack
 * and the piano roll. Signal spies count how often the roll is told to switch pattern, which
 * separates a selection that should move the roll from one that should not. Imports are checked
 * twice over: once against a recorder that only logs calls, and once with generated files that add
 * tracks. Several tests sit at or next to the limit of 30 tracks.
 */
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "smf_bytes.h"
#include "models/service/piano_module_service.h"
#include "track_area_fixture.h"
#include "view/track/item/base_pattern_item.h"
#include "view/undo/command/track/track_index_cmd.h"
#include "works/bean/note.h"

namespace quorvel::test {
namespace {

using TrackFrameTest = TrackAreaTest;

TEST_F(TrackFrameTest, FrameStandsAsHeaderSeparatorAndViewAndFollowsAnOpenedWork) {
    EXPECT_EQ(area->objectName(), QStringLiteral("quorvel__TrackArea"));
    auto* layout = area->layout();
    ASSERT_EQ(layout->count(), 3);
    EXPECT_EQ(layout->itemAt(0)->widget(), area->singer_widget());
    EXPECT_EQ(layout->itemAt(1)->widget()->width(), 2);
    EXPECT_EQ(layout->itemAt(2)->widget(), area->track_widget());
    EXPECT_EQ(state()->parent(), area);

    AddSingTrack()->set_name(QStringLiteral("a"));
    AddAudioTrack()->set_name(QStringLiteral("b"));
    // Made before the work is opened, so the count below covers the opening alone and shows that
    // it reports one state change.
    QSignalSpy state_changes(control, &AudioControl::StateChanged);
    OpenWork();
    EXPECT_EQ(state_changes.count(), 1);
    EXPECT_EQ(HeadNames(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Lanes' header, two heads, the spare row.
    EXPECT_EQ(list()->count(), 4);
    EXPECT_EQ(state()->pattern_items().size(), 0u);

    // The Track menu's requests reach the controller through the presenter.
    emit Singleton<TrackModuleService>::Instance()->SnCreateNewSingerTrackByMenu(false, QString());
    emit Singleton<TrackModuleService>::Instance()->SnCreateNewAudioTrackByMenu();
    EXPECT_EQ(work->track_count(), 4);
    EXPECT_EQ(Head(2)->track(), work->GetTrack(2));
    EXPECT_TRUE(Head(3)->IsAudioTrack());
}

TEST_F(TrackFrameTest, GuideRectanglesAreTheHeaderButtonsInWindowCoordinates) {
    for (QPushButton* button : {area->singer_widget()->add_singer_button(),
                                area->singer_widget()->control_area_button()}) {
        const QRect expected(button->mapTo(window.get(), QPoint(0, 0)), button->size());
        // Pairs each button with the call that reports its rectangle, so swapped results would
        // fail.
        const QRect rect = button == area->singer_widget()->add_singer_button() ? area->NewTrackGuideRect()
                                                                                : area->MarkGuideRect();
        EXPECT_EQ(rect, expected);
        EXPECT_EQ(rect.size(), QSize(20, 20));
        EXPECT_GE(rect.top(), 40);  // below the window's own bar
    }
}

TEST_F(TrackFrameTest, MaterialsAndJobResultsGoToTheImportsWithTheFlowTrackLimit) {
    RecordingImports imports;
    area->SetImports(&imports);
    // Stops one short of the limit: the first flow import still fits, and the track added after it
    // makes the work full at 30.
    for (int i = 0; i < 29; ++i) {
        AddSingTrack();
    }
    OpenWork();
    TrackModuleService* hub = Singleton<TrackModuleService>::Instance();
    emit hub->SnMaterialImportMidiOrAudio(QStringLiteral("/m/flow.mid"), QStringLiteral("flow"), QStringLiteral("F"), 90);
    AddSingTrack();
    emit hub->SnMaterialImportMidiOrAudio(QStringLiteral("/m/flow2.mid"), QStringLiteral("flow"), QStringLiteral("F"), 90);
    // The second flow request is refused with the track limit message, which is why flow2.mid is
    // absent from the calls expected below.
    EXPECT_EQ(ToastText(), QStringLiteral("超出最大轨道限制"));
    // Still at 30 tracks, yet this one goes through: the limit is checked for the flow kind and
    // not for beat. A kind that is neither, as in the next request, leads to no call.
    emit hub->SnMaterialImportMidiOrAudio(QStringLiteral("/m/beat.mp3"), QStringLiteral("beat"), QStringLiteral("B"), 96.5f);
    emit hub->SnMaterialImportMidiOrAudio(QStringLiteral("/m/x"), QStringLiteral("other"), QStringLiteral("X"), 1);
    emit hub->SnWaveSplit(QStringLiteral("/j/bgm.wav"));
    const float pitches[3] = {1, 2, 3};
    emit hub->SnA2MTask(QStringLiteral("/j/v.mid"), pitches, 3, pitches, 2, nullptr);
    // The flow's 90 does not appear, as ImportMidi takes no tempo, while the beat's 96.5 is passed
    // on. The split result comes as a plain import, flag 0, with a tempo of 120.
    EXPECT_EQ(imports.calls, (QStringList{QStringLiteral("midi /m/flow.mid 0 0 1 F"),
                                          QStringLiteral("audio /m/beat.mp3 0 0 1 96.5"),
                                          QStringLiteral("audio /j/bgm.wav 0 0 0 120"),
                                          QStringLiteral("a2m /j/v.mid 3 2")}));
    // The recorder creates no tracks, so the count is still the 29 and the one added by hand.
    EXPECT_EQ(work->track_count(), 30);
    // The recorder is a local that dies with this test body, before TearDown destroys the area, so
    // the area must let go of it here.
    area->SetImports(nullptr);
}

// A job's result lands while the person may be editing in the piano roll (a
// note held under the pointer): the roll keeps its pattern, though the new
// pattern is selected (and a separation clears the selection first).
TEST_F(TrackFrameTest, AJobsResultLeavesThePianoRollOnItsPattern) {
    OpenSingTracks(1);
    QTemporaryDir files;
    const QString wav = files.filePath(QStringLiteral("take_bgm.wav"));
    // Makes one second of silence as a mono 16-bit file. This needs sox on the path; if it cannot
    // be started, execute returns a negative value and the test stops here.
    ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "8000", "-c", "1", "-b", "16", wav, "trim", "0", "1"}), 0);
    const QString midi = files.filePath(QStringLiteral("a2m.mid"));
    QFile file(midi);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(SmfFile({SmfTrack().Note(0, 480, 57).End()}));
    // Closing flushes the buffered bytes, so the import reads a whole file.
    file.close();
    TrackModuleService* hub = Singleton<TrackModuleService>::Instance();
    // No recorder is set in this test, so both signals lead to imports that read these files and
    // add a track. The lambdas hold references to the locals above and must not outlive them.
    const std::pair<const char*, std::function<void()>> results[] = {
        {"separation", [&] { emit hub->SnWaveSplit(wav); }},
        {"voice to midi", [&] { emit hub->SnA2MTask(midi, nullptr, 0, nullptr, 0, nullptr); }},
    };
    for (const auto& [name, arrive] : results) {
        SCOPED_TRACE(name);
        // Read afresh each round because both cases share one work: it goes from 1 to 2 tracks,
        // then from 2 to 3.
        const int tracks = work->track_count();
        QSignalSpy switches(Singleton<PianoModuleService>::Instance(), &PianoModuleService::SwitchPattern);
        arrive();
        // Proves that the import took place; without it, a result that was ignored would also give
        // zero switches and pass.
        EXPECT_EQ(work->track_count(), tracks + 1);
        EXPECT_EQ(switches.count(), 0);
    }
}

TEST_F(TrackFrameTest, RapGuideAddsItsTrackAndRemovesItUndoably) {
    OpenSingTracks(1);
    QSignalSpy switches(Singleton<PianoModuleService>::Instance(), &PianoModuleService::SwitchPattern);
    emit Singleton<TrackModuleService>::Instance()->SnMaterialGuideOp(true);
    // Has to stop the test on failure, since the lines below use track 1 without a null check.
    ASSERT_EQ(work->track_count(), 2);
    const auto track = std::static_pointer_cast<SingTrack>(work->GetTrack(1));
    EXPECT_TRUE(track->is_rap_track());
    EXPECT_EQ(area->guide_track(), track);
    const auto pattern = std::static_pointer_cast<SingPattern>(track->GetPattern(0));
    QStringList notes;
    for (const auto& note : pattern->notes()) {
        notes << QStringLiteral("%1 %2 %3 %4/%5")
                     .arg(note->start())
                     .arg(note->width())
                     .arg(note->key_index())
                     .arg(note->GetLyric(), note->pronouncing());
    }
    // Five notes on key 60, each 240 wide and starting 360 after the one before, which leaves gaps
    // of 120: 1920, 2280 and so on up to 1920 + 4 * 360 = 3360.
    EXPECT_EQ(notes, (QStringList{QStringLiteral("1920 240 60 一/yi"), QStringLiteral("2280 240 60 二/er"),
                                  QStringLiteral("2640 240 60 三/san"), QStringLiteral("3000 240 60 四/si"),
                                  QStringLiteral("3360 240 60 五/wu")}));
    EXPECT_TRUE(state()->FindPatternItem(pattern)->isSelected());
    // Opening the guide is the user's own act, so here the roll does follow the new pattern, and
    // just once.
    ASSERT_EQ(switches.count(), 1);
    EXPECT_EQ(switches.first().at(1).value<std::shared_ptr<SingPattern>>(), pattern);
    EXPECT_EQ(HeadNames().size(), 2);

    // The user moved it to the top meanwhile: it goes from where it is.
    Push([&] {
        // Puts the guide at index 0 and t0 at index 1. A removal by the index the guide was
        // created at would now take t0 instead.
        auto* move = new TrackIndexCmd(state());
        move->SetFromIndex(1);
        move->SetToIndex(0);
        return move;
    }());
    emit Singleton<TrackModuleService>::Instance()->SnMaterialGuideOp(false);
    EXPECT_EQ(TrackNames(), (QStringList{QStringLiteral("t0")}));
    // The removal is an ordinary undo step, on top of the stack with the delete-track text, so
    // Undo can bring the track back.
    EXPECT_EQ(stack()->command(stack()->count() - 1)->text(), QStringLiteral("删除轨道"));
    EXPECT_EQ(area->guide_track(), nullptr);
    Undo();
    // The track returns to index 0, where it stood when removed, and it is the same object, not a
    // copy.
    EXPECT_EQ(work->GetTrack(0), track);
    EXPECT_EQ(HeadNames().size(), 2);
    // A second close has nothing left to remove.
    emit Singleton<TrackModuleService>::Instance()->SnMaterialGuideOp(false);
    EXPECT_EQ(work->track_count(), 2);
}

TEST_F(TrackFrameTest, RapGuideAtTheTrackLimitLeavesTheUsersTracksAlone) {
    // Fills the work to the limit, so the guide finds no room for its track.
    for (int i = 0; i < 30; ++i) {
        AddSingTrack();
    }
    OpenWork();
    const auto last = std::static_pointer_cast<SingTrack>(work->GetTrack(29));
    emit Singleton<TrackModuleService>::Instance()->SnMaterialGuideOp(true);
    EXPECT_EQ(work->track_count(), 30);
    EXPECT_EQ(area->guide_track(), nullptr);
    // The last track is the one a guide might mistake for its own after a failed add, so it must
    // have no pattern, or one without notes.
    EXPECT_TRUE(last->GetPattern(0) == nullptr ||
                std::static_pointer_cast<SingPattern>(last->GetPattern(0))->notes().isEmpty());
    // With no guide track held, closing must remove nothing; otherwise it would cost the user a
    // track.
    emit Singleton<TrackModuleService>::Instance()->SnMaterialGuideOp(false);
    EXPECT_EQ(work->track_count(), 30);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(TrackFrameTest, HubRequestsFromOtherModules) {
    OpenSingTracks(1);
    TrackModuleService* hub = Singleton<TrackModuleService>::Instance();
    // A ready-made track from the singing-method dialog: head, items and engine, no step.
    auto ready = std::make_shared<SingTrack>(QStringLiteral("#00ff00"), QStringLiteral("singer"));
    ready->set_name(QStringLiteral("ready"));
    auto ready_pattern = std::make_shared<SingPattern>(0, 1920);
    ready->AddPattern(ready_pattern);
    emit hub->SnSyncTrack(ready);
    // HeadNames walks the work's tracks, so this shows that the track joined the work and also got
    // a head.
    EXPECT_EQ(HeadNames(), (QStringList{QStringLiteral("t0"), QStringLiteral("ready")}));
    EXPECT_NE(state()->FindPatternItem(ready_pattern), nullptr);
    EXPECT_GE(ready->audio_track_id(), 0);
    EXPECT_EQ(stack()->count(), 0);

    QSignalSpy marks(state(), &TrackState::SnInsertMark);
    emit hub->SnInsertExampleMark();
    ASSERT_EQ(marks.count(), 1);
    EXPECT_EQ(marks.first().first().toString(), QStringLiteral("前奏部分"));

    QSignalSpy updates(state(), &TrackState::SnTrackParamsUpdate);
    // The spy is created after the sync, so the one update counted comes from the singer switch
    // alone.
    emit hub->SnTrackSwitchSinger(ready);
    EXPECT_EQ(updates.count(), 1);

    // A selection from the piano roll's side does not switch the roll again.
    QSignalSpy switches(Singleton<PianoModuleService>::Instance(), &PianoModuleService::SwitchPattern);
    // Selects the pattern and its track, index 1, but sends nothing back, since the roll is where
    // the change came from. In the guide test a selection made on this side does switch the roll.
    emit hub->SnSwitchPatternSelectedByPianoUndoCmd(ready_pattern);
    EXPECT_TRUE(state()->FindPatternItem(ready_pattern)->isSelected());
    EXPECT_EQ(switches.count(), 0);
    EXPECT_EQ(state()->selected_track_indexes(), QList<int>{1});

    // MIDI recording's pattern requests reach the controller.
    const auto track = std::static_pointer_cast<SingTrack>(work->GetTrack(0));
    auto recorded = std::make_shared<SingPattern>(3840, 21120);
    emit hub->SnCreatePatternByMidiRecord(track, recorded);
    // The track had no pattern before, so a count of 1 means that the recorded one was added once.
    EXPECT_EQ(track->pattern_count(), 1);
    EXPECT_NE(state()->FindPatternItem(recorded), nullptr);
}

}  // namespace
}  // namespace quorvel::test
