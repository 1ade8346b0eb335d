/*
 * Tests the playback control: seeking, looping, count-in and recording, the editing block, device
 * failure and export. Commands are called on the test's thread and checked through the control's
 * state, its signals, the requests on the rendering bus and the engine itself. Reports travel the
 * other way, fired from a separate thread as the engine would and picked up later on this one, so
 * a test waits before it checks them. The control is a singleton, so loop flags, probes, the
 * dialog hook and the environment have to be put back after use.
 */
#include <QDialog>
#include <QFileInfo>
#include <QPointer>

#include "audio/audio/cached_audio.h"
#include "audio/engine_entry.h"
#include "audio/engine_hooks.h"
#include "audio/node/metronome_node.h"
#include "facade_fixture.h"
#include "view/edit/audio/preferences_dialog_seam.h"

namespace quorvel {
namespace {

using test::RenderingRequests;
using Status = AudioControl::MidiRecordType;

class AudioControlTest : public test::FacadeTest {
protected:
    // Looping is switched off in the work and in the control before the base class shuts the
    // engine down; the control outlives the test and would carry its loop into the next one.
    void TearDown() override {
        work->set_is_loop(false);
        control->SetLoop(false);
        test::FacadeTest::TearDown();
    }

    // Positions arrive from the audio thread and the engine poll handles them on
    // this one.
    void EnginePosition(double seconds) {
        // The thread is joined before the wait starts, so the report has been handed over by then
        // and only its handling is outstanding.
        FromEngineThread([seconds] { audio::NotifyPlayPosition(seconds); });
        SettleEngineReports();
    }
    // Waits out five poll periods, as the condition never holds. This is also how a test shows
    // that a report had no effect.
    static void SettleEngineReports() { test::WaitUntil([] { return false; }, 5 * AudioControl::kEnginePollMs); }

