/*
 * Builds small MIDI files in memory, runs them through the reader and compares the resulting
 * project with expected rows of notes. Most cases go through one helper that wraps a single track
 * into a file and expects exactly one pattern back; the rest call the reader directly to check
 * tempos, names, offsets and ranges. Note positions in the rows are relative to their pattern and
 * count 480 ticks to a quarter note. The pronunciation tables have to be loaded first, which the
 * fixture does once for the suite.
 */
#include "works/midi/midi_project_reader.h"

#include <QString>

#include <initializer_list>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "smf_bytes.h"
#include "util/pinyin/pinyin.h"

namespace quorvel {
namespace {

using test::Bytes;
using test::SmfFile;
using test::SmfTrack;

// start, length, key, lyric, pronunciation
using NoteRow = std::tuple<int, int, int, QString, QString>;

std::vector<NoteRow> Rows(const SingPattern& pattern) {
    std::vector<NoteRow> rows;
    for (const std::shared_ptr<Note>& note : pattern.notes()) {
        rows.emplace_back(note->start(), note->width(), note->key_index(), note->GetLyric(), note->pronouncing());
    }
    return rows;
}

// The row of a note without a lyric event: it sings the default syllable.
NoteRow La(int start, int length, int key) { return {start, length, key, "啦", "la"}; }
// The row of a note that carries on the syllable before it; the dash stands in both the lyric and
// the pronunciation.
NoteRow Slur(int start, int length, int key) { return {start, length, key, "-", "-"}; }

// Passes 0 for both range ends, which means no range, and leaves the tempo stretching off.
std::shared_ptr<MidiProject> Import(const QByteArray& bytes, int offset = 0) {
    return MidiProjectReader::Parse(bytes, offset, 0, 0, false, nullptr);
}

// One track of a file and the one pattern it must give.
struct TrackCase {
    const char* what;
    SmfTrack track;
    std::vector<NoteRow> expected;
};

// An ASSERT failure returns from this helper only, so the cases after the failing one are skipped
// while the calling test goes on.
void ExpectPatterns(std::initializer_list<TrackCase> cases) {
    for (const TrackCase& c : cases) {
        const auto project = Import(SmfFile({SmfTrack(c.track).End()}));
        ASSERT_NE(project, nullptr) << c.what;
        ASSERT_EQ(project->patterns.size(), 1) << c.what;
        EXPECT_EQ(Rows(*project->patterns[0]), c.expected) << c.what;
    }
}

class MidiProjectReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadPronunciationTables(); }
};

TEST_F(MidiProjectReaderTest, OverlappingNotesBecomeOneVoice) {
    // A new key cuts off the sounding one. In the first case key 60 is held to 960 but ends at
    // 480, where 64 takes over as a slur lasting until 1440, 960 ticks long. Of two notes starting
    // together the first is left with no length and vanishes, yet the second remains a slur. When
    // 72 ends at 300, the voice goes back to 67, 5 keys away, rather than to 48, 24 keys away. A
    // note-on and note-off at the same tick count as legato in either order.
    ExpectPatterns({
        {"overlap", SmfTrack().On(0, 60).On(480, 64).Off(960, 60).Off(1440, 64), {La(0, 480, 60), Slur(480, 960, 64)}},
        {"legato, note-off first", SmfTrack().Note(0, 480, 60).Note(480, 960, 64), {La(0, 480, 60), La(480, 480, 64)}},
        {"legato, note-on first", SmfTrack().On(0, 60).On(480, 64).Off(480, 60).Off(960, 64),
         {La(0, 480, 60), La(480, 480, 64)}},
        {"two notes starting together", SmfTrack().On(0, 60).On(0, 64).Off(480, 60).Off(480, 64), {Slur(0, 480, 64)}},
        {"return to a held note", SmfTrack().On(0, 60).On(480, 64).Off(960, 64).Off(1920, 60),
         {La(0, 480, 60), Slur(480, 480, 64), Slur(960, 960, 60)}},
        {"return picks the nearest held key",
         SmfTrack().On(0, 48).On(100, 67).On(200, 72).Off(300, 72).Off(900, 67).Off(1000, 48),
         {La(0, 100, 48), Slur(100, 100, 67), Slur(200, 100, 72), Slur(300, 600, 67), Slur(900, 100, 48)}},
        {"velocity 0 ends a note", SmfTrack().On(0, 60).At(480, {0x90, 60, 0}), {La(0, 480, 60)}},
        {"channels are alike", SmfTrack().On(0, 60, 0x40, 3).Off(240, 60, 3).On(240, 62, 0x40, 9).Off(480, 62, 9),
         {La(0, 240, 60), La(240, 240, 62)}},
        {"a note never ended is dropped", SmfTrack().Note(0, 240, 60).On(240, 62), {La(0, 240, 60)}},
    });
}

