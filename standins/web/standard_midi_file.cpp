/*
 * Turns notes into the bytes of a one-track MIDI file: each note becomes an on and an off event,
 * and the events are sorted by tick and written with their distance from the one before.
 */
#include "standard_midi_file.h"

#include <algorithm>

namespace quorvel::standin {

namespace {

// Seven bits a byte, highest group first, the top bit set on all but the last: 200 gives 0x81
// 0x48. The buffer holds four groups, so `value` must stay below 2^28.
void AppendVariableLength(QByteArray& out, quint32 value) {
    char bytes[4];
    int count = 0;
    bytes[count++] = char(value & 0x7f);
    while ((value >>= 7) != 0) {
        bytes[count++] = char((value & 0x7f) | 0x80);
    }
    while (count > 0) {
        out.append(bytes[--count]);
    }
}

void AppendBigEndian32(QByteArray& out, quint32 value) {
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

}  // namespace

QByteArray StandardMidiFile(const std::vector<MidiNote>& notes) {
    struct Event {
        int tick;
        bool on;
        int key;
    };
    std::vector<Event> events;
    for (const MidiNote& note : notes) {
        events.push_back({note.start, true, note.key});
        events.push_back({note.end, false, note.key});
    }
    // A note ends before the next one starts on the same tick.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : (!a.on && b.on);
    });
    // The explicit length keeps the zero bytes, where a C string would end.
    QByteArray track("\x00\xff\x51\x03\x07\xa1\x20", 7);  // 500000 µs a quarter
    int last = 0;
    for (const Event& event : events) {
        AppendVariableLength(track, quint32(event.tick - last));
        last = event.tick;
        track.append(event.on ? '\x90' : '\x80').append(char(event.key)).append(event.on ? char(100) : char(0));
    }
    track.append("\x00\xff\x2f\x00", 4);
    QByteArray smf("MThd\0\0\0\x06\0\0\0\x01\x01\xe0", 14);
    smf.append("MTrk", 4);
    // The length counts the end marker too, so it follows once the track is complete.
    AppendBigEndian32(smf, quint32(track.size()));
    return smf + track;
}

}  // namespace quorvel::standin
