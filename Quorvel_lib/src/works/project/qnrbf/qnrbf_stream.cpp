/*
 * Reads and writes a whole project model as a binary stream, one method per direction for each
 * record kind. Reading goes through ReadCount before each list or block of bytes, and the stream
 * status carries a failure outward: loops stop as soon as it is no longer Ok. Nothing is thrown or
 * returned for a failure, so a caller must look at the status after reading, since the model may
 * then be only partly filled. The write methods emit fields in the same order as the read methods
 * take them, so a change to one side needs the same change on the other.
 */
#include "works/project/qnrbf/qnrbf_stream.h"

#include "works/project/qnrbf/qv_other_track.h"
#include "works/project/qnrbf/qv_singing_track.h"

namespace {

constexpr qint32 kEmptyTrack = -1;
constexpr qint64 kTempoBytes = 8;
constexpr qint64 kTimeSignatureBytes = 12;
// An empty entry consists of its kind alone, so this is the least that a track can take.
constexpr qint64 kTrackMinBytes = 4;
// Four qint32 values make 16 bytes, and the lyric's byte count adds 4 even when the lyric is
// empty.
constexpr qint64 kNoteMinBytes = 20;
constexpr qint64 kPitchPointBytes = 8;

}  // namespace

QNrbfStream::QNrbfStream(const QByteArray& bytes) : QDataStream(bytes) {}

QNrbfStream::QNrbfStream(QByteArray* bytes, QIODevice::OpenMode mode) : QDataStream(bytes, mode) {}

