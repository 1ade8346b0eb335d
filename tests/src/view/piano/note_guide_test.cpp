/*
 * Plays the beginner guide by emitting signals on the PianoModuleService singleton, then checks
 * the work, the undo stack and the piano controller for what came out. Starting the guide fills an
 * untouched work in place, adds a track to one already in use, and adds nothing once the tracks
 * are at their limit. Inserting the guide's note comes after a start, since it completes the
 * melody that the start laid down. The services, the lyric editor, the toast and the singer
 * catalogue are singletons that outlive a test, so what one test leaves in them reaches the next.
 */
#include <QSignalSpy>

#include "models/service/create_module_service.h"
#include "models/service/track_module_service.h"
#include "engine_scope.h"
#include "piano_roll_fixture.h"
#include "view/common/qv_toast.h"
#include "view/piano/note_guide_op.h"
#include "view/track/track_area.h"
#include "view/track/track_state.h"
#include "works/bean/tempo.h"
#include "works/singer/singer_registry.h"

namespace quorvel::test {
namespace {

// The beginner guide's demo over the piano editor and the track view frame,
// which adds the guide's track when the work is not untouched.
class NoteGuideTest : public PianoRollTest {
protected:
    void SetUp() override {
        // The engine comes up before the base fixture and the track frame, and TearDown goes in
        // reverse, so both live wholly within its lifetime.
        engine = std::make_unique<EngineScope>();
        ASSERT_TRUE(engine->started());
        PianoRollTest::SetUp();
        tracks = std::make_unique<TrackArea>();
        tracks->InitView();
        tracks->InitData();
    }
    void TearDown() override {
        tracks.reset();
        PianoRollTest::TearDown();
        engine.reset();
    }
    static QStringList NotesOf(const std::shared_ptr<SingPattern>& pattern) {
        QStringList notes;
        for (const auto& note : pattern->notes()) {
            // One line holds start+width, key, then lyric/pronunciation, so a whole melody
            // compares as a string list and a mismatch prints readably. The last arg call takes
            // both texts at once, so a percent sign in a lyric is not taken for a placeholder.
            notes << QStringLiteral("%1+%2 %3 %4/%5")
                         .arg(note->start())
                         .arg(note->width())
                         .arg(note->key_index())
                         .arg(note->GetLyric(), note->pronouncing());
        }
        return notes;
    }
    // The melody has one gap meant for the missing note: the seventh note ends at 3360 + 377 =
    // 3737 and the eighth starts at 4080. The inserted note, 3840+240, ends exactly at 4080 and
    // overlaps neither.
    static QStringList Melody() {
        return {QStringLiteral("1920+240 61 一/yi"),    QStringLiteral("2160+240 61 闪/shan"),
                QStringLiteral("2400+240 68 一/yi"),    QStringLiteral("2640+240 68 闪/shan"),
                QStringLiteral("2880+240 70 亮/liang"), QStringLiteral("3120+240 70 晶/jing"),
                QStringLiteral("3360+377 68 晶/jing"),  QStringLiteral("4080+240 66 天/tian"),
                QStringLiteral("4320+240 65 都/dou"),   QStringLiteral("4560+240 65 是/shi"),
                QStringLiteral("4800+240 63 小/xiao"),  QStringLiteral("5040+240 63 星/xing"),
                QStringLiteral("5280+480 61 星/xing")};
    }

