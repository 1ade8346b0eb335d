/*
 * Walks once through the bytes of a MIDI file and fills the sequence's tracks and time division.
 * Read takes the header first, because it announces how many tracks to look for, then goes from
 * chunk to chunk. ReadTrackChunk turns deltas into absolute ticks and hands each event to the
 * helper for its kind. All of them share the cursor pos_, and those inside a track take the
 * chunk's end as their limit, so an event cannot borrow bytes from the next chunk.
 */
#include "util/midi/smf_reader.h"

#include <limits>

#include "util/midi/smf_sequence.h"
#include "util/midi/variable_length.h"

namespace quorvel {
namespace {

bool HasTag(const unsigned char* at, const char* tag) {
    return at[0] == tag[0] && at[1] == tag[1] && at[2] == tag[2] && at[3] == tag[3];
}

}  // namespace

bool SmfReader::Read(const QByteArray& bytes, SmfSequence* file) {
    SmfReader reader(bytes, file);
    if (!reader.ReadHeader()) {
        return false;
    }
    file->tracks_.clear();
    file->tracks_.reserve(static_cast<size_t>(reader.track_count_));
    // Chunks of other kinds may stand between the tracks; they are passed over.
    while (reader.track_index_ < reader.track_count_) {
        quint32 length = 0;
        // A chunk starts with a four-byte tag and a four-byte length. Checking for both here lets
        // HasTag index without a test of its own, and since each pass consumes at least these
        // eight bytes, the loop ends even when the announced tracks never come.
        if (reader.size_ - reader.pos_ < 8) {
            return false;
        }
        const bool is_track = HasTag(reader.data_ + reader.pos_, "MTrk");
        reader.pos_ += 4;
        if (!reader.ReadU32(&length) || length > static_cast<quint64>(reader.size_ - reader.pos_)) {
            return false;
        }
        const qsizetype end = reader.pos_ + static_cast<qsizetype>(length);
        if (is_track && !reader.ReadTrackChunk(end)) {
            return false;
        }
        // A track may stop at its end-of-track event before the chunk is used up, and a foreign
        // chunk was not read at all; the next chunk starts at the declared end in either case.
        reader.pos_ = end;
    }
    return true;
}

SmfReader::SmfReader(const QByteArray& bytes, SmfSequence* file)
    : data_(reinterpret_cast<const unsigned char*>(bytes.constData())), size_(bytes.size()), file_(file) {}

bool SmfReader::ReadHeader() {
    if (size_ < 14 || !HasTag(data_, "MThd")) {
        return false;
    }
    pos_ = 4;
    quint32 length = 0;
    quint16 format = 0;
    quint16 tracks = 0;
    quint16 division = 0;
    // With at least six bytes declared and present, the three ReadU16 calls below cannot fail, so
    // their results are not tested.
    if (!ReadU32(&length) || length < 6 || length > static_cast<quint64>(size_ - pos_)) {
        return false;
    }
    const qsizetype header_end = pos_ + static_cast<qsizetype>(length);
    ReadU16(&format);
    ReadU16(&tracks);
    ReadU16(&division);
    if (format > 2) {
        return false;
    }
    // The top bit marks SMPTE frames and ticks per frame: no quarter notes at all.
    file_->ticks_per_quarter_note_ = (division & 0x8000) != 0 ? 0 : division;
    track_count_ = tracks;
    // A header longer than six bytes is accepted; its extra bytes are skipped.
    pos_ = header_end;
    return true;
}

bool SmfReader::ReadTrackChunk(qsizetype end) {
    file_->tracks_.emplace_back();
    // Channel messages take three bytes at most; a rough guess saves most regrowth.
    file_->tracks_.back().reserve(static_cast<size_t>((end - pos_) / 4));
    // Counted here and not in the chunk loop, so only MTrk chunks use up the announced number.
    ++track_index_;
    qint64 tick = 0;
    unsigned char running_status = 0;
    while (pos_ < end) {
        std::uint32_t delta = 0;
        // A delta must be followed by an event, so one that ends exactly at the chunk's end fails
        // the read. A chunk that ends cleanly after an event passes even without an end-of-track.
        if (!VariableLength::Read(data_, end, &pos_, &delta) || pos_ >= end) {
            return false;
        }
        // Summed in 64 bits because many valid deltas together can exceed the int that an event
        // stores.
        tick += delta;
        if (tick > std::numeric_limits<int>::max()) {
            return false;
        }
        track_tick_ = static_cast<int>(tick);
        unsigned char status = data_[pos_];
        // A clear top bit means the status byte was left out. In 00 90 3C 40 60 3C 00 the second
        // event, 96 ticks later, starts with 3C: pos_ stays on that byte, 90 is used again, and
        // the stored event is 90 3C 00, a note-off.
        if ((status & 0x80) != 0) {
            ++pos_;
        } else if (running_status != 0) {
            status = running_status;
        } else {
            return false;  // a data byte with no status to run on
        }
        if (status == 0xFF) {
            running_status = 0;
            bool end_of_track = false;
            if (!ReadMeta(end, &end_of_track)) {
                return false;
            }
            if (end_of_track) {
                return true;
            }
        } else if (status == 0xF0 || status == 0xF7) {
            // System exclusive data is dropped, but its delta is already in tick, so later events
            // keep their time. Like a meta event it ends running status.
            running_status = 0;
            if (!SkipSysEx(end)) {
                return false;
            }
        } else if (status >= 0xF1) {
            return false;  // system common and real-time messages have no place in a file
        } else {
            running_status = status;
            if (!ReadChannelMessage(end, status)) {
                return false;
            }
        }
    }
    return true;
}

bool SmfReader::ReadMeta(qsizetype end, bool* end_of_track) {
    std::uint32_t length = 0;
    if (pos_ >= end) {
        return false;
    }
    const unsigned char type = data_[pos_++];
    if (!VariableLength::Read(data_, end, &pos_, &length) || length > static_cast<quint64>(end - pos_)) {
        return false;
    }
    // Not stored as an event: it only tells ReadTrackChunk to stop.
    if (type == SmfEvent::kMetaEndOfTrack) {
        pos_ += static_cast<qsizetype>(length);
        *end_of_track = true;
        return true;
    }
    // Rebuilt with the shortest length, so the byte count of an event does not
    // depend on how the writing program spelled that length.
    QByteArray bytes;
    bytes.reserve(2 + VariableLength::kMaxBytes + static_cast<qsizetype>(length));
    bytes.append(static_cast<char>(SmfEvent::kMetaStatus));
    bytes.append(static_cast<char>(type));
    VariableLength::Append(length, &bytes);
    bytes.append(reinterpret_cast<const char*>(data_ + pos_), static_cast<qsizetype>(length));
    pos_ += static_cast<qsizetype>(length);
    file_->tracks_.back().emplace_back(track_tick_, std::move(bytes));
    return true;
}

bool SmfReader::SkipSysEx(qsizetype end) {
    std::uint32_t length = 0;
    if (!VariableLength::Read(data_, end, &pos_, &length) || length > static_cast<quint64>(end - pos_)) {
        return false;
    }
    pos_ += static_cast<qsizetype>(length);
    return true;
}

bool SmfReader::ReadChannelMessage(qsizetype end, unsigned char status) {
    const unsigned char kind = status & 0xF0;
    // Program change (Cn) and channel pressure (Dn) carry one data byte, the other channel
    // messages two.
    const int data_bytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    if (end - pos_ < data_bytes) {
        return false;
    }
    char bytes[3] = {static_cast<char>(status), 0, 0};
    for (int i = 0; i < data_bytes; ++i) {
        const unsigned char byte = data_[pos_++];
        // A set top bit marks a status byte, so the message was cut short.
        if ((byte & 0x80) != 0) {
            return false;
        }
        bytes[1 + i] = static_cast<char>(byte);
    }
    file_->tracks_.back().emplace_back(track_tick_, QByteArray(bytes, 1 + data_bytes));
    return true;
}

bool SmfReader::ReadU16(quint16* value) {
    if (size_ - pos_ < 2) {
        return false;
    }
    *value = static_cast<quint16>((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return true;
}

bool SmfReader::ReadU32(quint32* value) {
    if (size_ - pos_ < 4) {
        return false;
    }
    *value = (quint32(data_[pos_]) << 24) | (quint32(data_[pos_ + 1]) << 16) | (quint32(data_[pos_ + 2]) << 8) |
             quint32(data_[pos_ + 3]);
    pos_ += 4;
    return true;
}

}  // namespace quorvel
