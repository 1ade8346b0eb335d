/*
 * Answers questions about the raw bytes of one MIDI event and rebuilds meta events; the note
 * queries read through the bounds-checked ByteAt, so an empty or cut event matches nothing instead
 * of being read past its end.
 */
#include "util/midi/smf_event.h"

#include "util/midi/variable_length.h"

namespace quorvel {

int SmfEvent::ByteAt(int index) const {
    if (index < 0 || index >= bytes_.size()) {
        return -1;
    }
    return static_cast<unsigned char>(bytes_[index]);
}

bool SmfEvent::IsNoteOff() const {
    // For an empty event ByteAt gives -1, which masks to 0xF0 and so matches neither note status.
    const int status = ByteAt(0) & 0xF0;
    return size() >= 3 && (status == 0x80 || (status == 0x90 && ByteAt(2) == 0));
}

bool SmfEvent::IsNoteOn() const { return size() >= 3 && (ByteAt(0) & 0xF0) == 0x90 && ByteAt(2) > 0; }

int SmfEvent::Key() const {
    const int status = ByteAt(0) & 0xF0;
    if (ByteAt(0) < 0 || (status != 0x80 && status != 0x90 && status != 0xA0)) {
        return -1;
    }
    return ByteAt(1);
}

QByteArray SmfEvent::MetaData() const {
    if (!IsMeta()) {
        return {};
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes_.constData());
    qsizetype pos = 2;
    std::uint32_t length = 0;
    if (!VariableLength::Read(data, bytes_.size(), &pos, &length)) {
        return {};
    }
    // The reader and SetMetaData keep the length true; a hand-made event that
    // claims more than it holds gives what it holds.
    return bytes_.mid(pos, static_cast<qsizetype>(length));
}

void SmfEvent::SetMetaData(const QByteArray& content) {
    if (!IsMeta() || size() < 2) {
        return;
    }
    // The length is spelled anew for the new content: 200 bytes give FF, the type, 81 48 (1 * 128
    // + 72), then the content.
    QByteArray bytes = bytes_.left(2);
    VariableLength::Append(static_cast<std::uint32_t>(content.size()), &bytes);
    bytes.append(content);
    bytes_ = std::move(bytes);
}

}  // namespace quorvel
