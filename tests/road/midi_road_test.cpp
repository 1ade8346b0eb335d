// The MIDI road: after the login, a person brings in a MIDI file and an audio
// file through the File menu, shifts the audio down three semitones, exports the
// notes as MIDI and saves. The saved project and the MIDI file are read back.

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include <algorithm>

#include "road_fixture.h"
#include "util/midi/smf_event.h"
#include "util/midi/smf_sequence.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/note.h"
#include "works/bean/pattern_track.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"
#include "works/project/project_file_manager.h"
#include "works/project/works_parse_error.h"

namespace quorvel::road {
namespace {

constexpr int kSaveMs = 30000;
constexpr int kExportMs = 60000;

// Key and length of each note the MIDI file holds, at 480 ticks per quarter.
struct MidiNote {
    int key;
    int ticks;
    bool operator<(const MidiNote& other) const {
        return key != other.key ? key < other.key : ticks < other.ticks;
    }
    bool operator==(const MidiNote& other) const { return key == other.key && ticks == other.ticks; }
};
// Kept in the order Sorted gives, by key and then by length, because both comparisons at the end
// are against this list as it stands. The values follow from TwoTrackMidi: keys 0x3C and 0x3E for
// 480 ticks, key 0x30 for 960.
const QList<MidiNote> kImported = {{48, 960}, {60, 480}, {62, 480}};

// Builds one MIDI track chunk: the name event at tick 0, the given events, then the end-of-track
// event. The name's length goes into a single byte, so a name must stay under 128 bytes. The
// literals that start with a zero byte are given their size, as they would otherwise end at that
// byte.
QByteArray TrackChunk(const char* name, const QByteArray& events) {
    QByteArray body = QByteArray("\x00\xFF\x03", 3) + char(qstrlen(name)) + name + events + QByteArray("\x00\xFF\x2F\x00", 4);
    QByteArray chunk = "MTrk" + QByteArray(4, '\0') + body;
    // The length field counts the body alone, without the eight bytes of tag and length, so it is
    // filled in once the body is complete. It sits right after the four letters of the tag, high
    // byte first.
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), chunk.data() + 4);
    return chunk;
}

// Format 1, two named tracks; the first also sets 100 bpm, which the road leaves out.
QByteArray TwoTrackMidi() {
    // The last two bytes, 0x01E0, set 480 ticks a quarter, the unit MidiNote uses. The track count
    // before them must match the chunks appended below.
    const QByteArray header("MThd\x00\x00\x00\x06\x00\x01\x00\x02\x01\xE0", 14);
    // The size given must follow any change to the bytes: 7 for the tempo and 9 for each of the
    // two notes make 25. Lengths are written seven bits to a byte, so 0x83 0x60 is 3 × 128 + 96 =
    // 480 ticks.
    const QByteArray lead("\x00\xFF\x51\x03\x09\x27\xC0"  // 600000 µs a quarter
                          "\x00\x90\x3C\x64\x83\x60\x80\x3C\x40"
                          "\x00\x90\x3E\x64\x83\x60\x80\x3E\x40",
                          25);
    // One note twice as long as the others: 0x87 0x40 is 7 × 128 + 64 = 960 ticks. A different
    // length shows up a mix-up of lengths between notes, which equal ones would hide.
    const QByteArray bass("\x00\x90\x30\x64\x87\x40\x80\x30\x40", 9);
    return header + TrackChunk("Lead", lead) + TrackChunk("Bass", bass);
}

// Notes are gathered track by track, so their order depends on how tracks and patterns are laid
// out. Sorting a copy makes the comparison one of content, with duplicates still counted.
QList<MidiNote> Sorted(QList<MidiNote> notes) {
    std::sort(notes.begin(), notes.end());
    return notes;
}

class MidiRoad : public RoadFixture {};

