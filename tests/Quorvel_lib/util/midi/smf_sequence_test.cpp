/*
 * Checks reading, note pairing and writing of MIDI files against bytes built by hand. The read
 * tests feed whole files through Read() and compare the stored events, which carry absolute ticks
 * and a full status byte, and they also pin down which malformed input is refused. The pairing
 * test calls PairNotes() after a read, since durations come from that separate step. The write
 * tests append events out of order, call SortByTick() before Write(), and read the result back.
 */
#include "util/midi/smf_sequence.h"

#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "smf_bytes.h"

namespace quorvel {
namespace {

using test::Bytes;
using test::SmfFile;
using test::SmfTrack;

// EXPECT_TRUE records a failure but lets the test go on, so a caller may get a sequence whose read
// failed. The fatal ASSERT macros cannot be used in a function that returns a value.
SmfSequence ReadOrFail(const QByteArray& bytes) {
    SmfSequence file;
    EXPECT_TRUE(file.Read(bytes));
    return file;
}

std::vector<int> Ticks(const SmfSequence::Track& events) {
    std::vector<int> ticks;
    for (const SmfEvent& event : events) {
        ticks.push_back(event.tick());
    }
    return ticks;
}

TEST(SmfReadTest, HeaderGivesFormatTracksAndDivision) {
    // A division of 0 and one with the top bit set, which counts ticks per frame, both read
    // successfully and report 0 ticks per quarter. Format 0 is accepted here with two tracks,
    // while format 3 is refused below.
    const struct {
        int format;
        int division;
        int ticks_per_quarter;
    } kCases[] = {{0, 96, 96}, {1, 480, 480}, {2, 960, 960}, {1, 0, 0}, {1, 0xE728, 0}};  // last: SMPTE 25 fps
    for (const auto& c : kCases) {
        const SmfSequence file = ReadOrFail(SmfFile({SmfTrack().End(), SmfTrack().End()}, c.division, c.format));
        EXPECT_EQ(file.track_count(), 2) << c.format;
        EXPECT_EQ(file.ticks_per_quarter_note(), c.ticks_per_quarter) << c.division;
    }
    SmfSequence file;
    EXPECT_FALSE(file.Read(SmfFile({SmfTrack().End()}, 480, 3)));
}

TEST(SmfReadTest, RunningStatusEventsCarryTheirStatusByte) {
    const SmfSequence file = ReadOrFail(SmfFile({SmfTrack().Raw(Bytes({
        0x00, 0x90, 0x3C, 0x40,  // note-on
        0x0A, 0x3E, 0x41,        // note-on under running status
        0x0A, 0xC2, 0x07,        // program change: one data byte
        0x00, 0x08,              // running program change
        0x05, 0xFF, 0x2F, 0x00,
    }))}));
    const SmfSequence::Track& events = file.track(0);
    // Five events go in and four come out: the end-of-track event is not stored. The size check is
    // fatal because the lines below index into the list.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].bytes(), Bytes({0x90, 0x3E, 0x41}));
    EXPECT_EQ(events[1].tick(), 10);
    EXPECT_EQ(events[1].Key(), 0x3E);
    EXPECT_EQ(events[3].bytes(), Bytes({0xC2, 0x08}));
    // A program change has no key, which Key() reports as -1.
    EXPECT_EQ(events[3].Key(), -1);
    EXPECT_EQ(Ticks(events), (std::vector<int>{0, 10, 20, 20}));
}

TEST(SmfReadTest, DeltaTimesAtTheVariableLengthBoundaries) {
    const SmfSequence file = ReadOrFail(SmfFile({SmfTrack().Raw(Bytes({
        0x7F, 0xA0, 0x01, 0x00,              // 127
        0x81, 0x00, 0xA0, 0x02, 0x00,        // 128
        0xFF, 0x7F, 0xA0, 0x03, 0x00,        // 16383
        0x81, 0x80, 0x00, 0xA0, 0x04, 0x00,  // 16384
        0xFF, 0xFF, 0xFF, 0x7F, 0xA0, 0x05, 0x00,  // 0x0FFFFFFF, the largest
    }))}));
    // Each tick is the running sum of the deltas: 127, then 127 + 128 = 255, 255 + 16383 = 16638
    // and 16638 + 16384 = 33022. In the third delta form, 81 80 00 gives 1 * 128 * 128 = 16384.
    EXPECT_EQ(Ticks(file.track(0)), (std::vector<int>{127, 255, 16638, 33022, 33022 + 0x0FFFFFFF}));
    EXPECT_EQ(file.track(0)[2].Key(), 3);  // polyphonic aftertouch has a key too

    SmfSequence too_long;  // five bytes are no delta time
    EXPECT_FALSE(too_long.Read(SmfFile({SmfTrack().Raw(Bytes({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40}))})));
}

TEST(SmfReadTest, MetaEventsKeepTheirBytesAndSysExIsSkipped) {
    const SmfSequence file = ReadOrFail(SmfFile({SmfTrack()
                                                  .Tempo(0, 500000)
                                                  .Raw(Bytes({0x00, 0xFF, 0x05, 0x80, 0x00}))  // no content, length in two bytes
                                                  .At(0, {0x90, 0x3C, 0x40})
                                                  .At(100, {0xF0, 0x03, 0x7E, 0x7F, 0xF7})
                                                  .At(150, {0xF7, 0x01, 0x01})
                                                  .At(200, {0x80, 0x3C, 0x00})
                                                  .Name(200, "名前")
                                                  .End()}));
    const SmfSequence::Track& events = file.track(0);
    // The tempo, the empty lyric, the note-on, the note-off and the name remain; the two system
    // exclusive events and the end of track are dropped.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].bytes(), Bytes({0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}));
    EXPECT_EQ(events[0].MetaData(), Bytes({0x07, 0xA1, 0x20}));
    // The length is stored in its shortest form, so the two bytes 80 00 from the file become a
    // single 00.
    EXPECT_EQ(events[1].bytes(), Bytes({0xFF, 0x05, 0x00}));
    // The deltas of skipped events still count: 100 + 50 + 50 gives 200. Dropping them along with
    // their events would move the note-off to tick 50.
    EXPECT_EQ(events[3].tick(), 200);
    EXPECT_EQ(QString::fromUtf8(events[4].MetaData()), QStringLiteral("名前"));
}

TEST(SmfReadTest, BrokenFilesFailTheRead) {
    // The cases below cut this file by offset: the header takes bytes 0 to 13, the track's id
    // starts at 14 and its length at 18. Replacing bytes 18 and 19 with 7F FF therefore announces
    // a chunk far larger than the file. In the last case nine deltas of 268435455 add up to
    // 2415919095, past the int limit of 2147483647, which eight would still fit.
    const QByteArray good = SmfFile({SmfTrack().Note(0, 480, 60).End()});
    const struct {
        const char* what;
        QByteArray bytes;
    } kCases[] = {
        {"empty", QByteArray()},
        {"not a MIDI file", QByteArray("RIFF0000WAVEfmt ")},
        {"header cut", good.left(12)},
        {"header length past the end", Bytes({'M', 'T', 'h', 'd', 0, 0, 1, 0, 0, 1, 0, 1, 1, 0xE0})},
        {"chunk cut", good.left(good.size() - 3)},
        {"chunk length past the end", good.left(18) + Bytes({0x7F, 0xFF}) + good.mid(20)},
        {"fewer tracks than announced", SmfFile({SmfTrack().End()}, 480, 1, 2)},
        {"data byte with no status", SmfFile({SmfTrack().Raw(Bytes({0x00, 0x3C, 0x40}))})},
        {"running status cancelled by a meta event",
         SmfFile({SmfTrack().At(0, {0x90, 0x3C, 0x40}).Tempo(0, 500000).Raw(Bytes({0x00, 0x3C, 0x00}))})},
        {"event cut inside the chunk", SmfFile({SmfTrack().Raw(Bytes({0x00, 0x90, 0x3C}))})},
        {"meta length past the chunk", SmfFile({SmfTrack().Raw(Bytes({0x00, 0xFF, 0x03, 0x10, 'a'}))})},
        {"sysex length past the chunk", SmfFile({SmfTrack().Raw(Bytes({0x00, 0xF0, 0x7F}))})},
        {"delta with no event", SmfFile({SmfTrack().Raw(Bytes({0x00, 0x90, 0x3C, 0x40, 0x10}))})},
        {"system real-time byte", SmfFile({SmfTrack().Raw(Bytes({0x00, 0xF8}))})},
        {"data byte with the top bit", SmfFile({SmfTrack().Raw(Bytes({0x00, 0x90, 0x3C, 0x80}))})},
        {"ticks past the int range",
         SmfFile({SmfTrack().Raw(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 0x00}).repeated(9))})},
    };
    for (const auto& c : kCases) {
        SmfSequence file;
        EXPECT_FALSE(file.Read(c.bytes)) << c.what;
        // A failed read must leave no tracks behind, not even those parsed before the error.
        EXPECT_EQ(file.track_count(), 0) << c.what;
    }
}

