/*
 * Checks how the notes of a pattern become a quantified score. Notes are placed in ticks, 960 to
 * the second in the fixture, and BuildQuantifiedScore returns syllables with durations in seconds
 * that follow each other without gaps. The tests cover the joining rules, timing, consonant and
 * breath lengths, and the pitch choice for rap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../works/log_capture.h"
#include "ai/engine/score_util.h"
#include "score_fixture.h"

namespace quorvel {
namespace {

using testing::AddNote;
using testing::GlogCapture;
using testing::SongFixture;

// Start and end are in ticks from the pattern start, so 480 is half a second.
struct NoteFields {
    int start;
    int end;
    const char* lyric;
};

struct SyllableFields {
    const char* lyric;  // "" for a rest
    double duration;
};

// One row gives the notes put in and the syllables expected out, in order. Rests the builder
// inserts count as syllables.
struct ScoreCase {
    const char* name;
    std::vector<NoteFields> notes;
    std::vector<SyllableFields> syllables;
};

// Any sung syllable comes back as "sung", so the lyrics in the table matter only as empty or not
// empty.
std::vector<SyllableFields> SyllablesOf(const QuantifiedScore& score) {
    std::vector<SyllableFields> result;
    for (const auto& syllable : score.syllables) {
        result.push_back({syllable->IsRest() ? "" : "sung", syllable->Duration()});
    }
    return result;
}

TEST(BuildQuantifiedScoreTest, JoinsNotesIntoAGaplessScore) {
    // The gap from 480 to 576 is 0.1 s and goes to the note before; 480 to 600 is 0.125 s and
    // becomes a rest. With onsets 0.25 s apart a gap of 0.15 s makes no rest. A syllable is cut at
    // 6.1 s: of 7.0 s, 0.9 s is left and becomes a rest, while of 5875 ticks, about 6.12 s, the
    // remaining 0.02 s goes to the next syllable.
    const std::vector<ScoreCase> cases = {
        {"small gap absorbed", {{0, 480, "a"}, {576, 960, "b"}}, {{"a", 0.6}, {"b", 0.4}}},
        {"gap becomes a rest", {{0, 480, "a"}, {600, 960, "b"}}, {{"a", 0.5}, {"", 0.125}, {"b", 0.375}}},
        {"onsets too close for a rest", {{0, 96, "a"}, {240, 480, "b"}}, {{"a", 0.25}, {"b", 0.25}}},
        {"slur joins its note", {{0, 480, "a"}, {480, 960, "-"}, {960, 1440, "c"}}, {{"a", 1.0}, {"c", 0.5}}},
        {"too short a note is dropped", {{0, 480, "a"}, {500, 520, "x"}, {576, 960, "b"}}, {{"a", 0.6}, {"b", 0.4}}},
        {"long syllable cut, carry becomes a rest",
         {{0, 3840, "a"}, {3840, 6720, "-"}, {6720, 7200, "b"}},
         {{"a", 6.1}, {"", 0.9}, {"b", 0.5}}},
        {"long syllable cut, small carry joins the next",
         {{0, 3840, "a"}, {3840, 5875, "-"}, {5875, 6355, "b"}},
         {{"a", 6.1}, {"b", 6355 / 960.0 - 6.1}}},
        {"overlapping note dropped", {{0, 480, "a"}, {240, 600, "x"}, {480, 960, "b"}}, {{"a", 0.5}, {"b", 0.5}}},
    };
    for (const ScoreCase& c : cases) {
        // A new song for each row keeps notes of earlier rows out of the score.
        SongFixture song;
        auto pattern = song.AddPattern();
        for (const NoteFields& n : c.notes) {
            AddNote(pattern, n.start, n.end, n.lyric);
        }
        const auto score = BuildQuantifiedScore(song.work, pattern);
        ASSERT_NE(score, nullptr) << c.name;
        const auto got = SyllablesOf(*score);
        // The sizes must match before the loop below indexes both lists with the same i.
        ASSERT_EQ(got.size(), c.syllables.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(QString(got[i].lyric).isEmpty(), QString(c.syllables[i].lyric).isEmpty()) << c.name << " " << i;
            EXPECT_NEAR(got[i].duration, c.syllables[i].duration, 1e-9) << c.name << " " << i;
        }
    }
}

TEST(BuildQuantifiedScoreTest, CutSyllableShortensItsLastKeptNote) {
    SongFixture song;
    auto pattern = song.AddPattern();
    AddNote(pattern, 0, 3840, "a");
    AddNote(pattern, 3840, 6720, "-");
    AddNote(pattern, 6720, 7200, "b");
    const auto score = BuildQuantifiedScore(song.work, pattern);
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(score->syllables[0]->notes.size(), 2u);
    // The first note takes 4.0 s of the 6.1 s allowed, so the slur after it shrinks from 3.0 s to
    // 2.1 s.
    EXPECT_NEAR(score->syllables[0]->notes[1]->duration, 2.1, 1e-9);
}

TEST(BuildQuantifiedScoreTest, TimingFieldsAndCurves) {
    SongFixture song;
    // The pattern starts at tick 960, or 1.0 s, while its notes count from the pattern start. Tick
    // 480 therefore gives a head offset of 0.5 s, not 1.5 s.
    auto pattern = song.AddPattern(960, 9600);
    AddNote(pattern, 480, 960, "a");
    AddNote(pattern, 960, 1440, "b");
    pattern->id.pattern_id = 42;
    const auto score = BuildQuantifiedScore(song.work, pattern);
    ASSERT_NE(score, nullptr);
    EXPECT_DOUBLE_EQ(score->pattern_start, 1.0);
    EXPECT_DOUBLE_EQ(score->head_offset, 0.5);
    EXPECT_EQ(score->real_pos, 960);
    EXPECT_EQ(score->real_dur, 9600);
    EXPECT_EQ(score->pattern_id.pattern_id, 42);
    EXPECT_FALSE(score->is_rap);
    // Unknown singer: every font is the singer id; slot 2 is always empty.
    EXPECT_EQ(score->font_ids[0], "singer");
    EXPECT_EQ(score->font_ids[2], "");
    // Relative to the pattern, the score begins 0.8 s before the first note, 0.5 - 0.8, which may
    // be negative. It ends 0.3 s after the last one, 1.5 + 0.3.
    EXPECT_DOUBLE_EQ(score->StartTime(), -0.3);
    EXPECT_DOUBLE_EQ(score->EndTime(), 1.8);
    ASSERT_NE(score->curves, nullptr);
    // The curves span the whole 2.1 s from -0.3 to 1.8 at 0.005 s a frame, with one extra frame to
    // close the range.
    EXPECT_EQ(score->curves->size(), static_cast<int>(std::floor(2.1 / 0.005)) + 1);
}

TEST(BuildQuantifiedScoreTest, NoUsableFirstNoteGivesAnEmptyScore) {
    GlogCapture log;
    SongFixture song;
    auto pattern = std::make_shared<SingPattern>("p", 0, 9600, 1920, 7680);
    song.track->AddPattern(pattern);
    AddNote(pattern, 0, 960, "a");
    // The note is over at tick 960, below the 1920 given to the pattern, and yields no syllable.
    // The result is still a score, not null, but it has no curves, so a caller has to test for
    // empty syllables first.
    const auto score = BuildQuantifiedScore(song.work, pattern);
    ASSERT_NE(score, nullptr);
    EXPECT_TRUE(score->syllables.empty());
    EXPECT_EQ(score->curves, nullptr);
    // Counted before the second build, which gives an empty score too.
    EXPECT_EQ(log.Count(google::GLOG_INFO, "Quantified score is empty"), 1);

    auto empty = song.AddPattern();
    AddNote(empty, 0, 960, "");  // no text at all
    EXPECT_TRUE(BuildQuantifiedScore(song.work, empty)->syllables.empty());
}

TEST(BuildQuantifiedScoreTest, UserConsonantIsCappedByTheNoteBefore) {
    // The user asks for 960 ticks, 1.0 s. On the second note the limit is the 0.5 s note before it
    // less 0.045 s, so 0.455. On the first note the 0.8 s lead-in takes that place, which gives
    // 0.755.
    for (bool on_second : {true, false}) {
        SongFixture song;
        auto pattern = song.AddPattern();
        auto a = AddNote(pattern, 1440, 1920, "a");
        auto b = AddNote(pattern, 1920, 2400, "b");
        (on_second ? b : a)->SetUserConsonantLen(960);
        const auto score = BuildQuantifiedScore(song.work, pattern);
        ASSERT_NE(score, nullptr);
        ASSERT_EQ(score->syllables.size(), 2u);
        const double consonant = score->syllables[on_second ? 1 : 0]->consonant_length();
        EXPECT_NEAR(consonant, on_second ? 0.455 : 0.755, 1e-9);
    }
}

TEST(BuildQuantifiedScoreTest, BreathComesFromTheNotesBreathLength) {
    SongFixture song;
    auto pattern = song.AddPattern();
    AddNote(pattern, 960, 1440, "a")->set_user_sp_len(480);
    const auto score = BuildQuantifiedScore(song.work, pattern);
    ASSERT_NE(score, nullptr);
    // 480 ticks at 960 per second are 0.5 s.
    EXPECT_NEAR(score->syllables[0]->breath_length(), 0.5, 1e-9);
}

TEST(MakeQuantifiedNoteTest, PitchesAndSourceNote) {
    Note note(0, 480, 100);
    // The fraction is dropped before the conversion to hertz: 69.7 counts as pitch 69, which is
    // 440 Hz. The right pitch was never set and stays -1.
    note.left_pitch = 69.7f;
    note.set_tone(3);
    auto quantified = MakeQuantifiedNote(note, 0.5, 0.1, 0.2, false);
    EXPECT_EQ(quantified->pitch, 95);
    EXPECT_FLOAT_EQ(quantified->left_pitch, 440.0f);
    EXPECT_EQ(quantified->right_pitch, -1.0f);
    EXPECT_EQ(quantified->tone, 3);
    EXPECT_EQ(quantified->source_note(), note.identity());

    // An unset -1 must pass through unconverted. The last argument, now true, takes the rap base
    // pitch 64 in place of the note's key 100.
    note.left_pitch = -1.0f;
    note.right_pitch = 69.0f;
    note.set_rap_base_pitch(64);
    quantified = MakeQuantifiedNote(note, 0.5, 0, 0, true);
    EXPECT_EQ(quantified->left_pitch, -1.0f);
    EXPECT_FLOAT_EQ(quantified->right_pitch, 440.0f);
    EXPECT_EQ(quantified->pitch, 64);
}

TEST(BuildQuantifiedScoreTest, RapPitchAndTimesFollowTheRapType) {
    struct Case {
        int rap_type;
        const char* key;
        int expected_pitch;
        bool using_note_pitch;
    };
    // Rhythm rap takes the base pitch 64 only when the song has a key; with "-" it keeps the
    // note's 60. Free rap keeps 60 even with a key, although it reports using_note_pitch.
    const Case cases[] = {
        {SingPattern::kRapRhythm, "-", 60, false},
        {SingPattern::kRapRhythm, "C大调", 64, true},
        {SingPattern::kRapFree, "C大调", 60, true},
    };
    for (const Case& c : cases) {
        SongFixture song;
        // Replaces the "-" that the fixture put at position 0.
        song.work->ModifyTone(0, c.key);
        auto pattern = song.AddPattern();
        pattern->set_rap_type(c.rap_type);
        AddNote(pattern, 480, 960, "a")->set_rap_base_pitch(64);
        AddNote(pattern, 960, 1920, "b")->set_rap_base_pitch(64);
        const auto score = BuildQuantifiedScore(song.work, pattern);
        ASSERT_NE(score, nullptr);
        EXPECT_TRUE(score->is_rap);
        EXPECT_EQ(score->using_note_pitch, c.using_note_pitch) << c.rap_type << c.key;
        EXPECT_EQ(score->syllables[0]->FirstNote()->pitch, c.expected_pitch) << c.rap_type << c.key;
        // Rap times are in seconds: ticks 480 to 960 give 0.5 to 1.0, and the second note's end at
        // 1920 gives 2.0.
        EXPECT_FLOAT_EQ(score->syllables[0]->FirstNote()->rap_start, 0.5f);
        EXPECT_FLOAT_EQ(score->syllables[0]->FirstNote()->rap_end, 1.0f);
        EXPECT_FLOAT_EQ(score->syllables[1]->FirstNote()->rap_end, 2.0f);
    }
}

}  // namespace
}  // namespace quorvel