TEST_F(MidiRoad, ImportShiftExportAndSave) {
    const QString midi = home_ + QStringLiteral("/two-tracks.mid");
    const QString wav = home_ + QStringLiteral("/beat.wav");
    const QString desktop = home_ + QStringLiteral("/Desktop");
    const QString saved_project = home_ + QStringLiteral("/midi-road.qvp3");
    // The Desktop folder has to exist before the export dialog opens, since the export's toast is
    // expected to name it and road.mid is read from there.
    ASSERT_TRUE(QDir().mkpath(desktop));
    QFile file(midi);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TwoTrackMidi());
    // Closing writes out what is still buffered, so the editor finds the whole file when it
    // imports it.
    file.close();
    // Makes the audio file from nothing: two seconds of a 440 Hz sine, one channel at 44100 Hz.
    RunTool(QStringLiteral("sox"),
            {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
             QStringLiteral("1"), wav, QStringLiteral("synth"), QStringLiteral("2"), QStringLiteral("sine"),
             QStringLiteral("440")},
            30000);

    if (!OpenDisplayAndEditor()) {
        return;
    }
    LogInAndCreate();

    Step(4, "import-midi", [&] {
        FileMenu(QStringLiteral("导入"), QStringLiteral("导入midi"));
        ChooseFile(midi);
        WaitForActiveWindow(QStringLiteral("quorvel__ImportMidiDialog"));
        // The box's tick mark, at its left end.
        const QRect tempo = Where(QStringLiteral("widget import_bpm_cb")).rect;
        // The tempo box is clicked and its release awaited before the dialog is confirmed, so the
        // import runs with the changed setting. The tempo check at the end depends on this click.
        editor_->Mark();
        hands_->Click(QPoint(tempo.left() + 8, tempo.center().y()));
        editor_->WaitFor(Line(QStringLiteral("^pointer released$")), kReactMs, QStringLiteral("the click"));
        // The picture is taken while the dialog still shows the changed box, before the confirming
        // click; the flag notes that this step has its screenshot.
        Screenshot(StepScreen());
        step_screen_taken_ = true;
        editor_->Mark();
        ClickWidget(QStringLiteral("post_bt"));
        editor_->WaitFor(Line(QStringLiteral("^edit 导入midi$")), kReactMs, QStringLiteral("the MIDI import"));
    });

    Step(5, "import-audio", [&] {
        FileMenu(QStringLiteral("导入"), QStringLiteral("导入音频"));
        ChooseFile(wav);
        editor_->WaitFor(Line(QStringLiteral("^edit 导入音频$")), kReactMs, QStringLiteral("the audio import"));
    });

    Step(6, "shift", [&] {
        editor_->Mark();
        // Button 3 is the right button, which opens the pattern's menu. The audio has to be the
        // latest import here, because the pattern is looked up on the last track.
        hands_->Click(LastTrackPattern().Centre(), 3);
        WaitForWindow(QStringLiteral("quorvel::QvMenu"));
        ClickText(QStringLiteral("升降调"));
        WaitForActiveWindow(QStringLiteral("quorvel__RisingFallingToneDialog"));
        ClickWidget(QStringLiteral("tone_edit"));
        // Selecting the old value first makes the typed one replace it, so the field holds -3 and
        // not -3 joined to what was there.
        hands_->Key(QStringLiteral("ctrl+a"));
        hands_->Key(QStringLiteral("minus"));  // xdotool reads a leading "-" as an option
        hands_->Type(QStringLiteral("3"));
        Screenshot(StepScreen());
        step_screen_taken_ = true;
        editor_->Mark();
        ClickWidget(QStringLiteral("post_bt"));
        editor_->WaitFor(Line(QStringLiteral("^edit 对音频分片进行升降调$")), kReactMs, QStringLiteral("the shift"));
    });

    Step(7, "export-midi", [&] {
        FileMenu(QStringLiteral("导出"), QStringLiteral("导出midi"));
        WaitForActiveWindow(QStringLiteral("quorvel__ExportMidiDialog"), kExportMs);
        // The folder box shows a long Desktop path shortened; the toast below and the
        // file read at the end say the export went to the Desktop.
        if (Where(QStringLiteral("widget file_path_label")).rect.isEmpty()) {
            throw RoadFailure(QStringLiteral("the export dialog shows no folder"));
        }
        // The proposed name is replaced by "road", which the end of the test expects to find as
        // road.mid on the Desktop.
        ClickWidget(QStringLiteral("file_name_edit"));
        hands_->Key(QStringLiteral("ctrl+a"));
        hands_->Type(QStringLiteral("road"));
        editor_->Mark();
        ClickWidget(QStringLiteral("post_bt"));
        // The toast names the folder the file went to.
        editor_->WaitFor(Line(QStringLiteral("^toast 2 导出成功：%1$").arg(Regex(desktop))), kExportMs,
                         QStringLiteral("\"导出成功：\" with the Desktop"));
    });

    Step(8, "save", [&] {
        SaveNewWork(saved_project, kSaveMs);
    });
    // After a failed step the project or the MIDI file may not exist, so reading them back would
    // only add misleading failures.
    if (failed_) {
        return;
    }
    EXPECT_TRUE(editor_->Find(Line(QStringLiteral("^toast 3 "))).isEmpty()) << "an error toast showed";

    WorksParseError error(WorksParseError::kNoError);
    // A null work means the project could not be read; the assertion then reports the loader's own
    // error text and stops before the work is used.
    const std::shared_ptr<Work> work = ProjectFileManager::Load(saved_project, &error);
    ASSERT_NE(work, nullptr) << error.ErrorText().toStdString();
    QList<MidiNote> notes;
    QList<float> shifts;
    QStringList names;
    for (const std::shared_ptr<Track>& track : work->tracks()) {
        names.append(track->name());
        // The cast gives null for a track of another kind; the loop below then runs over an empty
        // list, so such a track adds its name and nothing else.
        const auto patterns = std::dynamic_pointer_cast<PatternTrack>(track);
        for (const std::shared_ptr<Pattern>& pattern : patterns != nullptr ? patterns->patterns()
                                                                           : QList<std::shared_ptr<Pattern>>()) {
            if (const auto sung = std::dynamic_pointer_cast<SingPattern>(pattern)) {
                for (const std::shared_ptr<Note>& note : sung->notes()) {
                    // The width is taken without scaling, so the comparison also requires the
                    // project to count 480 units a quarter, as the imported file does.
                    notes.append({note->key_index(), note->width()});
                }
            } else if (const auto audio = std::dynamic_pointer_cast<AudioPattern>(pattern)) {
                shifts.append(audio->rising_falling_tone());
            }
        }
    }
    EXPECT_EQ(Sorted(notes), kImported);
    // The file's tracks come in its order.
    EXPECT_LT(names.indexOf(QStringLiteral("Lead")), names.indexOf(QStringLiteral("Bass")))
        << names.join(',').toStdString();
    // Comparing whole lists checks two things at once: there is exactly one audio pattern, and it
    // is three semitones down.
    EXPECT_EQ(shifts, QList<float>{-3.0f});
    // Fatal, because the next line reads the first tempo. A second tempo would also mean that
    // something of the file's tempo came in.
    ASSERT_EQ(work->tempo_count(), 1);
    EXPECT_EQ(work->GetTempo(0)->bpm(), 120.0f) << "the file's tempo came in though left out";

    QFile exported(desktop + QStringLiteral("/road.mid"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly)) << exported.fileName().toStdString();
    SmfSequence sequence;
    ASSERT_TRUE(sequence.Read(exported.readAll()));
    // A MIDI file holds a note's start and end as separate events; they are paired here before
    // paired_ticks is read for the lengths below.
    sequence.PairNotes();
    const int per_quarter = sequence.ticks_per_quarter_note();
    QList<MidiNote> written;
    QList<QByteArray> signatures;
    for (const SmfSequence::Track& track : sequence.tracks()) {
        for (const SmfEvent& event : track) {
            if (event.IsNoteOn()) {
                // Brings the length to 480 ticks a quarter whatever resolution the export chose:
                // at 960 a quarter, 1920 ticks become 1920 × 480 / 960 = 960. Multiplying first
                // keeps the integer division from dropping the fraction too early.
                written.append({event.Key(), event.paired_ticks() * 480 / per_quarter});
            } else if (event.IsMeta(SmfEvent::kMetaTimeSignature) && event.tick() == 0) {
                signatures.append(event.MetaData());
            }
        }
    }
    EXPECT_EQ(Sorted(written), kImported);
    // 4/4 from the start, a click a quarter, in each exported singing track's first MIDI track.
    ASSERT_FALSE(signatures.isEmpty());
    // The second byte is a power of two, so 4 and 2 read as 4/4; 0x18 is 24 MIDI clocks a click,
    // which is one quarter.
    EXPECT_EQ(signatures.first(), QByteArray("\x04\x02\x18\x08", 4));
}

}  // namespace
}  // namespace quorvel::road