    // Reduces the recorded signals to their status numbers. In the tests below, 1 opens a
    // count-in, 2 repeats during it, 3 comes when recording starts and 4 when it stops.
    static QList<int> Statuses(const QSignalSpy& spy) {
        QList<int> statuses;
        for (const QList<QVariant>& call : spy) {
            statuses.append(call.at(0).value<Status>());
        }
        return statuses;
    }
};

TEST_F(AudioControlTest, SeekClampsToTheSongAndReachesPipelineAndEngine) {
    // 115200 ticks at 960 ticks a second make 120 s, so the last row asks for 130 s and must land
    // on 120 s.
    const double song_end = work->TickToTime(work->duration());
    struct Row {
        double asked;
        double placed;
    };
    for (const Row row : {Row{-3.0, 0.0}, Row{12.5, 12.5}, Row{song_end + 10.0, song_end}}) {
        SCOPED_TRACE(row.asked);
        // The recorder and the spy are new for each row, so the counts of one seek don't include
        // those of the row before.
        RenderingRequests bus;
        QSignalSpy moved(control, &AudioControl::PosChanged);
        control->SetPlayPosition(row.asked, false);
        EXPECT_DOUBLE_EQ(control->play_pos(), row.placed);
        EXPECT_DOUBLE_EQ(control->locate_pos(), row.placed);
        EXPECT_EQ(moved.count(), 1);
        ASSERT_EQ(bus.Types(), QList<int>{2});
        // The pipeline must get the clamped position, not the one asked for, or it would work from
        // a different place than the engine plays.
        EXPECT_DOUBLE_EQ(bus.requests.first().params.value(QStringLiteral("play_pos")).toDouble(), row.placed);
        EXPECT_NEAR(context->getPlayPosition(), row.placed, 0.001);
    }
}

TEST_F(AudioControlTest, PlayBlocksEditingUntilThePipelineHasAnswered) {
    // The seek comes before the recorder exists, which keeps its type 2 request out of the lists
    // below.
    control->SetPlayPosition(3.0, false);
    RenderingRequests bus;
    control->Play();
    EXPECT_EQ(bus.Types(), QList<int>{0});
    EXPECT_TRUE(control->IsPlaying());
    EXPECT_TRUE(control->IsEditingBlocked());

    // A ruler click is dropped without a trace; the plug-in's seek still lands.
    QSignalSpy moved(control, &AudioControl::PosChanged);
    control->SetPlayPosition(1.0, false);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(bus.Types(), QList<int>{0});
    EXPECT_DOUBLE_EQ(control->play_pos(), 3.0);
    // The seek is fired from another thread and takes effect later, hence the wait. Comparing with
    // == is sound here because 12.5 is passed through unchanged and has an exact binary value.
    FromEngineThread([] { audio::PluginSeekCallback(12.5); });
    ASSERT_TRUE(test::WaitUntil([&] { return control->play_pos() == 12.5; }, 1000));

    // Stop while blocked stops but leaves the playhead.
    control->Stop();
    // Compare the unblocked Stop in the seek test further down, which takes the playhead to 0.
    EXPECT_FALSE(control->IsPlaying());
    EXPECT_DOUBLE_EQ(control->play_pos(), 12.5);

    // None of these answers may lift the block; the answer of type 1 does. After RequestParameters
    // has blocked editing again, type 8 lifts it as well.
    for (const int type : {0, 2, 3, 4, 6}) {
        RenderingRequests::Answer(type);
        EXPECT_TRUE(control->IsEditingBlocked()) << type;
    }
    RenderingRequests::Answer(1);
    EXPECT_FALSE(control->IsEditingBlocked());
    control->RequestParameters(false);
    EXPECT_TRUE(control->IsEditingBlocked());
    RenderingRequests::Answer(8);
    EXPECT_FALSE(control->IsEditingBlocked());
}

TEST_F(AudioControlTest, PlayStateSignalsChangesOnlyAndLetsTheMetersFallBack) {
    QSignalSpy changed(control, &AudioControl::PlayStateChanged);
    control->SetPlayState(false);
    EXPECT_EQ(changed.count(), 0);
    control->SetPlayState(true);
    EXPECT_TRUE(control->rms_enabled());
    control->SetPlayState(false);
    control->SetPlayState(false);
    // Four calls, but only two changes of state: on, then off. Repeating the current state sends
    // nothing.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(control->rms_enabled());  // for 4 s yet

    // The engine reports its own nodes meanwhile; -42 is none of them.
    QSignalSpy levels(control, &AudioControl::RmsChanged);
    // Counts only reports with the made-up node id, since the running engine adds an unknown
    // number of its own.
    auto reports_of_ours = [&] {
        int count = 0;
        for (const QList<QVariant>& call : levels) {
            count += call.at(0).toInt() == -42 ? 1 : 0;
        }
        return count;
    };
    FromEngineThread([] { audio::NotifyRms(-42, 0.5f, 0.25f); });
    // One report is sent with the levels enabled and one after they are switched off. Only the
    // first may be counted, even after the wait.
    control->set_rms_enabled(false);
    FromEngineThread([] { audio::NotifyRms(-42, 0.5f, 0.25f); });
    test::WaitUntil([] { return false; }, 100);
    EXPECT_EQ(reports_of_ours(), 1);
}

TEST_F(AudioControlTest, LoopJumpsBackOnlyWhenThePlayheadWasBeforeTheLoopEnd) {
    work->set_loop_start(0);
    work->set_loop_end(7680);  // 8 s at 120 bpm
    control->SetLoop(true);
    control->SetPlayPosition(2.0, false);
    // Made after the seek to 2 s, so the one type 2 request seen below belongs to the jump back.
    RenderingRequests bus;
    // The playhead goes from 2 s to 8.01 s and so crosses the loop end at 8 s. It returns to the
    // loop start, and the pipeline is told as for any seek.
    EnginePosition(8.01);
    EXPECT_DOUBLE_EQ(control->play_pos(), 0.0);
    EXPECT_EQ(bus.Types(), QList<int>{2});

    // Here the playhead is already past the loop end. Moving from 9 s to 9.5 s crosses nothing, so
    // playback runs on.
    control->SetPlayPosition(9.0, false);
    EnginePosition(9.5);
    EXPECT_DOUBLE_EQ(control->play_pos(), 9.5);
}

// The engine reports a block's position and the GUI thread handles it later; a
// report still waiting when the playhead is placed is older than the placement.
TEST_F(AudioControlTest, PositionReportedBeforeASeekDoesNotMoveThePlayheadBack) {
    work->set_loop_start(0);
    work->set_loop_end(7680);  // 8 s at 120 bpm
    control->SetLoop(true);
    control->SetPlayPosition(9.0, false);  // past the loop end: playback runs on

    // This thread has not handled events since, so the report of 9.5 s is still waiting when the
    // seek to 2 s is made. Taken as new, it would look like a move from 2 s across the loop end
    // and cause a jump to 0.
    FromEngineThread([] { audio::NotifyPlayPosition(9.5); });
    control->SetPlayPosition(2.0, false);
    SettleEngineReports();
    EXPECT_DOUBLE_EQ(control->play_pos(), 2.0);  // no jump to the loop start either

    // The same case for Stop: the waiting 2.5 s must not pull the playhead away from 0.
    FromEngineThread([] { audio::NotifyPlayPosition(2.5); });
    control->Stop();
    SettleEngineReports();
    EXPECT_DOUBLE_EQ(control->play_pos(), 0.0);

    // A report made after the placement must still count, so the earlier ones may only be dropped
    // for their age.
    EnginePosition(0.25);
    EXPECT_DOUBLE_EQ(control->play_pos(), 0.25);
}

TEST_F(AudioControlTest, PlayheadCountsAsRenderedOutsideUnfinishedFragments) {
    auto track = AddSingTrack();
    auto phrase = std::make_shared<SingPattern>(1920, 7680);  // from 2 s
    track->AddPattern(phrase);
    // Fragment times count from the start of the phrase at 2 s. Fragment 11 is unfinished and
    // covers 2 s to 3 s of the song; fragment 12 is finished and covers 4 s to 5 s. Of the rows,
    // only 2.5 s falls into an unfinished one. Before the phrase, between fragments and behind
    // them, the position counts as rendered.
    phrase->SetFragmentState(11, 0.0, 1.0, false);
    phrase->SetFragmentState(12, 2.0, 3.0, true);
    struct Row {
        double at;
        bool rendered;
    };
    for (const Row row : {Row{1.0, true}, Row{2.5, false}, Row{3.5, true}, Row{4.5, true}, Row{6.0, true}}) {
        control->UpdatePosition(row.at);
        EXPECT_EQ(control->IsPlayPositionRendered(), row.rendered) << row.at;
    }
    // Back into the unfinished fragment, where the answer was false a moment ago. With the plug-in
    // playing the same position counts as rendered, and editing is blocked.
    control->UpdatePosition(2.5);
    FromEngineThread([] {
        audio::PluginConnectionCallback(true);
        audio::PluginPlayCallback();
    });
    ASSERT_TRUE(test::WaitUntil([&] { return control->plugin_playing(); }, 1000));
    EXPECT_TRUE(control->IsPlayPositionRendered());
    EXPECT_TRUE(control->IsEditingBlocked());
    // Stop and disconnect are called on this thread and checked without a wait. They also leave
    // the shared control without a plug-in for later tests.
    audio::PluginStopCallback();
    audio::PluginConnectionCallback(false);
    EXPECT_FALSE(control->plugin_connected());
    EXPECT_FALSE(control->IsEditingBlocked());
}

TEST_F(AudioControlTest, CountInLeadsTwoBarsWithTheMetronomeAndRecordsAtTheStart) {
    control->SetPlayPosition(0.0, false);
    QSignalSpy status(control, &AudioControl::MidiRecordStatus);
    control->StartMidiRecord();
    EXPECT_TRUE(control->count_in());
    EXPECT_TRUE(control->IsMetronomeOn());
    EXPECT_TRUE(context->getMetronome()->isEnabled());
    EXPECT_TRUE(context->isPlaying());
    // Two bars of 4/4 are eight beats of 0.5 s at 120 bpm, so the engine starts 4 s before the
    // song. The tolerance allows for the engine already running.
    EXPECT_NEAR(context->getPlayPosition(), -4.0, 0.05);

    ASSERT_TRUE(test::WaitUntil([&] { return status.count() >= 2; }, 2000));
    EXPECT_EQ(Statuses(status).mid(0, 2), (QList<int>{1, 2}));
    const int before = status.count();
    // A position before 0 s belongs to the count-in: the playhead stays at 0 and recording does
    // not begin.
    EnginePosition(-1.0);
    EXPECT_EQ(status.count(), before);
    EXPECT_DOUBLE_EQ(control->play_pos(), 0.0);

    // The engine's own positions end the count-in when the engine reaches 0 s.
    ASSERT_TRUE(test::WaitUntil([&] { return control->recording(); }, 8000));
    EXPECT_EQ(Statuses(status).count(3), 1);
    EXPECT_FALSE(control->IsMetronomeOn());
    EXPECT_FALSE(context->getMetronome()->isEnabled());
    const int ticks = Statuses(status).count(2);
    test::WaitUntil([] { return false; }, 400);
    EXPECT_EQ(Statuses(status).count(2), ticks);  // the tick stopped with the count-in

    // Pausing ends the recording too, with status 4, and lets go of the record track.
    control->Pause();
    EXPECT_FALSE(control->IsRecordingActive());
    EXPECT_EQ(Statuses(status).last(), 4);
    EXPECT_EQ(control->record_track(), nullptr);
}

TEST_F(AudioControlTest, SecondStartDuringTheCountInStopsIt) {
    control->StartMetronome();  // on before: the count-in must leave it on
    control->StartMidiRecord();
    QSignalSpy status(control, &AudioControl::MidiRecordStatus);
    // During a count-in the same call works as a switch: it cancels, and reports only status 4
    // without ever starting to record.
    control->StartMidiRecord();
    EXPECT_EQ(Statuses(status), QList<int>{4});
    EXPECT_FALSE(control->IsRecordingActive());
    EXPECT_TRUE(control->IsMetronomeOn());
    control->StopMetronome();

    control->StartMidiRecord();
    control->StartMidiRecord();
    EXPECT_FALSE(control->IsMetronomeOn());  // switched on by the count-in only
}

TEST_F(AudioControlTest, RecordingDuringPlaybackStartsAtOnceAndInterruptsRendering) {
    // With playback on there is no count-in: status 3 comes at once and the metronome stays off.
    // The rendering pipeline gets one request of type 4.
    control->SetPlayState(true);
    RenderingRequests bus;
    QSignalSpy status(control, &AudioControl::MidiRecordStatus);
    control->StartMidiRecord();
    EXPECT_EQ(Statuses(status), QList<int>{3});
    EXPECT_TRUE(control->recording());
    EXPECT_FALSE(control->IsMetronomeOn());
    ASSERT_EQ(bus.Types(), QList<int>{4});
    EXPECT_EQ(bus.requests.first().params.value(QStringLiteral("wr_error_code")).toInt(), 1);
}

TEST_F(AudioControlTest, RecordTrackFollowsProbesThenTheOnlySingTrack) {
    auto first = AddSingTrack();
    auto second = AddSingTrack();
    // With two singing tracks and no probe set there is no clear choice, so the call fails.
    EXPECT_FALSE(control->ChooseRecordTrack());

    control->SetPianoRecordProbe([&] {
        control->SetRecordTrack(second);
        return true;
    });
    EXPECT_TRUE(control->ChooseRecordTrack());
    EXPECT_EQ(control->record_track(), second);
    // Both probes would now answer. The track probe is asked first, so its choice wins over the
    // piano's.
    control->SetTrackRecordProbe([&] {
        control->SetRecordTrack(first);
        return true;
    });
    EXPECT_TRUE(control->ChooseRecordTrack());
    EXPECT_EQ(control->record_track(), first);
    control->SetTrackRecordProbe({});
    // With one probe removed and the other declining, the choice falls back to the singing track,
    // provided it is the only one. That is why `first` is removed next.
    control->SetPianoRecordProbe([] { return false; });

    work->RemoveTrack(first);
    EXPECT_TRUE(control->ChooseRecordTrack());
    EXPECT_EQ(control->record_track(), second);
    // The earlier probes captured local variables by reference, so none may stay in the control
    // once the test ends.
    control->SetPianoRecordProbe({});
}

TEST_F(AudioControlTest, DeviceFailureOpensOnePreferencesDialogAtATime) {
    QList<QPointer<QDialog>> dialogs;
    QList<int> tabs;
    bool made_on_gui_thread = true;
    // Stands in for the real dialog and notes the tab and the thread it was called on. It holds
    // references to locals, so it must be replaced before the test returns.
    PreferencesDialogSeam::Get().create_dialog = [&](int tab) {
        made_on_gui_thread = made_on_gui_thread && QThread::currentThread() == control->thread();
        tabs.append(tab);
        dialogs.append(new QDialog());
        return dialogs.last().data();
    };
    QSignalSpy paused(control, &AudioControl::ForcePause);
    // Two failures in a row, as a broken device may report them, must give one dialog and one
    // pause. The hook fires on another thread, but the dialog has to be made on the control's own,
    // as Qt widgets require.
    FromEngineThread([] {
        audio::AudioDeviceFailureCallback();
        audio::AudioDeviceFailureCallback();
    });
    ASSERT_TRUE(test::WaitUntil([&] { return !dialogs.isEmpty(); }, 1000));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.size(), 1);
    EXPECT_EQ(paused.count(), 1);
    EXPECT_EQ(tabs, QList<int>{1});
    EXPECT_TRUE(made_on_gui_thread);
    EXPECT_TRUE(dialogs.first()->isVisible());

