#pragma once

#include "works/project/qnrbf/qv_app_model.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>

namespace QNrbf {
class QvSingingTrack;
struct QvNote;
}

// Reads and writes the older project format. Layout (QDataStream, big-endian):
//   string  = quint32 byte count, UTF-8 bytes
//   file    = string magic "QVPF", string version, model
//   model   = quint32 n, n x (qint32 pos, qint32 value)            tempos
//             quint32 n, n x (qint32 bar, qint32 num, qint32 den)  time signatures
//             quint32 n, n x track
//   track   = qint32 kind: -1 empty entry; 0 singing track; other kinds
//             followed by quint32 byte count and an opaque record
//   singing = double volume, double pan, string name, bool mute, bool solo,
//             quint32 n, n x (qint32 start, qint32 length, qint32 key,
//                             string lyric, qint32 marker),
//             bool has_points [, quint32 n, n x (qint32 pos, qint32 value)]
// Every count is checked against the bytes left before anything is allocated;
// a count that cannot fit sets ReadCorruptData.
class QNrbfStream : public QDataStream {
public:
    explicit QNrbfStream(const QByteArray& bytes);           // read-only
    QNrbfStream(QByteArray* bytes, QIODevice::OpenMode mode);  // for writing

    using QDataStream::operator>>;
    using QDataStream::operator<<;

    QNrbfStream& operator>>(QString& text);
    QNrbfStream& operator>>(QNrbf::QvAppModel& model);
    QNrbfStream& operator<<(const QString& text);
    QNrbfStream& operator<<(const QNrbf::QvAppModel& model);

private:
    // Reads a count of records of at least min_record_bytes each; false (and the
    // stream marked corrupt) when they cannot all be in the bytes left.
    bool ReadCount(qint64 min_record_bytes, quint32* count);
    bool Ok() const { return status() == QDataStream::Ok; }
    void ReadSingingTrack(QNrbf::QvSingingTrack* track);
    void ReadNote(QNrbf::QvNote* note);
    void WriteSingingTrack(const QNrbf::QvSingingTrack& track);
};