TEST(SmfReadTest, TolerantOfForeignChunksAndMissingEndOfTrack) {
    QByteArray bytes = SmfFile({SmfTrack().Note(0, 10, 60), SmfTrack().Note(0, 20, 62).End()});
    // Offset 14 is the first byte after the header: 4 for the id, 4 for the length and 6 of data.
    // The two announced tracks must still both be found, so the foreign chunk may not count as
    // one.
    bytes.insert(14, QByteArray("XFIH") + Bytes({0, 0, 0, 2, 1, 2}));  // an alien chunk before the tracks
    const SmfSequence file = ReadOrFail(bytes);
    ASSERT_EQ(file.track_count(), 2);
    EXPECT_EQ(file.track(0).size(), 2u);
    EXPECT_EQ(file.track(1).back().tick(), 20);
}

TEST(SmfLinkTest, NoteOnsPairWithTheirOwnNoteOffs) {
    SmfSequence file = ReadOrFail(SmfFile({SmfTrack()
                                            .On(0, 60)
                                            .On(100, 60)           // the same key again, still held
                                            .On(100, 60, 0x40, 1)  // another channel
                                            .At(300, {0x90, 60, 0})  // velocity 0 ends the first
                                            .Off(450, 60)
                                            .On(500, 62)             // never ended
                                            .Off(600, 64)            // ends nothing
                                            .Off(700, 60, 1)
                                            .End()}));
    file.PairNotes();
    std::vector<int> durations;
    for (const SmfEvent& event : file.track(0)) {
        durations.push_back(event.paired_ticks());
    }
    // For one key and channel the oldest held note ends first: the notes from 0 and 100 end at 300
    // and 450, giving 300 and 350. Both ends of a pair carry the duration, and an event without a
    // partner reports 0.
    EXPECT_EQ(durations, (std::vector<int>{300, 350, 600, 300, 350, 0, 0, 600}));
}

