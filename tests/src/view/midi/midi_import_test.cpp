/*
 * Writes small MIDI files into the fixture's folder and parses them back, covering unreadable
 * input and the scaling of ticks in voice-to-MIDI mode, which the last argument of ParseMidiFile
 * turns on.
 */
#include "view/midi/midi_import.h"

#include "midi_work_fixture.h"
#include "smf_bytes.h"

namespace quorvel {
namespace {

using test::SmfFile;
using test::SmfTrack;

class MidiImportTest : public test::MidiWorkTest {
protected:
    // Returns the full path; the file is closed on return, so its bytes are on disk before the
    // parser opens it.
    QString Write(const char* name, const QByteArray& bytes) {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
};

TEST_F(MidiImportTest, MissingEmptyAndBrokenFilesGiveNull) {
    EXPECT_EQ(ParseMidiFile(PathOf("none.mid"), 0, 0, 0, false), nullptr);
    EXPECT_EQ(ParseMidiFile(Write("empty.mid", QByteArray()), 0, 0, 0, false), nullptr);
    // The file header takes 14 bytes and the track header 8, so 30 bytes end inside the track's
    // events.
    EXPECT_EQ(ParseMidiFile(Write("cut.mid", SmfFile({SmfTrack().Note(0, 480, 60).End()}).left(30)), 0, 0, 0, false),
              nullptr);
}

TEST_F(MidiImportTest, VoiceToMidiFollowsTheWorksFirstTempo) {
    const QString path = Write("a2m.mid", SmfFile({SmfTrack().Note(0, 480, 60).Note(480, 960, 62).End()}));
    work->ModifyTempo(0, 90.0f);
    const auto project = ParseMidiFile(path, 0, 0, 0, true);
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->patterns.size(), 1);
    // Tick 480 at the default 120 bpm is half a second, which at 90 bpm is 480 * 90 / 120 = 360
    // ticks.
    EXPECT_EQ(project->patterns[0]->notes()[1]->start(), 360);

    const auto plain = ParseMidiFile(path, 1920, 0, 0, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->patterns[0]->real_pos(), 1920);
    EXPECT_EQ(plain->patterns[0]->notes()[1]->start(), 480);

    work->ClearTempos();  // no tempo: the file's own ticks
    EXPECT_EQ(ParseMidiFile(path, 0, 0, 0, true)->patterns[0]->notes()[1]->start(), 480);
}

}  // namespace
}  // namespace quorvel
