/*
 * Walks the chunks from byte 12 by their declared sizes until the first "data" chunk, whose extent
 * is then compared with the file's length.
 */
#include "util/wave_header.h"

#include <QFile>
#include <QtEndian>

namespace quorvel {

namespace {
constexpr qint64 kRiffHeaderBytes = 12;
constexpr qint64 kChunkHeaderBytes = 8;
}  // namespace

WaveHeader CheckWaveHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return WaveHeader::kNotWave;
    }
    const QByteArray riff = file.read(kRiffHeaderBytes);
    if (riff.size() < kRiffHeaderBytes || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
        return WaveHeader::kNotWave;
    }
    const qint64 file_size = file.size();
    qint64 at = kRiffHeaderBytes;
    while (at + kChunkHeaderBytes <= file_size) {
        if (!file.seek(at)) {
            return WaveHeader::kBroken;
        }
        const QByteArray chunk = file.read(kChunkHeaderBytes);
        if (chunk.size() < kChunkHeaderBytes) {
            return WaveHeader::kBroken;
        }
        // Widening the unsigned 32-bit size to 64 bits keeps the offset sums below from
        // overflowing.
        const qint64 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        const qint64 body = at + kChunkHeaderBytes;
        if (chunk.startsWith("data")) {
            // With body at 44 and size 1000, the file needs at least 1044 bytes.
            return size > 0 && body + size <= file_size ? WaveHeader::kWhole : WaveHeader::kBroken;
        }
        // A chunk at 12 with size 17 puts the next at 20 + 17 + 1 = 38. Each step advances at
        // least 8 bytes, so the loop ends.
        at = body + size + (size & 1);  // chunks are padded to an even size
    }
    return WaveHeader::kBroken;
}

}  // namespace quorvel