    dialogs.first()->reject();
    // With the first dialog closed, a new failure may open another one.
    audio::AudioDeviceFailureCallback();
    EXPECT_EQ(dialogs.size(), 2);
    dialogs.last()->reject();
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            // Qt holds back deferred deletes until control returns to a suitable event loop, so
            // they are sent by hand here. The QPointers turning null show that closed dialogs are
            // destroyed and not kept.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialogs.first().isNull() && dialogs.last().isNull();
        },
        1000));
    PreferencesDialogSeam::Get().create_dialog = [](int) -> QDialog* { return nullptr; };
}

TEST_F(AudioControlTest, DecodedAudioFallingBackToMemoryIsToldOnce) {
    QSignalSpy told(control, &AudioControl::DecodedAudioInMemory);
    const QByteArray temporary = qgetenv("TMPDIR");
    // With the temporary folder missing, the copies can't be written to disk and have to stay in
    // memory. Two are built, yet the signal may come only once.
    qputenv("TMPDIR", (folder.Path() + QStringLiteral("/gone")).toUtf8());  // no such folder
    FromEngineThread([] {
        for (int i = 0; i < 2; ++i) {
            const auto copy = audio::CachedAudio::Build(64, [](int, int, int count, float* out) {
                std::fill_n(out, count, 0.5f);
            });
            EXPECT_FALSE(copy->onDisk());
        }
    });
    // The environment belongs to the whole process, so the old value is put back before anything
    // else can fail the test. The thread has been joined by now and no longer reads it.
    if (temporary.isEmpty()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", temporary);
    }
    ASSERT_TRUE(test::WaitUntil([&] { return told.count() > 0; }, 1000));
    test::WaitUntil([] { return false; }, 50);
    EXPECT_EQ(told.count(), 1);
}