TEST_F(MidiProjectReaderTest, TicksAreConvertedTo480PerQuarterNote) {
    // With 96 ticks to a quarter note, tick 96 becomes 96 * 480 / 96 = 480. The tempo 0x07A120 is
    // 500000 microseconds per quarter note, which is 120 bpm.
    const auto project = Import(SmfFile({SmfTrack().Tempo(96, 0x07A120).Note(96, 192, 60).End()}, 96));
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->tempos.size(), 1);
    EXPECT_EQ(project->tempos[0]->pos(), 480);
    EXPECT_FLOAT_EQ(project->tempos[0]->bpm(), 120.0f);
    EXPECT_EQ(Rows(*project->patterns[0]), (std::vector<NoteRow>{La(480, 480, 60)}));

    // Stretching multiplies by the project's tempo over 120: 480 * 90 / 120 = 360. It needs both
    // the mode and a tempo; with either one absent the tick is only rescaled. In the last row 10 *
    // 480 / 7 is 685.71, which gives 685.
    const struct {
        int division;
        bool a2m_mode;
        float project_bpm;
        int file_tick;
        int expected;
    } kCases[] = {
        {480, true, 90.0f, 480, 360},        // the service's 120 bpm stretched to the work's 90
        {480, false, 90.0f, 480, 480},
        {480, true, 0.0f, 480, 480},         // no project tempo: plain conversion
        {960, false, 0.0f, 5000000, 2500000},
        {480, false, 0.0f, 4473925, 4473925},  // tick × 480 no longer fits in 32 bits
        {7, false, 0.0f, 10, 685},           // truncated toward zero
    };
    for (const auto& c : kCases) {
        MidiProjectReader reader(c.a2m_mode, c.project_bpm > 0 ? std::make_shared<Tempo>(0, c.project_bpm) : nullptr);
        // Reading comes before converting, since the ticks per quarter note are taken from the
        // file's header.
        ASSERT_TRUE(reader.Read(SmfFile({SmfTrack().End()}, c.division)));
        EXPECT_EQ(reader.TickTo480(c.file_tick), c.expected) << c.division << " " << c.file_tick;
    }
}

TEST_F(MidiProjectReaderTest, TempoChangesOfEveryTrackInFileOrder) {
    const auto project = Import(SmfFile({
        SmfTrack().Tempo(0, 500000).Tempo(960, 666667).Tempo(1200, 0).End(),
        SmfTrack().Tempo(480, 400000).Meta(500, 0x51, Bytes({0x07, 0xA1})).End(),  // too short: ignored
    }));
    ASSERT_NE(project, nullptr);
    std::vector<std::pair<int, float>> tempos;
    for (const auto& tempo : project->tempos) {
        tempos.emplace_back(tempo->pos(), tempo->bpm());
    }
    // The list runs track by track and isn't sorted: the second track's change at 480 follows the
    // first track's at 960. The tempo of 0 at tick 1200 is left out, as it has no bpm value
    // (60000000 / 0).
    EXPECT_EQ(tempos, (std::vector<std::pair<int, float>>{{0, 120.0f}, {960, float(60000000.0 / 666667)}, {480, 150.0f}}));
    EXPECT_TRUE(project->patterns.isEmpty());
}

TEST_F(MidiProjectReaderTest, LyricsGoToTheNotesInOrder) {
    // Each note takes the next lyric, and a slur uses one up without showing it: in the second
    // case the slur swallows the second of three lyrics, so the note at 720 gets the third. Notes
    // left over once the lyrics run out sing the default syllable.
    ExpectPatterns({
        {"fewer lyrics than notes",
         SmfTrack().Lyric(0, "你").Note(0, 480, 60).Lyric(480, "好").Note(480, 960, 62).Note(960, 1440, 64),
         {{0, 480, 60, "你", "ni"}, {480, 480, 62, "好", "hao"}, La(960, 480, 64)}},
        {"slurs keep their dash and count",
         SmfTrack().Lyric(0, "你").Lyric(0, "好").Lyric(0, "吗").On(0, 60).On(240, 64).Off(480, 60).Off(720, 64)
             .Note(720, 960, 62),
         {{0, 240, 60, "你", "ni"}, Slur(240, 480, 64), {720, 240, 62, "吗", "ma"}}},
        {"text without a reading is its own pronunciation, an empty lyric sings la",
         SmfTrack().Lyric(0, "ok").Note(0, 240, 60).Lyric(240, "").Note(240, 480, 60),
         {{0, 240, 60, "ok", "ok"}, La(240, 240, 60)}},
    });
}

