#pragma once

// Builds the bytes of Standard MIDI Files for tests, fuzz seeds and benchmarks,
// written out by hand from the file format so it checks the reader rather than
// mirrors it.

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace quorvel::test {

inline void AppendVlq(std::uint32_t value, QByteArray* out) {
    QByteArray groups;
    groups.prepend(static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0) {
        groups.prepend(static_cast<char>((value & 0x7F) | 0x80));
    }
    out->append(groups);
}

inline QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int value : values) {
        bytes.append(static_cast<char>(value & 0xFF));
    }
    return bytes;
}

// One MTrk chunk. Events are given at absolute ticks, in file order (ticks never
// going back); Raw() appends body bytes as they are, delta times included.
class SmfTrack {
public:
    SmfTrack& At(int tick, const QByteArray& bytes) {
        AppendVlq(static_cast<std::uint32_t>(tick - tick_), &body_);
        body_.append(bytes);
        tick_ = tick;
        return *this;
    }
    SmfTrack& At(int tick, std::initializer_list<int> bytes) { return At(tick, Bytes(bytes)); }
    SmfTrack& Meta(int tick, int type, const QByteArray& content) {
        QByteArray bytes = Bytes({0xFF, type});
        AppendVlq(static_cast<std::uint32_t>(content.size()), &bytes);
        return At(tick, bytes + content);
    }
    SmfTrack& Tempo(int tick, int micros) {
        return Meta(tick, 0x51, Bytes({micros >> 16, micros >> 8, micros}));
    }
    SmfTrack& Name(int tick, const char* utf8) { return Meta(tick, 0x03, QByteArray(utf8)); }
    SmfTrack& Lyric(int tick, const char* utf8) { return Meta(tick, 0x05, QByteArray(utf8)); }
    SmfTrack& On(int tick, int key, int velocity = 0x64, int channel = 0) {
        return At(tick, {0x90 | channel, key, velocity});
    }
    SmfTrack& Off(int tick, int key, int channel = 0) { return At(tick, {0x80 | channel, key, 0x40}); }
    // A note-on and its note-off, for notes that do not overlap the next one.
    SmfTrack& Note(int start, int end, int key) { return On(start, key).Off(end, key); }
    SmfTrack& Raw(const QByteArray& bytes) {
        body_.append(bytes);
        return *this;
    }
    // The end-of-track meta event; Chunk() adds none.
    SmfTrack& End() { return At(tick_, {0xFF, 0x2F, 0x00}); }

    QByteArray Chunk() const {
        QByteArray chunk("MTrk");
        AppendU32(static_cast<std::uint32_t>(body_.size()), &chunk);
        return chunk + body_;
    }

    static void AppendU32(std::uint32_t value, QByteArray* out) {
        out->append(Bytes({int(value >> 24), int(value >> 16), int(value >> 8), int(value)}));
    }

private:
    QByteArray body_;
    int tick_ = 0;
};

// A whole file; `declared_tracks` < 0 announces as many tracks as are given.
inline QByteArray SmfFile(const QList<SmfTrack>& tracks, int division = 480, int format = 1,
                          int declared_tracks = -1) {
    const int count = declared_tracks < 0 ? static_cast<int>(tracks.size()) : declared_tracks;
    QByteArray bytes("MThd");
    SmfTrack::AppendU32(6, &bytes);
    bytes.append(Bytes({format >> 8, format, count >> 8, count, division >> 8, division}));
    for (const SmfTrack& track : tracks) {
        bytes.append(track.Chunk());
    }
    return bytes;
}

// A few files that between them reach every kind of event the reader knows.
inline QList<std::pair<const char*, QByteArray>> SampleFiles() {
    return {
        {"overlapping_voice",
         SmfFile({SmfTrack().Tempo(0, 500000).Name(0, "voice").On(0, 60).On(480, 64).Off(960, 60).Off(1440, 64).End()})},
        {"lyrics_two_tracks",
         SmfFile({SmfTrack().Tempo(0, 666667).End(),
                  SmfTrack().Name(0, "歌").Lyric(0, "你").Note(0, 480, 62).Lyric(480, "好").Note(480, 960, 64).End()},
                 96)},
        {"running_status_sysex",
         SmfFile({SmfTrack()
                      .Raw(Bytes({0x00, 0x90, 0x3C, 0x40, 0x81, 0x00, 0x3C, 0x00}))
                      .At(200, {0xF0, 0x03, 0x7E, 0x7F, 0xF7})
                      .At(200, {0x91, 0x40, 0x50})
                      .At(300, {0x91, 0x40, 0x00})
                      .At(300, {0xB0, 0x07, 0x64})
                      .At(300, {0xC0, 0x05})
                      .End()},
                 120, 0)},
        {"held_return",
         SmfFile({SmfTrack().On(0, 60).On(480, 64).Off(960, 64).Off(1920, 60).End()}, 480, 2)},
    };
}

}  // namespace quorvel::test
