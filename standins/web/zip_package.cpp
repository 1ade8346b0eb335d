/*
 * Builds a zip archive in memory whose entries all hold the same run of zero bytes. One deflate
 * stream and its CRC are computed first, then copied behind each entry's local header, while the
 * matching central directory records gather in a second buffer. That buffer goes after the last
 * entry, followed by the end record that says where it starts. Numbers are appended little-endian,
 * so the order of the calls is the layout of the archive.
 */
#include "zip_package.h"

#include <QtEndian>

#include <zlib.h>

namespace quorvel::standin {

namespace {

void Put16(QByteArray& out, quint16 value) {
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void Put32(QByteArray& out, quint32 value) {
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

struct Deflated {
    QByteArray data;
    quint32 crc = 0;
};

Deflated DeflateZeros(qint64 size) {
    Deflated result;
    z_stream stream{};
    // Negative window bits give raw deflate data without the zlib header and trailer, as a zip
    // entry needs.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    static const QByteArray zeros(1024 * 1024, '\0');
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    result.crc = static_cast<quint32>(crc32(0, nullptr, 0));
    qint64 left = size;
    int flush = Z_NO_FLUSH;
    do {
        const qint64 take = qMin<qint64>(left, zeros.size());
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = static_cast<uInt>(take);
        result.crc = static_cast<quint32>(crc32(result.crc, stream.next_in, stream.avail_in));
        left -= take;
        // The last block carries Z_FINISH: 2.5 MiB goes in as 1, 1 and 0.5 MiB, the third one
        // finishing. A size of 0 finishes in the first round and still gives a complete, empty
        // stream.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            // An output buffer filled to the brim may mean more is pending, so the same input is
            // continued until deflate leaves room.
            result.data.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return result;
}

}  // namespace

QByteArray ZeroFilledZip(int entries, qint64 entry_bytes) {
    const Deflated deflated = DeflateZeros(entry_bytes);
    QByteArray zip;
    QByteArray directory;
    for (int i = 0; i < entries; ++i) {
        const QByteArray name = "entry-" + QByteArray::number(i) + ".bin";
        // Taken before the header is appended, so it points at the header itself: 0 for the first
        // entry.
        const quint32 offset = static_cast<quint32>(zip.size());
        // Local file header.
        Put32(zip, 0x04034b50);
        Put16(zip, 20);  // version needed
        Put16(zip, 0);   // flags
        Put16(zip, 8);   // deflate
        Put16(zip, 0);   // time
        Put16(zip, 0x21);  // date: 1980-01-01
        Put32(zip, deflated.crc);
        Put32(zip, static_cast<quint32>(deflated.data.size()));
        Put32(zip, static_cast<quint32>(entry_bytes));
        Put16(zip, static_cast<quint16>(name.size()));
        Put16(zip, 0);
        zip.append(name);
        zip.append(deflated.data);
        // Its central directory entry.
        Put32(directory, 0x02014b50);
        Put16(directory, 0x031e);  // made on Unix, zip 3.0
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, 8);
        Put16(directory, 0);
        Put16(directory, 0x21);
        Put32(directory, deflated.crc);
        Put32(directory, static_cast<quint32>(deflated.data.size()));
        Put32(directory, static_cast<quint32>(entry_bytes));
        Put16(directory, static_cast<quint16>(name.size()));
        Put16(directory, 0);  // extra
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk
        Put16(directory, 0);  // internal attributes
        // The Unix mode sits in the upper 16 bits.
        Put32(directory, 0100644u << 16);  // a regular file
        Put32(directory, offset);
        directory.append(name);
    }
    // Must be read before the directory is appended, or it would point past it.
    const quint32 directory_offset = static_cast<quint32>(zip.size());
    zip.append(directory);
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, static_cast<quint16>(entries));
    Put16(zip, static_cast<quint16>(entries));
    Put32(zip, static_cast<quint32>(directory.size()));
    Put32(zip, directory_offset);
    Put16(zip, 0);
    return zip;
}

}  // namespace quorvel::standin
