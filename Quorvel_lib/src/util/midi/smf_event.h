#pragma once

#include <QByteArray>

#include <utility>

namespace quorvel {

// One event of a Standard MIDI File track: its absolute tick and its complete
// bytes. A channel message always carries its status byte, also when the file
// stored it under running status; a meta event is FF, type, length and content.
class SmfEvent {
public:
    static constexpr unsigned char kMetaStatus = 0xFF;
    static constexpr unsigned char kMetaText = 0x01;
    static constexpr unsigned char kMetaTrackName = 0x03;
    static constexpr unsigned char kMetaLyric = 0x05;
    static constexpr unsigned char kMetaEndOfTrack = 0x2F;
    static constexpr unsigned char kMetaSetTempo = 0x51;
    static constexpr unsigned char kMetaTimeSignature = 0x58;

    SmfEvent() = default;
    SmfEvent(int tick, QByteArray bytes) : tick_(tick), bytes_(std::move(bytes)) {}

    int tick() const { return tick_; }
    const QByteArray& bytes() const { return bytes_; }
    int size() const { return static_cast<int>(bytes_.size()); }
    // Byte i as 0..255; -1 past the end.
    int ByteAt(int index) const;

    bool IsMeta() const { return ByteAt(0) == kMetaStatus; }
    bool IsMeta(unsigned char type) const { return IsMeta() && ByteAt(1) == type; }
    // 8n, or 9n with velocity 0.
    bool IsNoteOff() const;
    // 9n with a velocity above 0.
    bool IsNoteOn() const;
    // Data byte 1 of a note-off, note-on or polyphonic aftertouch; -1 otherwise.
    int Key() const;
    int Channel() const { return ByteAt(0) & 0x0F; }

    // What follows a meta event's length; empty for other events.
    QByteArray MetaData() const;
    // Replaces a meta event's content and writes its length in front of it. The
    // event keeps its status and type bytes; other events are left alone.
    void SetMetaData(const QByteArray& content);

    // Ticks between a paired note-on and note-off, on both; 0 for an unpaired event.
    int paired_ticks() const { return paired_ticks_; }
    void set_paired_ticks(int ticks) { paired_ticks_ = ticks; }

private:
    int tick_ = 0;
    QByteArray bytes_;
    int paired_ticks_ = 0;
};

}  // namespace quorvel
