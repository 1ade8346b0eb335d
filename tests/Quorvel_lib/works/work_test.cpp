/*
 * Exercises a work as a whole: its track list, lookups by id, the mute and solo rule, the play
 * range, and the passes that write derived values into notes. Those passes combine the tempo,
 * signature and key lists with the patterns, and the tests call them explicitly after each edit to
 * bring the notes up to date. Note checking comes before breath computation, because breaths
 * depend on the stored check results. Most tests share a small song in which 960 ticks are one
 * second, so tick counts translate directly into the expected times.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <limits>

#include "log_capture.h"
#include "util/constants.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

using testing::GlogCapture;
using testing::QtMessageCapture;

// A work at 120 bpm (960 ticks per second), 4/4, key "-", with one singing track.
struct SongFixture {
    // Members are initialized before this body runs, so work and track exist here although they
    // are declared further down.
    SongFixture() {
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->AddTone(0, "-");
        work->AddTrack(track);
    }
    std::shared_ptr<SingPattern> AddPattern(int real_pos, int real_dur) {
        auto pattern = std::make_shared<SingPattern>(real_pos, real_dur);
        track->AddPattern(pattern);
        return pattern;
    }
    std::shared_ptr<Work> work = std::make_shared<Work>();
    std::shared_ptr<SingTrack> track = std::make_shared<SingTrack>("#4E7985", "singer");
};

// The default key 60 lies inside the accepted range, so a note is wrong only where a test makes it
// so.
std::shared_ptr<Note> AddNote(const std::shared_ptr<SingPattern>& pattern, int start, int width, int key = 60) {
    auto note = std::make_shared<Note>(start, width, key);
    pattern->AddNote(note);
    return note;
}

TEST(WorkTest, NewWorkDefaults) {
    Work work;
    EXPECT_EQ(work.work_id(), -1);
    EXPECT_TRUE(work.version().isNull());
    EXPECT_EQ(work.master().volume(), 1.0f);
    EXPECT_EQ(work.duration(), 0);
    EXPECT_EQ(work.piano_cells(), 8);
    EXPECT_TRUE(work.is_open_adsorb());
    EXPECT_FALSE(work.is_triplets() || work.is_loop() || work.is_last_play());
    EXPECT_EQ(work.track_count(), 0);
    work.set_project_file_path("/tmp/a/b.qvp3");
    EXPECT_EQ(work.project_file_path(), QDir::toNativeSeparators("/tmp/a/b.qvp3"));
}

TEST(WorkTest, TrackListRejectsBadIndices) {
    QtMessageCapture messages;
    Work work;
    auto first = std::make_shared<AudioTrack>();
    auto second = std::make_shared<SingTrack>();
    work.AddTrack(first);
    work.InsertTrack(0, second);
    // An index past the end is ignored and not clamped, unlike InsertPattern on a track, so the
    // count stays at two.
    work.InsertTrack(5, second);
    EXPECT_EQ(work.track_count(), 2);
    EXPECT_EQ(work.GetTrack(0), second);
    EXPECT_EQ(work.IndexOfTrack(first), 1);
    EXPECT_EQ(work.TakeTrack(2), nullptr);
    EXPECT_EQ(work.GetTrack(-1), nullptr);
    EXPECT_EQ(work.TakeTrack(0), second);
    // The track was already taken out above, so this removal finds nothing and must leave the
    // other one alone.
    work.RemoveTrack(second);
    work.RemoveTrack(first);
    EXPECT_EQ(work.track_count(), 0);
    EXPECT_TRUE(QtMessageCapture::Lines().contains("get track invalid index: -1"));
}

TEST(WorkTest, FindTrackAndPatternLogTheirMisses) {
    SongFixture song;
    auto pattern = song.AddPattern(0, 1920);
    EXPECT_EQ(song.work->FindTrack(song.track->identity()), song.track);
    EXPECT_EQ(song.work->FindPattern(pattern->id), pattern);

    GlogCapture log;
    PatternID missing = pattern->id;
    // Track numbers of real objects are not negative in this fixture, so -7 matches nothing.
    missing.track_id = -7;
    EXPECT_EQ(song.work->FindPattern(missing), nullptr);
    // One failed pattern lookup leaves two differently spelled messages, each logged once. Both
    // texts are compared literally, so merging or correcting them breaks this test.
    EXPECT_EQ(log.Count(google::GLOG_ERROR, "Can not found track -7"), 1);
    EXPECT_EQ(log.Count(google::GLOG_ERROR, "Cannot found track -7"), 1);
    EXPECT_EQ(Work().FindTrack(3), nullptr);
    // An empty track list is logged at INFO level, whereas a missing track in a filled list is an
    // error.
    EXPECT_EQ(log.Count(google::GLOG_INFO, "Track list is empty 3"), 1);
}

TEST(WorkTest, DerivedListsFollowTrackOrder) {
    SongFixture song;
    auto audio = std::make_shared<AudioTrack>();
    auto clip = std::make_shared<AudioPattern>("a.wav", "", 0, 100, 0, 100);
    audio->AddPattern(clip);
    // Inserting in front makes the audio clip's id come first in the full list, although its track
    // joined the work last. The singing lists skip it.
    song.work->InsertTrack(0, audio);
    auto a = song.AddPattern(0, 100);
    auto b = song.AddPattern(200, 100);
    EXPECT_EQ(song.work->GetSingTracks(), QList<std::shared_ptr<Track>>({song.track}));
    EXPECT_EQ(song.work->GetSingPatterns(), QList<std::shared_ptr<Pattern>>({a, b}));
    EXPECT_EQ(song.work->GetAllPatternIds(), QList<PatternID>({clip->id, a->id, b->id}));
}

TEST(WorkTest, MuteSoloRule) {
    Work work;
    auto muted = std::make_shared<AudioTrack>();
    muted->set_mute(true);
    auto plain = std::make_shared<AudioTrack>();
    work.AddTrack(muted);
    work.AddTrack(plain);
    // A track is silent when it is muted, or when some track is soloed and it is not itself among
    // the soloed. A null track is reported as not silent.
    EXPECT_TRUE(work.IsTrackSilent(muted));
    EXPECT_FALSE(work.IsTrackSilent(plain));
    EXPECT_FALSE(work.IsTrackSilent(nullptr));
    // A solo silences the others; a soloed track that is also muted plays
    // silent too, as the engine and the export have it.
    plain->set_solo(true);
    EXPECT_FALSE(work.IsTrackSilent(plain));
    EXPECT_TRUE(work.IsTrackSilent(muted));
    muted->set_solo(true);
    EXPECT_TRUE(work.IsTrackSilent(muted));
    muted->set_mute(false);
    EXPECT_FALSE(work.IsTrackSilent(muted));
}

TEST(WorkTest, PlayRangeAndSingEnd) {
    SongFixture song;
    // With no patterns the start keeps the largest double and the end stays 0.0, the starting
    // values of a minimum and maximum search. Start greater than end therefore means there is
    // nothing to play.
    EXPECT_EQ(song.work->PlayTimeRange(), std::make_pair(std::numeric_limits<double>::max(), 0.0));
    song.work->set_duration(9600);
    // Without notes the work's duration is used. The result is in seconds despite the name: 9600 /
    // 960 = 10.0.
    EXPECT_DOUBLE_EQ(song.work->SingEndTick(), 10.0);

    auto pattern = song.AddPattern(960, 1920);
    pattern->set_play_pos(480);
    pattern->set_play_dur(960);
    pattern->set_is_mute(true);
    // The window starts at 960 + 480 = 1440 ticks and lasts 960, so it spans 1.5 to 2.5 s. The
    // muted pattern still counts.
    EXPECT_EQ(song.work->PlayTimeRange(), std::make_pair(1.5, 2.5));
    AddNote(pattern, 0, 480);
    AddNote(pattern, 480, 480);  // the last note in list order ends at 960 + 960
    EXPECT_DOUBLE_EQ(song.work->SingEndTick(), 2.5);
}

TEST(WorkTest, UsedCurveNamesCountsOnlyOpenRanges) {
    SongFixture song;
    auto pattern = song.AddPattern(0, 10);
    EXPECT_TRUE(song.work->UsedCurveNames().isEmpty());
    (*pattern->GetCurve(2))[3] = 2.0f;
    (*pattern->GetCurve(1))[4] = 0.0f;
    // 2.0 and 0.0 are limits of the ranges for curves 2 and 1, and a value on the limit does not
    // count as used.
    EXPECT_TRUE(song.work->UsedCurveNames().isEmpty());
    (*pattern->GetCurve(0))[5] = 60.0f;
    EXPECT_EQ(song.work->UsedCurveNames(), QStringList({curve_names[0]}));
    (*song.AddPattern(100, 10)->GetCurve(2))[0] = 1.5f;
    // Values are gathered over all patterns: the pitch entry comes from the first and the volume
    // entry from the second, listed by curve number.
    EXPECT_EQ(song.work->UsedCurveNames(), QStringList({"音高", "音量"}));
}

TEST(ValidateNotesTest, StatesOfSingleNotes) {
    SongFixture song;
    auto pattern = song.AddPattern(0, 20000);
    struct Case {
        int start;
        int width;
        int key;
        int state;
    };
    // Lengths are judged in seconds: 57 ticks are 0.0594 s and too short, 58 are 0.0604 s and
    // pass, and 5760 ticks are 6 s, the longest allowed. Keys 24 to 95 are accepted. A note may
    // end exactly on the pattern's end, 19520 + 480 = 20000. If both key and position are wrong,
    // the key is reported.
    const Case cases[] = {
        {0, 57, 60, Note::kBadLength},   {0, 58, 60, Note::kValid},      {0, 5760, 60, Note::kValid},
        {0, 5761, 60, Note::kBadLength}, {0, 30, 60, Note::kBadLength},  {0, 480, 23, Note::kKeyOutOfRange},
        {0, 480, 96, Note::kKeyOutOfRange}, {0, 480, 24, Note::kValid},  {0, 480, 95, Note::kValid},
        {-1, 480, 60, Note::kOutsidePattern}, {-1, 480, 10, Note::kKeyOutOfRange},
        {19520, 480, 60, Note::kValid},  {19521, 480, 60, Note::kOutsidePattern},
    };
    for (const Case& c : cases) {
        // Each case has a pattern of its own; in a shared one the notes would overlap and hide the
        // state under test.
        auto single = std::make_shared<SingPattern>(0, 20000);
        song.track->AddPattern(single);
        auto note = AddNote(single, c.start, c.width, c.key);
        song.work->ValidateNotes(single);
        EXPECT_EQ(note->validate_state(), c.state) << c.start << " " << c.width << " key " << c.key;
    }
    song.work->ValidateNotes(pattern);  // no notes: nothing happens
}

TEST(ValidateNotesTest, OverlapsMarkTheNoteAndItsPredecessor) {
    SongFixture song;
    auto pattern = song.AddPattern(0, 20000);
    auto a = AddNote(pattern, 0, 480, 10);
    auto b = AddNote(pattern, 240, 480);
    song.work->ValidateNotes(pattern);
    // The first note also has an invalid key, but the overlap takes precedence over it.
    EXPECT_EQ(a->validate_state(), Note::kOverlap);
    EXPECT_EQ(b->validate_state(), Note::kOverlap);

    auto covered = song.AddPattern(0, 20000);
    auto long_note = AddNote(covered, 0, 2000);
    auto second = AddNote(covered, 500, 100);
    auto third = AddNote(covered, 700, 100);
    auto after = AddNote(covered, 2000, 100);
    song.work->ValidateNotes(covered);
    EXPECT_EQ(long_note->validate_state(), Note::kOverlap);
    EXPECT_EQ(second->validate_state(), Note::kOverlap);
    // The third note starts after the second ends at 600 but inside the long one, so comparing
    // direct neighbours would miss it. The furthest end so far has to be remembered.
    EXPECT_EQ(third->validate_state(), Note::kOverlap);
    // Starting exactly where the long note ends, at 2000, is not an overlap.
    EXPECT_EQ(after->validate_state(), Note::kValid);
}

TEST(ValidateNotesTest, ValidateAllFollowsTheTempo) {
    SongFixture song;
    auto note = AddNote(song.AddPattern(0, 20000), 0, 3840);  // 4 s
    song.work->ValidateAllNotes();
    EXPECT_TRUE(note->IsValid());
    song.work->ModifyTempo(0, 60.0f);  // 8 s
    song.work->ValidateAllNotes();
    // The ticks are unchanged, but 3840 at 480 per second last 8 s and exceed the 6 s limit.
    EXPECT_EQ(note->validate_state(), Note::kBadLength);
    Work().ValidateAllNotes();
}

TEST(AutoBreathTest, GapsGiveBreaths) {
    SongFixture song;
    auto pattern = song.AddPattern(0, 20000);
    auto first = AddNote(pattern, 480, 480);        // 0.5 s after the audible start
    auto exact = AddNote(pattern, 1248, 480);       // 0.3 s after 960
    // The gap of 278 ticks is just under the 288 that make 0.3 s, so no breath is given; the note
    // before it sits exactly on that limit and gets all 288.
    auto short_gap = AddNote(pattern, 1728 + 278, 240);  // 0.29 s
    // The previous note ends at 2246, leaving 1254 ticks. The cap of 0.8 s reduces this to 768.
    auto long_gap = AddNote(pattern, 3500, 240);    // 1.3 s, capped at 0.8 s
    auto user = AddNote(pattern, 5000, 240);
    user->set_user_sp_len(100);
    auto invalid = AddNote(pattern, 8000, 240, 10);
    // The check must run first, since UpdateAutoBreaths treats notes by their stored state. The 55
    // set next is a leftover value that shows an invalid note is reset to 0 and not merely
    // skipped.
    song.work->ValidateNotes(pattern);
    invalid->set_sp_len(55);
    song.work->UpdateAutoBreaths();
    EXPECT_EQ(first->SpLen(), 480);
    EXPECT_EQ(exact->SpLen(), 288);
    EXPECT_EQ(short_gap->SpLen(), 0);
    EXPECT_EQ(long_gap->SpLen(), 768);
    // A length set by the user wins over the computed one and is not overwritten.
    EXPECT_EQ(user->SpLen(), 100);
    EXPECT_EQ(user->user_sp_len(), 100);
    EXPECT_EQ(invalid->SpLen(), 0);
}

TEST(RapPitchTest, OnlyRapTracksUnlessForced) {
    SongFixture song;
    // Bar 2 begins at 2 * 1920 = 3840, exactly where the late note starts, so the two notes fall
    // under different keys.
    song.work->AddTone(2, "E小调");
    auto pattern = song.AddPattern(0, 20000);
    auto early = AddNote(pattern, 0, 480);
    auto late = AddNote(pattern, 3840, 480);
    song.work->UpdateRapPitches(pattern, false);
    // The track is not a rap track, so without the force flag the pitch keeps its unset value of
    // -1.
    EXPECT_EQ(late->rap_base_pitch(), -1);
    song.work->UpdateRapPitches(pattern, true);
    EXPECT_EQ(early->rap_base_pitch(), 60);
    EXPECT_EQ(late->rap_base_pitch(), 59);

    song.work->ModifyTone(1, "D大调");
    song.work->UpdateAllRapPitches();
    // The key changed to D大调, but the pass over all patterns still skips a track that is not rap,
    // and the old 59 remains. Once the track is switched, the same call gives 62.
    EXPECT_EQ(late->rap_base_pitch(), 59);
    song.track->set_is_rap_track(true);
    song.work->UpdateAllRapPitches();
    EXPECT_EQ(late->rap_base_pitch(), 62);
}

TEST(RapPitchTest, MarkRapPatternsChangedTouchesRhythmModeOnly) {
    SongFixture song;
    auto rhythm = song.AddPattern(0, 100);
    auto free_mode = song.AddPattern(200, 100);
    rhythm->set_rap_type(SingPattern::kRapRhythm);
    free_mode->set_rap_type(SingPattern::kRapFree);
    // Adding to a track marks a pattern dirty, so both flags are cleared to show what the call
    // itself does. The track is not a rap track here; the pattern's own rap type decides.
    rhythm->is_dirty = false;
    free_mode->is_dirty = false;
    song.work->MarkRapPatternsChanged();
    EXPECT_TRUE(rhythm->is_dirty);
    EXPECT_FALSE(free_mode->is_dirty);
}

}  // namespace
}  // namespace quorvel