// The offset of 3840 moves the patterns, not the notes inside them. Track names include the
// conductor track and repeated names, so their indexes don't match those of the patterns;
// pattern_names is the list that runs parallel to the patterns.
TEST_F(MidiProjectReaderTest, OnePatternPerTrackWithNotesAndEveryName) {
    const auto project = Import(SmfFile({
                                    SmfTrack().Name(0, "conductor").Tempo(0, 500000).End(),
                                    SmfTrack().Name(0, "主旋律").Note(960, 1200, 60).End(),
                                    SmfTrack().Name(0, "a").Name(0, "b").Note(0, 1920, 62).End(),
                                }),
                                3840);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->track_names, (QStringList{"conductor", "主旋律", "a", "b"}));
    // Beside each pattern, its own track's first name, whatever the tracks before it hold.
    EXPECT_EQ(project->pattern_names, (QStringList{"主旋律", "a"}));
    ASSERT_EQ(project->patterns.size(), 2);
    const SingPattern& short_one = *project->patterns[0];
    EXPECT_EQ(short_one.real_pos(), 3840);
    EXPECT_EQ(short_one.real_dur(), 1200);  // the end of its last note
    const SingPattern& long_one = *project->patterns[1];
    EXPECT_EQ(long_one.real_dur(), 1920);
    EXPECT_EQ(Rows(long_one), (std::vector<NoteRow>{La(0, 1920, 62)}));

    const auto tiny = Import(SmfFile({SmfTrack().Note(0, 10, 60).End()}));
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->patterns[0]->real_dur(), 480);  // never shorter than a quarter note
}

TEST_F(MidiProjectReaderTest, VoiceToMidiKeepsOnlyNotesInsideTheRange) {
    // The audio pattern sits at 1000 and is heard from 1480 to 2440.
    const QByteArray bytes = SmfFile({SmfTrack().Note(0, 480, 60).Note(480, 960, 62).Note(960, 1500, 64).End()});
    // With the offset of 1000 the notes lie at 1000..1480, 1480..1960 and 1960..2500. The first
    // ends where the range begins and is left out. The last crosses 2440 and is dropped whole, not
    // shortened. The middle one is counted from the new pattern start, 1480, and so begins at 0.
    const auto cut = MidiProjectReader::Parse(bytes, 1000, 1480, 2440, true, nullptr);
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->patterns.size(), 1);
    const SingPattern& pattern = *cut->patterns[0];
    EXPECT_EQ(pattern.real_pos(), 1480);
    EXPECT_EQ(pattern.real_dur(), 960);
    EXPECT_EQ(pattern.play_pos(), 0);
    EXPECT_EQ(pattern.play_dur(), 960);
    EXPECT_EQ(Rows(pattern), (std::vector<NoteRow>{La(0, 480, 62)}));

    const auto stretched = MidiProjectReader::Parse(bytes, 0, 0, 0, true, std::make_shared<Tempo>(0, 90.0f));
    ASSERT_NE(stretched, nullptr);  // without a range: a plain pattern at the offset
    // The second note starts at 480 in the file and at 480 * 90 / 120 = 360 in the project.
    EXPECT_EQ(stretched->patterns[0]->notes()[1]->start(), 360);
}

TEST_F(MidiProjectReaderTest, UnusableFilesGiveNoProject) {
    // The division is the divisor when ticks are converted, so 0 can't be used. In 0xE728 the top
    // bit is set, which in a MIDI header means time in frames instead of quarter notes. Chopping
    // two bytes leaves the track chunk shorter than its stated length.
    const struct {
        const char* what;
        QByteArray bytes;
    } kCases[] = {
        {"empty", QByteArray()},
        {"truncated chunk", SmfFile({SmfTrack().Note(0, 480, 60).End()}).chopped(2)},
        {"zero ticks per quarter note", SmfFile({SmfTrack().Note(0, 480, 60).End()}, 0)},
        {"SMPTE time", SmfFile({SmfTrack().Note(0, 480, 60).End()}, 0xE728)},
        // A note some 60 days in: its pattern's curves would take gigabytes.
        {"note far beyond any song", SmfFile({SmfTrack().Note(0x0FFFFFF0, 0x0FFFFFFF, 60).End()})},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Import(c.bytes), nullptr) << c.what;
    }
}

}  // namespace
}  // namespace quorvel
