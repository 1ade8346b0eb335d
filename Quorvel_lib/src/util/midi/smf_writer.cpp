#include "util/midi/smf_writer.h"

#include <QByteArray>

#include <algorithm>

#include "util/midi/smf_sequence.h"
#include "util/midi/variable_length.h"

namespace quorvel {
namespace {

void AppendU16(quint32 value, QByteArray* out) {
    out->append(static_cast<char>((value >> 8) & 0xFF));
    out->append(static_cast<char>(value & 0xFF));
}

void AppendU32(quint32 value, QByteArray* out) {
    AppendU16(value >> 16, out);
    AppendU16(value & 0xFFFF, out);
}

// The body of one MTrk chunk; false when two events lie too far apart for a delta.
bool AppendTrack(const SmfSequence::Track& events, QByteArray* out) {
    out->append("MTrk", 4);
    const qsizetype length_at = out->size();
    AppendU32(0, out);
    // Events before tick 0, or out of order in a track nobody sorted, are written
    // at the tick of the event before them.
    qint64 previous = 0;
    for (const SmfEvent& event : events) {
        if (event.bytes().isEmpty() || event.IsMeta(SmfEvent::kMetaEndOfTrack)) {
            continue;  // the one end-of-track is ours to write
        }
        const qint64 tick = std::max<qint64>(previous, event.tick());
        if (tick - previous > VariableLength::kMaxValue) {
            return false;
        }
        VariableLength::Append(static_cast<std::uint32_t>(tick - previous), out);
        out->append(event.bytes());
        previous = tick;
    }
    out->append("\x00\xFF\x2F\x00", 4);
    const auto length = static_cast<quint32>(out->size() - length_at - 4);
    for (int i = 0; i < 4; ++i) {
        (*out)[length_at + i] = static_cast<char>((length >> (24 - 8 * i)) & 0xFF);
    }
    return true;
}

}  // namespace

bool SmfWriter::Write(const SmfSequence& file, std::ostream& out) {
    const int division = file.ticks_per_quarter_note();
    if (file.track_count() > 0xFFFF || division < 1 || division > 0x7FFF) {
        return false;
    }
    QByteArray bytes;
    bytes.append("MThd", 4);
    AppendU32(6, &bytes);
    AppendU16(1, &bytes);
    AppendU16(static_cast<quint32>(file.track_count()), &bytes);
    AppendU16(static_cast<quint32>(division), &bytes);
    for (const SmfSequence::Track& events : file.tracks()) {
        if (!AppendTrack(events, &bytes)) {
            return false;
        }
    }
    out.write(bytes.constData(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

}  // namespace quorvel