bool QNrbfStream::ReadCount(qint64 min_record_bytes, quint32* count) {
    *count = 0;
    quint32 n = 0;
    *this >> n;
    if (!Ok()) {
        return false;
    }
    // The product is taken in 64 bits, so a large count cannot wrap round to a small size. For
    // example, 100 notes need at least 2000 bytes, so with 1500 left the count is rejected and
    // *count stays 0.
    if (static_cast<qint64>(n) * min_record_bytes > device()->bytesAvailable()) {
        setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    *count = n;
    return true;
}

// This replaces Qt's own QString format. It is chosen only when the left side is a QNrbfStream.
QNrbfStream& QNrbfStream::operator>>(QString& text) {
    text.clear();
    quint32 length = 0;
    if (!ReadCount(1, &length) || length == 0) {
        return *this;
    }
    QByteArray utf8(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (readRawData(utf8.data(), static_cast<int>(length)) != static_cast<int>(length)) {
        setStatus(QDataStream::ReadPastEnd);
        return *this;
    }
    text = QString::fromUtf8(utf8);
    return *this;
}

// The lyric needs a statement of its own. Reading a qint32 returns a plain QDataStream&, and a
// QString chained onto that would be read in Qt's own string format instead of the one used here.
void QNrbfStream::ReadNote(QNrbf::QvNote* note) {
    *this >> note->start >> note->length >> note->key;
    *this >> note->lyric;
    *this >> note->marker;
}

void QNrbfStream::ReadSingingTrack(QNrbf::QvSingingTrack* track) {
    *this >> track->volume >> track->pan;
    *this >> track->name;
    *this >> track->mute >> track->solo;
    quint32 count = 0;
    if (!ReadCount(kNoteMinBytes, &count)) {
        return;
    }
    track->notes.reserve(count);
    // An entry is appended before the status is looked at again, so after a failure the last one
    // may be incomplete.
    for (quint32 i = 0; i < count && Ok(); ++i) {
        QNrbf::QvNote note;
        ReadNote(&note);
        track->notes.append(note);
    }
    bool has_points = false;
    *this >> has_points;
    // Without the flag pitch_points stays unset, while a flag followed by a count of 0 gives a
    // list that is set but empty. The writer keeps the two apart.
    if (!has_points || !ReadCount(kPitchPointBytes, &count)) {
        return;
    }
    QList<QNrbf::QvPitchPoint> points;
    points.reserve(count);
    for (quint32 i = 0; i < count && Ok(); ++i) {
        QNrbf::QvPitchPoint point;
        *this >> point.pos >> point.value;
        points.append(point);
    }
    track->pitch_points = std::move(points);
}

QNrbfStream& QNrbfStream::operator>>(QNrbf::QvAppModel& model) {
    // Clears whatever the model held, since the loops below only append.
    model = QNrbf::QvAppModel();
    quint32 count = 0;
    if (!ReadCount(kTempoBytes, &count)) {
        return *this;
    }
    model.tempos.reserve(count);
    for (quint32 i = 0; i < count && Ok(); ++i) {
        QNrbf::QvTempo tempo;
        *this >> tempo.pos >> tempo.value;
        model.tempos.append(tempo);
    }
    if (!ReadCount(kTimeSignatureBytes, &count)) {
        return *this;
    }
    model.time_signatures.reserve(count);
    for (quint32 i = 0; i < count && Ok(); ++i) {
        QNrbf::QvTimeSignature sig;
        *this >> sig.bar >> sig.numerator >> sig.denominator;
        model.time_signatures.append(sig);
    }
    if (!ReadCount(kTrackMinBytes, &count)) {
        return *this;
    }
    model.tracks.reserve(count);
    for (quint32 i = 0; i < count && Ok(); ++i) {
        qint32 kind = kEmptyTrack;
        *this >> kind;
        if (!Ok()) {
            break;
        }
        if (kind == kEmptyTrack) {
            // The null entry keeps the later tracks at their original positions.
            model.tracks.append(nullptr);
        } else if (kind == QNrbf::QvSingingTrack::kKind) {
            auto track = std::make_shared<QNrbf::QvSingingTrack>();
            ReadSingingTrack(track.get());
            model.tracks.append(std::move(track));
        } else {
            // The record is kept as raw bytes and not interpreted. With a length of 300, the next
            // track's kind is read right after those 300 bytes, and writing the model puts the
            // same bytes back.
            quint32 length = 0;
            if (!ReadCount(1, &length)) {
                break;
            }
            QByteArray payload(static_cast<qsizetype>(length), Qt::Uninitialized);
            if (readRawData(payload.data(), static_cast<int>(length)) != static_cast<int>(length)) {
                setStatus(QDataStream::ReadPastEnd);
                break;
            }
            model.tracks.append(std::make_shared<QNrbf::QvOtherTrack>(kind, std::move(payload)));
        }
    }
    return *this;
}

QNrbfStream& QNrbfStream::operator<<(const QString& text) {
    // The count is in UTF-8 bytes, not characters: "C大调" has 3 characters but is written with a
    // count of 7.
    const QByteArray utf8 = text.toUtf8();
    *this << static_cast<quint32>(utf8.size());
    writeRawData(utf8.constData(), static_cast<int>(utf8.size()));
    return *this;
}

void QNrbfStream::WriteSingingTrack(const QNrbf::QvSingingTrack& track) {
    *this << track.volume << track.pan;
    *this << track.name;
    *this << track.mute << track.solo;
    *this << static_cast<quint32>(track.notes.size());
    for (const QNrbf::QvNote& note : track.notes) {
        *this << note.start << note.length << note.key;
        *this << note.lyric;
        *this << note.marker;
    }
    *this << track.pitch_points.has_value();
    // The point count follows only when the flag is true, which is how the reader decides whether
    // to expect it.
    if (track.pitch_points) {
        *this << static_cast<quint32>(track.pitch_points->size());
        for (const QNrbf::QvPitchPoint& point : *track.pitch_points) {
            *this << point.pos << point.value;
        }
    }
}

QNrbfStream& QNrbfStream::operator<<(const QNrbf::QvAppModel& model) {
    *this << static_cast<quint32>(model.tempos.size());
    for (const QNrbf::QvTempo& tempo : model.tempos) {
        *this << tempo.pos << tempo.value;
    }
    *this << static_cast<quint32>(model.time_signatures.size());
    for (const QNrbf::QvTimeSignature& sig : model.time_signatures) {
        *this << sig.bar << sig.numerator << sig.denominator;
    }
    *this << static_cast<quint32>(model.tracks.size());
    for (const auto& track : model.tracks) {
        if (!track) {
            *this << kEmptyTrack;
        } else if (track->Kind() == QNrbf::QvSingingTrack::kKind) {
            *this << static_cast<qint32>(QNrbf::QvSingingTrack::kKind);
            WriteSingingTrack(static_cast<const QNrbf::QvSingingTrack&>(*track));
        } else {
            // A track that is not a QvOtherTrack is written with a length of 0, so the layout
            // stays readable although its content is not stored.
            const auto* other = dynamic_cast<const QNrbf::QvOtherTrack*>(track.get());
            const QByteArray payload = other ? other->payload() : QByteArray();
            *this << static_cast<qint32>(track->Kind()) << static_cast<quint32>(payload.size());
            writeRawData(payload.constData(), static_cast<int>(payload.size()));
        }
    }
    return *this;
}
