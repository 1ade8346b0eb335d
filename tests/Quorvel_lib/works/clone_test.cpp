/*
 * Checks that cloning a work yields new objects with the same content, apart from identities and
 * state tied to the original. FilledWork() sets up tempos, a beat, a tone, a mark and one track of
 * each kind, and the first test compares the clone with it field by field. The second test clones
 * a work whose tempos and beats were moved directly, before any sort.
 */
#include <gtest/gtest.h>

#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

std::shared_ptr<Work> FilledWork() {
    auto work = std::make_shared<Work>();
    work->AddTempo(0, 120.0f);
    work->AddTempo(1920, 90.0f);
    work->AddBeat(0, 3, 4);
    work->AddTone(0, "D大调");
    work->AddMark(480, "verse");
    work->set_work_id(12);
    work->set_piano_cells(16);
    work->set_duration(7680);
    work->master().set_volume(-3.0f);

    auto sing = std::make_shared<SingTrack>("#4E7985", "S");
    sing->set_is_rap_track(true);
    sing->set_reverb_db(-12.0f);
    sing->set_audio_track_id(4);
    auto pattern = std::make_shared<SingPattern>("p", 0, 1920, 0, 1920);
    auto note = std::make_shared<Note>(0, 480, 62);
    note->vibrato()->set_amp(1.5f);
    pattern->AddNote(note);
    (*pattern->GetCurve(1))[10] = 0.5f;
    // Set here, like is_loaded on the clip below, so the test can show that the clone starts
    // without it.
    pattern->SetFragmentState(1, 0, 1, true);
    pattern->set_rap_type(SingPattern::kRapFree);
    sing->AddPattern(pattern);
    work->AddTrack(sing);

    auto audio = std::make_shared<AudioTrack>();
    auto clip = std::make_shared<AudioPattern>("a.wav", "clip", 0, 960, 0, 960);
    clip->set_rising_falling_tone(2.0f);
    clip->set_is_loaded(true);
    audio->AddPattern(clip);
    work->AddTrack(audio);
    return work;
}

TEST(CloneTest, WorkCopiesEverythingWithNewObjects) {
    const auto work = FilledWork();
    const auto copy = work->Clone();
    EXPECT_EQ(copy->work_id(), 12);
    EXPECT_EQ(copy->piano_cells(), 16);
    EXPECT_EQ(copy->master().volume(), -3.0f);
    ASSERT_EQ(copy->tempo_count(), 2);
    EXPECT_NE(copy->GetTempo(1), work->GetTempo(1));
    // Tick 2400 lies past the tempo change at 1920, so the result depends on both tempos.
    EXPECT_DOUBLE_EQ(copy->TickToTime(2400), work->TickToTime(2400));
    // Three quarters of 480 ticks make a bar of 1440, and 5760 / 1440 = 4, counted from zero.
    EXPECT_EQ(copy->TickToBar(5760), 4);
    EXPECT_EQ(copy->ToneAt(0)->text(), "D大调");
    EXPECT_EQ(copy->GetMark(0)->text(), "verse");

    ASSERT_EQ(copy->track_count(), 2);
    const auto sing = std::static_pointer_cast<SingTrack>(copy->GetTrack(0));
    EXPECT_NE(sing, work->GetTrack(0));
    EXPECT_NE(sing->identity(), work->GetTrack(0)->identity());
    EXPECT_TRUE(sing->is_rap_track());
    EXPECT_EQ(sing->reverb_db(), -12.0f);
    // The original's id 4 must not carry over; a negative value marks the copy as having none.
    EXPECT_LT(sing->audio_track_id(), 0);

    const auto pattern = std::static_pointer_cast<SingPattern>(sing->GetPattern(0));
    const auto original = std::static_pointer_cast<SingPattern>(work->GetSingPatterns().at(0));
    // The pattern's id has to follow its new track's identity, or FindPattern() on the clone could
    // not resolve it.
    EXPECT_EQ(pattern->id.track_id, sing->identity());
    EXPECT_EQ(copy->FindPattern(pattern->id), pattern);
    EXPECT_EQ(pattern->name(), "p");
    EXPECT_EQ(pattern->singer_id(), "S");
    EXPECT_EQ(pattern->rap_type(), SingPattern::kRapFree);
    EXPECT_TRUE(pattern->fragment_states().isEmpty());
    EXPECT_NE(pattern->curves(), original->curves());
    EXPECT_EQ(pattern->GetCurve(1)->at(10), 0.5f);
    ASSERT_EQ(pattern->note_count(), 1);
    EXPECT_NE(pattern->NoteRef(0), original->NoteRef(0));
    EXPECT_EQ(pattern->NoteRef(0)->vibrato()->amp(), 1.5f);

    const auto clip = std::static_pointer_cast<AudioPattern>(
        std::static_pointer_cast<AudioTrack>(copy->GetTrack(1))->GetPattern(0));
    EXPECT_EQ(clip->audio_file_path(), "a.wav");
    EXPECT_EQ(clip->rising_falling_tone(), 2.0f);
    EXPECT_FALSE(clip->is_loaded());
    EXPECT_EQ(clip->id.audio_pattern_id, -1);

    (*pattern->GetCurve(1))[10] = 0.25f;
    // The copy was just changed to 0.25. The original keeping 0.5 shows that the values are
    // separate too, which the pointer comparison above alone would not prove.
    EXPECT_EQ(original->GetCurve(1)->at(10), 0.5f);
}

// A work copied between a direct edit and the sort answers like the original.
TEST(CloneTest, UnsortedListsStayExact) {
    const auto work = FilledWork();
    work->AddBeat(2, 4, 4);
    work->GetBeat(1)->set_pos(1);
    // Moves the second tempo from 1920 to 960 through the object itself, so the clone is taken
    // before the work is told to sort.
    work->GetTempo(1)->set_pos(960);
    const auto copy = work->Clone();
    EXPECT_EQ(copy->TickToBar(3000), work->TickToBar(3000));
    EXPECT_DOUBLE_EQ(copy->TickToTime(3000), work->TickToTime(3000));
    copy->SortTempos();
    // With the change at 960, the first 960 ticks at 120 bpm take 1 second. The other 480 run at
    // 90 bpm, which is 1.5 * 480 = 720 ticks a second.
    EXPECT_DOUBLE_EQ(copy->TickToTime(1440), 1.0 + 480.0 / 720.0);
}

}  // namespace
}  // namespace quorvel