    std::unique_ptr<EngineScope> engine;
    std::unique_ptr<TrackArea> tracks;
};

TEST_F(NoteGuideTest, AnUntouchedWorkBecomesTheDemoAndTheMissingNoteIsOneStep) {
    auto empty = std::make_shared<SingPattern>(0, 21120);
    track->AddPattern(empty);
    // A spy records only what is emitted after it is attached, so it must exist before the guide
    // starts.
    QSignalSpy rects(Singleton<CreateModuleService>::Instance(), &CreateModuleService::SnGuideNoteRect);
    emit Singleton<PianoModuleService>::Instance()->StartNoteGuide();
    EXPECT_EQ(track->name(), QStringLiteral("Brisel"));
    EXPECT_EQ(track->ai_singer_id(), QStringLiteral("7d0c0cfc-00b3-4dca-b7b0-d20b634b531a"));
    ASSERT_EQ(work->tempo_count(), 1);
    EXPECT_EQ(work->GetTempo(0)->pos(), 0);
    EXPECT_FLOAT_EQ(work->GetTempo(0)->bpm(), 65.0f);
    EXPECT_EQ(NotesOf(empty), Melody());
    // Laying down the demo leaves no undo step, which is why the inserted note is command 0 below
    // and one undo goes back to 13 notes.
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(controller()->CurrentPattern(), empty);
    EXPECT_EQ(controller()->items().size(), 13);
    ASSERT_EQ(rects.count(), 1);
    const QRect rect = rects.first().first().toRect();
    // The rectangle is the missing note's size plus a margin of 5 px across and 10 px down: 240 *
    // 0.2 = 48, and 48 + 5 = 53.
    EXPECT_EQ(rect.size(), QSize(qRound(240 * TickPx()) + 5, qRound(RowPx()) + 10));
    EXPECT_EQ(rect.width(), 53);  // 240 ticks at twice the 0.1 px a tick
    EXPECT_DOUBLE_EQ(controller()->x_axis()->scale_factor(), 2.0);

    emit Singleton<PianoModuleService>::Instance()->InsertGuideNote();
    EXPECT_EQ(empty->notes().size(), 14);
    ASSERT_NE(controller()->GuideNote(), nullptr);
    EXPECT_TRUE(NotesOf(empty).contains(QStringLiteral("3840+240 66 满/man")));
    EXPECT_EQ(stack.command(0)->text(), QStringLiteral("添加音符"));
    // Lyric entry opens on it a moment later.
    emit Singleton<PianoModuleService>::Instance()->NoteGuideShowEditLyric();
    EXPECT_TRUE(QTest::qWaitFor([] { return Singleton<EditWordManager>::Instance()->IsEditMode(); }, 1000));
    // The editor is shared by the whole program, so edit mode is left before undo removes the note
    // it is open on.
    Singleton<EditWordManager>::Instance()->SetEditMode(false);
    stack.undo();
    EXPECT_EQ(empty->notes().size(), 13);
}

TEST_F(NoteGuideTest, AnyOtherWorkGetsANewTrackPerRunWithNotesOfItsOwn) {
    ShowPattern(2);
    auto second = std::make_shared<SingTrack>();
    work->AddTrack(second);
    work->ClearTempos();
    // A tempo unlike the demo's 65 shows below that the guide leaves the tempo of a work in use
    // alone.
    work->AddTempo(0, 98.0f);
    // The work holds two tracks here, so the runs append at indices 2 and 3.
    for (int run = 0; run < 2; ++run) {
        emit Singleton<PianoModuleService>::Instance()->StartNoteGuide();
    }
    ASSERT_EQ(work->track_count(), 4);
    EXPECT_FLOAT_EQ(work->GetTempo(0)->bpm(), 98.0f);
    const auto third = std::static_pointer_cast<SingTrack>(work->GetTrack(2));
    const auto fourth = std::static_pointer_cast<SingTrack>(work->GetTrack(3));
    const auto a = std::static_pointer_cast<SingPattern>(third->GetPattern(0));
    const auto b = std::static_pointer_cast<SingPattern>(fourth->GetPattern(0));
    EXPECT_EQ(NotesOf(a), Melody());
    EXPECT_EQ(NotesOf(b), Melody());
    for (int i = 0; i < 13; ++i) {
        // This compares the pointers, as the contents are equal by the checks above; a note shared
        // by both patterns would change in both when edited in one.
        EXPECT_NE(a->notes()[i], b->notes()[i]) << i;
    }
    EXPECT_EQ(controller()->CurrentPattern(), b);
    // Each insertion is a copy of its own.
    emit Singleton<PianoModuleService>::Instance()->InsertGuideNote();
    const auto first_insert = controller()->GuideNote();
    emit Singleton<PianoModuleService>::Instance()->InsertGuideNote();
    EXPECT_NE(controller()->GuideNote(), first_insert);
}

TEST_F(NoteGuideTest, AtTheTrackLimitNoUserTrackGetsTheDemo) {
    ShowPattern(0);
    // Counting starts at 1 because the fixture's own track is already in the work. Each added
    // track has an empty pattern, so a demo written into one of them would show up as notes in the
    // loop at the end.
    for (int i = 1; i < TrackState::kMaxTrackCount; ++i) {
        auto extra = std::make_shared<SingTrack>();
        extra->AddPattern(std::make_shared<SingPattern>(0, 1920));
        work->AddTrack(extra);
    }
    emit Singleton<PianoModuleService>::Instance()->StartNoteGuide();
    EXPECT_EQ(work->track_count(), TrackState::kMaxTrackCount);
    // The refusal's toast goes with the test, not at the program's exit.
    QvToast* toast = Singleton<QvToast>::Instance();
    EXPECT_TRUE(toast->IsShowing());
    toast->Release();
    for (const auto& any : work->tracks()) {
        const auto sing = std::static_pointer_cast<SingTrack>(any);
        for (const auto& pattern : sing->patterns()) {
            EXPECT_TRUE(std::static_pointer_cast<SingPattern>(pattern)->notes().isEmpty());
        }
    }
}

// Singers are never removed from the catalogue, so this one runs last.
TEST_F(NoteGuideTest, WithoutTheGuidesVoiceInTheCatalogueTheTrackKeepsAKnownOne) {
    auto voice = std::make_shared<AISinger>();
    voice->set_id(QStringLiteral("catalogue-voice"));
    // The catalogue now has a voice, but not the guide's.
    Singleton<SingerRegistry>::Instance()->AppendSingerIfNew(voice);
    // The track must carry the known voice before the guide starts, as that is the one it is
    // expected to keep.
    track->set_ai_singer_id(QStringLiteral("catalogue-voice"));
    track->AddPattern(std::make_shared<SingPattern>(0, 21120));
    emit Singleton<PianoModuleService>::Instance()->StartNoteGuide();
    // The new name shows that the demo did take over this track and that only its voice was left
    // as it was.
    EXPECT_EQ(track->name(), QStringLiteral("Brisel"));
    EXPECT_EQ(track->ai_singer_id(), QStringLiteral("catalogue-voice"));
}

}  // namespace
}  // namespace quorvel::test
