// Our export read by another program: Debian's python3-mido, run under the
// system Python, must read the file without error and find what we wrote.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "midi_work_fixture.h"
#include "view/midi/midi_export.h"

namespace quorvel {
namespace {

// Prints the file as mido sees it: per track its names, texts, lyrics, tempos,
// time signatures and note pairs (a note-on with velocity 0 ends the oldest open note of its key).
constexpr char kMidoScript[] = R"(
import json, sys
import mido
midi = mido.MidiFile(sys.argv[1], charset='utf-8')
tracks = []
for track in midi.tracks:
    tick, open_notes = 0, {}
    info = {'names': [], 'texts': [], 'lyrics': [], 'tempos': [], 'signatures': [], 'notes': []}
    for message in track:
        tick += message.time
        if message.type == 'track_name':
            info['names'].append(message.name)
        elif message.type == 'text':
            info['texts'].append(message.text)
        elif message.type == 'lyrics':
            info['lyrics'].append(message.text)
        elif message.type == 'set_tempo':
            info['tempos'].append([tick, message.tempo])
        elif message.type == 'time_signature':
            info['signatures'].append([tick, message.numerator, message.denominator,
                                       message.clocks_per_click, message.notated_32nd_notes_per_beat])
        elif message.type == 'note_on' and message.velocity > 0:
            open_notes.setdefault(message.note, []).append(tick)
        elif message.type in ('note_on', 'note_off'):
            info['notes'].append([open_notes[message.note].pop(0), tick, message.note])
    tracks.append(info)
print(json.dumps({'type': midi.type, 'ticks_per_beat': midi.ticks_per_beat, 'tracks': tracks}))
)";

// Runs the script in a separate process and waits up to a minute. When the interpreter does not
// start, the script fails or its output is not JSON, the caller gets an empty object and a failed
// test instead of a crash.
QJsonObject ReadWithMido(const QString& path) {
    QProcess python;
    // With -c, Python puts the next argument at sys.argv[1], which is where the script looks for
    // the path.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kMidoScript), path});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData()
                                    << "(python3-mido comes with scripts/install-deps)";
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Taking an initializer list keeps a lone inner array as an element: Array({Array({0, 240, 67})})
// is a list of one note, where nested braces on QJsonArray itself could be read as a copy. The
// call's parentheses also stop the commas from splitting the arguments of EXPECT_EQ.
QJsonArray Array(std::initializer_list<QJsonValue> values) { return QJsonArray(values); }

class MidoInteropTest : public test::MidiWorkTest {};

TEST_F(MidoInteropTest, MidoReadsOurExportOfATwoTrackWork) {
    // Lies after the last note, which ends at 1920, and is expected in the file all the same.
    work->AddTempo(3840, 90.0f);
    AddPattern(AddSingTrack(), "主歌", 0, {{0, 480, 60, "你", "ni"}, {480, 480, 60, "好", "hao"}, {960, 960, 64, "啊", ""}});
    // Starts at song tick 1920, yet its note is expected at 0 to 240 below, since note ticks count
    // from the pattern's start.
    AddPattern(AddSingTrack(), "和声", 1920, {{0, 240, 67, "-", "-"}});
    const QString path = PathOf("two.mid");
    const QString tag = QStringLiteral("{\"AIGC\":\"tag\"}");
    ASSERT_TRUE(ExportMidiFile(path, tag));

    const QJsonObject file = ReadWithMido(path);
    EXPECT_EQ(file.value("type").toInt(), 1);
    EXPECT_EQ(file.value("ticks_per_beat").toInt(), 480);
    const QJsonArray tracks = file.value("tracks").toArray();
    // The empty track 0 and one track for each pattern.
    ASSERT_EQ(tracks.size(), 3);
    EXPECT_EQ(tracks[0].toObject().value("notes").toArray(), QJsonArray());

    const QJsonObject first = tracks[1].toObject();
    EXPECT_EQ(first.value("names").toArray(), Array({"主歌"}));
    EXPECT_EQ(first.value("texts").toArray(), Array({tag}));
    // The third note has no pronunciation, so its lyric goes out instead.
    EXPECT_EQ(first.value("lyrics").toArray(), Array({"ni", "hao", "啊"}));
    // Microseconds per quarter note: 60,000,000 / 120 = 500000, and 60,000,000 / 90 = 666666.67,
    // rounded to 666667.
    EXPECT_EQ(first.value("tempos").toArray(), Array({Array({0, 500000}), Array({3840, 666667})}));
    EXPECT_EQ(first.value("notes").toArray(),
              Array({Array({0, 480, 60}), Array({480, 960, 60}), Array({960, 1920, 64})}));

    const QJsonObject second = tracks[2].toObject();
    EXPECT_EQ(second.value("names").toArray(), Array({"和声"}));
    EXPECT_EQ(second.value("lyrics").toArray(), Array({"-"}));
    // Each sing track's first pattern repeats the whole tempo map, at song ticks even though this
    // pattern starts at 1920.
    EXPECT_EQ(second.value("tempos").toArray(), Array({Array({0, 500000}), Array({3840, 666667})}));
    EXPECT_EQ(second.value("notes").toArray(), Array({Array({0, 240, 67})}));
}

// Time signatures go out beside the tempos, at the tick their bar starts, with a
// click every beat unit.
TEST_F(MidoInteropTest, MidoReadsTheTimeSignaturesAtTheirBars) {
    // The first argument is a bar counted from 0, not a tick. Bar 2 starts at 2 * 1920 = 3840, and
    // bar 4 two bars of 3/8 later, at 3840 + 2 * 720 = 5280.
    work->AddBeat(0, 4, 4);
    work->AddBeat(2, 3, 8);
    work->AddBeat(4, 6, 16);
    AddPattern(AddSingTrack(), "主歌", 0, {{0, 480, 60}});
    const QString path = PathOf("signatures.mid");
    ASSERT_TRUE(ExportMidiFile(path, QStringLiteral("{}")));

    const QJsonArray tracks = ReadWithMido(path).value("tracks").toArray();
    ASSERT_EQ(tracks.size(), 2);
    // Bars of 4/4 are 1920 ticks, of 3/8 720.
    EXPECT_EQ(tracks[1].toObject().value("signatures").toArray(),
              Array({Array({0, 4, 4, 24, 8}), Array({3840, 3, 8, 12, 8}), Array({5280, 6, 16, 6, 8})}));
    EXPECT_EQ(tracks[1].toObject().value("tempos").toArray(), Array({Array({0, 500000})}));
    EXPECT_EQ(tracks[0].toObject().value("signatures").toArray(), QJsonArray());
}

}  // namespace
}  // namespace quorvel