TEST_F(AudioControlTest, ExportRelaysProgressAndEndFromTheWriterThread) {
    const QString path = folder.Path() + QStringLiteral("/混音.wav");
    std::vector<int> ids{bridge->MasterNodeId()};
    std::vector<std::string> paths{path.toUtf8().toStdString()};
    const std::map<std::string, std::string> tags{{"AIGC", "1"}};
    QSignalSpy progress(control, &AudioControl::ExportAudioProgress);
    QSignalSpy ended(control, &AudioControl::ExportAudioEnd);
    // Both vectors are moved in and must come back empty; the tags are only read. Ten seconds of
    // 44100 frames at 4 bytes, plus a 44-byte header, make the 1764044 bytes expected below.
    ASSERT_TRUE(control->ExportAudio(std::move(ids), std::move(paths), tags, 2, 44100, 16, 0.0, 10.0));
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(tags.size(), 1u);
    ASSERT_TRUE(test::WaitUntil([&] { return ended.count() == 1; }, 20000));
    test::WaitUntil([] { return false; }, 100);
    EXPECT_EQ(ended.count(), 1);
    ASSERT_GT(progress.count(), 10);
    // Starts below zero so that a first progress of 0 also counts as a rise. Each value must be
    // greater than the last, and none may pass 1.
    double last = -1.0;
    for (const QList<QVariant>& call : progress) {
        EXPECT_GT(call.at(0).toDouble(), last);
        last = call.at(0).toDouble();
    }
    EXPECT_LE(last, 1.0);
    // 10 s of 16-bit stereo at 44.1 kHz.
    EXPECT_NEAR(QFileInfo(path).size(), 44 + 10 * 44100 * 4, 44100);

    // An empty list of nodes against one path: the call must return false.
    std::vector<int> none;
    std::vector<std::string> no_paths{"x.wav"};
    EXPECT_FALSE(control->ExportAudio(std::move(none), std::move(no_paths), {}, 2, 44100, 16, 0.0, 4000.0));
}

}  // namespace
}  // namespace quorvel
