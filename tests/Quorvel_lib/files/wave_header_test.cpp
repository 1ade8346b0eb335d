/*
 * Checks how a file is sorted into whole, broken or not a WAVE file by its chunk headers. The
 * helpers build files in memory from an id, a stated size and a body, and the stated size may
 * differ from the real one so that damaged files can be made. Each case is written to disk and
 * judged by path.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "util/wave_header.h"

namespace quorvel {
namespace {

// RIFF sizes are little-endian whatever the host: 400 becomes the bytes 90 01 00 00.
QByteArray Le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

// `stated` goes into the header unchecked, and `id` must have at least four characters.
QByteArray Chunk(const char* id, const QByteArray& body, quint32 stated) {
    return QByteArray(id, 4) + Le32(stated) + body;
}

// A RIFF/WAVE file of `chunks`, its RIFF size as the chunks make it.
QByteArray Wave(const QByteArray& chunks) { return "RIFF" + Le32(4 + quint32(chunks.size())) + "WAVE" + chunks; }

// Plain PCM, mono, 8 kHz, 16 bits.
const QByteArray kFormat = Chunk("fmt ", QByteArray::fromHex("01000100401f0000803e00000200" "1000"), 16);

TEST(WaveHeaderTest, OnlyADataChunkThatHoldsSamplesAndFitsIsWhole) {
    // The samples start at offset 44: 12 bytes of RIFF header, 24 of format chunk and 8 of data
    // header. A stated size of 0xFFFFFFF0 added to 44 would wrap to 28 in 32 bits and seem to fit,
    // so that case needs wider arithmetic. The three-byte LIST chunk is followed by a pad byte
    // that its size leaves out, and skipping only three bytes would miss the data chunk.
    const QByteArray samples(400, '\x11');
    const struct {
        const char* name;
        QByteArray bytes;
        WaveHeader expected;
    } cases[] = {
        {"whole", Wave(kFormat + Chunk("data", samples, 400)), WaveHeader::kWhole},
        {"an odd chunk before the data, padded",
         Wave(kFormat + Chunk("LIST", "abc", 3) + '\0' + Chunk("data", samples, 400)), WaveHeader::kWhole},
        {"the data short of its stated size", Wave(kFormat + Chunk("data", samples.left(200), 400)),
         WaveHeader::kBroken},
        {"an empty data chunk", Wave(kFormat + Chunk("data", {}, 0)), WaveHeader::kBroken},
        {"no data chunk", Wave(kFormat), WaveHeader::kBroken},
        {"a chunk stated past the end", Wave(Chunk("fmt ", "####", 0x23232323)), WaveHeader::kBroken},
        {"a data size near 4 GiB", Wave(kFormat + Chunk("data", samples, 0xFFFFFFF0)), WaveHeader::kBroken},
        {"no RIFF WAVE file", "ID3\x03 an MPEG file", WaveHeader::kNotWave},
        {"a RIFF file of another kind", "RIFF" + Le32(4) + "AVI ", WaveHeader::kNotWave},
        {"shorter than a RIFF header", "RIFF", WaveHeader::kNotWave},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the buffered bytes, which the check needs because it opens the file anew
        // by path.
        file.close();
        EXPECT_EQ(CheckWaveHeader(path), c.expected);
    }
    // A file that cannot be opened counts as no WAVE file, not as a broken one.
    EXPECT_EQ(CheckWaveHeader(dir.filePath("missing")), WaveHeader::kNotWave);
}

}  // namespace
}  // namespace quorvel
