/*
 * Exports works built by the fixture to MIDI files and checks the result event by event, by track
 * count and by reading it back through the importer. Each heard pattern with notes in its window
 * becomes one file track behind an empty track 0, with ticks counted from the pattern's start and
 * the tempo map placed in the first pattern of each sing track. The helpers turn tracks into plain
 * tick and byte pairs, so a mismatch in order shows as well as one in content. The last test
 * covers the queries for exportable notes and for the lyrics text, which ignore mute.
 */
#include "view/midi/midi_export.h"

#include <QDir>

#include <vector>

#include "midi_work_fixture.h"
#include "smf_bytes.h"
#include "view/midi/midi_import.h"

namespace quorvel {
namespace {

using test::Bytes;
using test::NoteFields;

// Each event of a track as tick and bytes.
std::vector<std::pair<int, QByteArray>> Events(const SmfSequence::Track& track) {
    std::vector<std::pair<int, QByteArray>> events;
    for (const SmfEvent& event : track) {
        events.emplace_back(event.tick(), event.bytes());
    }
    return events;
}

// A meta event as FF, type, length, content: a lyric "ni" becomes FF 05 02 6E 69. The length is
// written as one byte, so the content has to stay below 128 bytes.
QByteArray Meta(int type, const QByteArray& content) {
    return Bytes({0xFF, type, static_cast<int>(content.size())}) + content;
}

// Counts tempo events in one track, to tell which tracks carry the tempo map.
int TempoEvents(const SmfSequence::Track& track) {
    int count = 0;
    for (const SmfEvent& event : track) {
        count += event.IsMeta(SmfEvent::kMetaSetTempo) ? 1 : 0;
    }
    return count;
}

class MidiExportTest : public test::MidiWorkTest {};

TEST_F(MidiExportTest, OneTrackPerPatternWithTagNameLyricsNotesAndTempoMap) {
    work->AddTempo(1920, 90.0f);
    const auto track = AddSingTrack();
    // The notes cover a repeated key back to back, a missing pronunciation, and key 200, which
    // lies beyond MIDI's 0 to 127 and goes out as 200 & 0x7F = 72.
    AddPattern(track, "主歌", 960,
               {{0, 480, 60, "你", "ni"}, {480, 480, 60, "好", ""}, {960, 240, 200, "啊", "a"}});
    const QString tag = QStringLiteral("{\"AIGC\":{\"Label\":\"1\"}}");
    const QString path = PathOf("song.mid");
    ASSERT_TRUE(ExportMidiFile(path, tag));

    const SmfSequence file = ReadMidi(path);
    EXPECT_EQ(file.ticks_per_quarter_note(), 480);
    ASSERT_EQ(file.track_count(), 2);
    EXPECT_TRUE(file.track(0).empty());
    // Ticks are within the pattern; the tempo map follows the notes at its song
    // ticks; the repeated key's note-off stays before the next note-on.
    const std::vector<std::pair<int, QByteArray>> expected = {
        {0, Meta(0x01, tag.toUtf8())},
        {0, Meta(0x03, QStringLiteral("主歌").toUtf8())},
        {0, Bytes({0xC0, 0x00})},
        {0, Meta(0x05, "ni")},
        {0, Bytes({0x90, 60, 0x50})},
        {0, Meta(0x51, Bytes({0x07, 0xA1, 0x20}))},  // 120 bpm: 500000
        {480, Bytes({0x90, 60, 0x00})},
        {480, Meta(0x05, QStringLiteral("好").toUtf8())},  // no pronunciation: the lyric
        {480, Bytes({0x90, 60, 0x50})},
        {960, Bytes({0x90, 60, 0x00})},
        {960, Meta(0x05, "a")},
        {960, Bytes({0x90, 200 & 0x7F, 0x50})},
        {1200, Bytes({0x90, 200 & 0x7F, 0x00})},
        {1920, Meta(0x51, Bytes({0x0A, 0x2C, 0x2B}))},  // 90 bpm: 666667
    };
    // Compared as an ordered list: events that share a tick, such as the three at 480, also have
    // to keep this order.
    EXPECT_EQ(Events(file.track(1)), expected);

    // Read back, the repeated key gives two notes and the names come home.
    const auto project = ParseMidiFile(path, 960, 0, 0, false);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->track_names, QStringList{"主歌"});
    ASSERT_EQ(project->patterns.size(), 1);
    const auto& notes = project->patterns[0]->notes();
    ASSERT_EQ(notes.size(), 3);
    EXPECT_EQ(notes[0]->width(), 480);
    EXPECT_EQ(notes[1]->start(), 480);
    EXPECT_EQ(notes[1]->GetLyric(), QStringLiteral("好"));
    // The file held only the character as its lyric, so the importer worked out this pronunciation
    // itself.
    EXPECT_EQ(notes[1]->pronouncing(), QStringLiteral("hao"));
    EXPECT_EQ(project->tempos.size(), 2);
}

TEST_F(MidiExportTest, TracksAndPatternsThatAreNotHeardAreLeftOut) {
    const auto first = AddSingTrack();
    AddPattern(first, "a", 0, {{0, 480, 60}});
    AddPattern(first, "muted", 0, {{0, 480, 61}})->set_is_mute(true);
    AddPattern(first, "empty", 0, {});
    AddPattern(first, "b", 7680, {{0, 480, 62}});
    auto audio = std::make_shared<AudioTrack>();
    audio->AddPattern(std::make_shared<AudioPattern>(QStringLiteral("x.wav"), QStringLiteral("x"), 0, 960, 0, 960));
    work->AddTrack(audio);
    const auto second = AddSingTrack();
    AddPattern(second, "c", 0, {{0, 480, 63}});
    // The window 480 .. 1440 holds the second note only.
    AddPattern(second, "d", 0, {{0, 960, 64}, {480, 960, 65}, {1200, 480, 66}}, 480, 960);

    const QString path = PathOf("four.mid");
    ASSERT_TRUE(ExportMidiFile(path, QString()));
    const SmfSequence file = ReadMidi(path);
    // Track 0 and the patterns a, b, c and d; the muted pattern, the empty one and the audio track
    // add nothing.
    ASSERT_EQ(file.track_count(), 5);
    const std::vector<int> tempo_counts = {TempoEvents(file.track(1)), TempoEvents(file.track(2)),
                                           TempoEvents(file.track(3)), TempoEvents(file.track(4))};
    // File tracks 1 and 2 come from the first sing track, 3 and 4 from the second; in each pair
    // only the earlier one carries the tempo.
    EXPECT_EQ(tempo_counts, (std::vector<int>{1, 0, 1, 0}));
    std::vector<int> keys;
    for (const SmfEvent& event : file.track(4)) {
        if (event.IsNoteOn()) {
            keys.push_back(event.Key());
        }
    }
    EXPECT_EQ(keys, std::vector<int>{65});

    // Both sing tracks have two exportable patterns, so 1 + 2 means that one of them went out next
    // to track 0; the count does not say which.
    const struct {
        const char* what;
        bool first_mute, first_solo, second_mute, second_solo;
        int tracks;
    } kCases[] = {
        {"muted track", true, false, false, false, 1 + 2},
        {"soloed and muted track", true, true, false, false, 1 + 2},
        {"the other track is soloed", false, false, false, true, 1 + 2},
        {"both muted", true, false, true, false, 1},
    };
    for (const auto& c : kCases) {
        // All four flags are set in every round, so nothing carries over from the case before, and
        // the export overwrites the same path.
        first->set_mute(c.first_mute);
        first->set_solo(c.first_solo);
        second->set_mute(c.second_mute);
        second->set_solo(c.second_solo);
        ASSERT_TRUE(ExportMidiFile(path, QString())) << c.what;  // nothing to export still writes track 0
        EXPECT_EQ(ReadMidi(path).track_count(), c.tracks) << c.what;
    }
}

TEST_F(MidiExportTest, AFolderThatDoesNotExistFailsWithAMessage) {
    AddPattern(AddSingTrack(), "a", 0, {{0, 480, 60}});
    const QString path = PathOf("missing/song.mid");
    // The capture has to start before the export and be collected before the next one starts, as
    // gtest allows one stderr capture at a time.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ExportMidiFile(path, QString()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ProjectError: could not write: " + path.toStdString() + "\n");

    // A path that is a folder cannot be written either, and the folder stays.
    QDir(dir.path()).mkdir(QStringLiteral("folder.mid"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ExportMidiFile(PathOf("folder.mid"), QString()));
    // Ends the capture; the text is dropped because only the result and the surviving folder
    // matter here.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(QFileInfo(PathOf("folder.mid")).isDir());
}

TEST_F(MidiExportTest, ExportableNotesAndTheLyricsText) {
    EXPECT_FALSE(HasExportableNotes());
    EXPECT_EQ(JoinAllLyrics(), QString());
    const auto track = AddSingTrack();
    AddPattern(track, "", 0, {});
    EXPECT_FALSE(HasExportableNotes());
    AddPattern(track, "副歌", 0, {{0, 480, 60, "你", "ni"}, {480, 480, 62, "-", "-"}})->set_is_mute(true);
    track->set_mute(true);
    EXPECT_TRUE(HasExportableNotes());  // mute plays no part here
    AddPattern(AddSingTrack(), "", 0, {{0, 480, 60, "好", "hao"}});
    // A pattern gives its name, or 未命名 when it has none, then its notes as lyric=pronunciation.
    // The unnamed pattern without notes leaves no trace, while the muted one is listed.
    EXPECT_EQ(JoinAllLyrics(), QStringLiteral(" 副歌:  你=ni -=- 未命名:  好=hao"));
}

}  // namespace
}  // namespace quorvel