TEST(SmfWriteTest, WritesFormatOneWithOneEndOfTrackPerTrack) {
    SmfSequence file;
    file.set_ticks_per_quarter_note(480);
    const int track = file.AddTrack();
    file.ReserveEvents(track, 8);
    SmfEvent name(0, Bytes({0xFF, 0x03}));
    name.SetMetaData(QByteArray(200, 'n'));  // a length of two bytes
    EXPECT_TRUE(file.AppendEvent(track, std::move(name)));
    EXPECT_TRUE(file.AppendEvent(track, SmfEvent(480, Bytes({0x90, 0x3C, 0x00}))));
    EXPECT_TRUE(file.AppendEvent(track, SmfEvent(480, Bytes({0x90, 0x3E, 0x50}))));
    EXPECT_TRUE(file.AppendEvent(track, SmfEvent(0, Bytes({0x90, 0x3C, 0x50}))));
    // The append succeeds, but writing this event at tick 100 would end the track ahead of the
    // notes at 480.
    EXPECT_TRUE(file.AppendEvent(track, SmfEvent(100, Bytes({0xFF, 0x2F, 0x00}))));  // ours is written last
    EXPECT_FALSE(file.AppendEvent(5, SmfEvent(0, Bytes({0xC0, 0x00}))));
    file.SortByTick();

    std::ostringstream out;
    ASSERT_TRUE(file.Write(out));
    const QByteArray bytes = QByteArray::fromStdString(out.str());
    EXPECT_EQ(bytes.left(14), Bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0}));
    // The track the sequence started with holds no events, yet it is written as a chunk of 4 bytes
    // with its own end of track.
    EXPECT_EQ(bytes.mid(14, 12), QByteArray("MTrk") + Bytes({0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00}));
    // The second chunk starts at 26, after 14 header bytes and 12 for the empty track; 8 more skip
    // its id and length.
    EXPECT_EQ(bytes.mid(26 + 8, 4), Bytes({0x00, 0xFF, 0x03, 0x81}));  // 200 as 81 48

    const SmfSequence back = ReadOrFail(bytes);
    ASSERT_EQ(back.track_count(), 2);
    EXPECT_TRUE(back.track(0).empty());
    const SmfSequence::Track& events = back.track(1);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].MetaData(), QByteArray(200, 'n'));
    EXPECT_EQ(events[1].bytes(), Bytes({0x90, 0x3C, 0x50}));
    // Stable: at tick 480 the note-off added first stays first.
    EXPECT_EQ(events[2].bytes(), Bytes({0x90, 0x3C, 0x00}));
    EXPECT_EQ(events[3].bytes(), Bytes({0x90, 0x3E, 0x50}));
    EXPECT_EQ(Ticks(events), (std::vector<int>{0, 0, 480, 480}));

    file.Clear();
    EXPECT_EQ(file.track_count(), 1);
    EXPECT_EQ(file.ticks_per_quarter_note(), SmfSequence::kDefaultTicksPerQuarterNote);
}

TEST(SmfWriteTest, FailuresAreReported) {
    SmfSequence file;
    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    EXPECT_FALSE(file.Write(broken));

    // Reading accepts a division of 0, but writing refuses it before any byte goes out, as the
    // empty stream shows.
    file.set_ticks_per_quarter_note(0);
    std::ostringstream out;
    EXPECT_FALSE(file.Write(out));
    EXPECT_TRUE(out.str().empty());

    // A valid division again, so that the oversized delta is what makes the write fail. 0x10000000
    // is one more than the largest four-byte delta, 0x0FFFFFFF.
    file.set_ticks_per_quarter_note(480);
    file.AppendEvent(0, SmfEvent(0x10000000, Bytes({0xC0, 0x00})));  // beyond one delta time
    EXPECT_FALSE(file.Write(out));
}

}  // namespace
}  // namespace quorvel
