#pragma once

#include <QByteArray>

namespace quorvel {

class SmfSequence;

// Parses the bytes of a Standard MIDI File into a SmfSequence. Every length is
// checked against the bytes left, so a cut-off or hostile file fails the read
// instead of reading past its end.
class SmfReader {
public:
    // False when the bytes are no Standard MIDI File of format 0, 1 or 2, or end
    // before the tracks its header announces; `file` is then half filled.
    static bool Read(const QByteArray& bytes, SmfSequence* file);

private:
    SmfReader(const QByteArray& bytes, SmfSequence* file);

    bool ReadHeader();
    bool ReadTrackChunk(qsizetype end);
    bool ReadMeta(qsizetype end, bool* end_of_track);
    bool SkipSysEx(qsizetype end);
    bool ReadChannelMessage(qsizetype end, unsigned char status);
    bool ReadU16(quint16* value);
    bool ReadU32(quint32* value);

    const unsigned char* data_;
    qsizetype size_;
    qsizetype pos_ = 0;
    SmfSequence* file_;
    int track_tick_ = 0;
    int track_index_ = 0;
    int track_count_ = 0;
};

}  // namespace quorvel
