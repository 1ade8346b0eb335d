/*
 * Builds the material list and answers requests for the files it links to. MaterialSounds and
 * MaterialFile take their bytes from the same content functions, so the sizes and MD5s in the list
 * describe what a later download delivers. No content is kept between calls; it is made or read
 * again when asked for. A new file needs an entry in kFiles as well as its URL in the list, or the
 * link answers 404.
 */
#include "material_catalogue.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>

#include "default_routes.h"

namespace quorvel::standin {

namespace {

constexpr char kPrefix[] = "/materials/";
// Sample counts below are this rate times seconds: 8000 * 3 = 24000 samples for the 3.0 seconds
// the list states.
constexpr int kWavRate = 8000;
constexpr double kPatternBpm = 90.0;

// Built from a sine by ffmpeg at build time (see CMakeLists.txt), four seconds.
QByteArray Mp3Accompaniment() {
    QFile file(QStringLiteral(":/materials/accompaniment-1.mp3"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the lowest `bytes` bytes of the value, highest first: 666666 in 3 bytes becomes 0a 2c 2a,
// the tempo in microseconds per quarter at 90 bpm.
QByteArray BigEndian(quint32 value, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i) {
        out.append(char((value >> (8 * i)) & 0xff));
    }
    return out;
}

// Two bars of 4/4 at 90 bpm in eighths on one track, the words' rhythm of a rap.
QByteArray PatternMidi() {
    // The explicit lengths keep zero bytes at which a C string would end. The literal is split
    // before the name because \x06f would be read as one hex escape.
    QByteArray events("\x00\xff\x03\x06" "flow-1", 10);
    events += QByteArray("\x00\xff\x51\x03", 4) + BigEndian(quint32(60000000.0 / kPatternBpm), 3);
    events += QByteArray("\x00\xff\x58\x04\x04\x02\x18\x08", 8);
    for (int i = 0; i < 16; ++i) {
        // The first of every four eighths sounds key 62, the others 60.
        const char key = char(60 + (i % 4 == 0 ? 2 : 0));
        events += QByteArray(1, '\0') + QByteArray("\x90", 1) + key + char(96);
        events += QByteArray("\x81\x70\x80", 3) + key + char(0);  // an eighth: 240 ticks
    }
    events += QByteArray("\x00\xff\x2f\x00", 4);
    // Format 0, one track, 480 ticks (0x01e0) to the quarter. The track length is taken from the
    // finished events, so it is written last.
    return QByteArray("MThd\0\0\0\x06\0\0\0\x01\x01\xe0", 14) + "MTrk" + BigEndian(quint32(events.size()), 4) +
           events;
}

struct ServedFile {
    const char* name;
    QByteArray (*content)();
};

QByteArray WavAccompaniment() { return ShortWav(16, kWavRate * 3); }
QByteArray PatternAudition() { return ShortWav(12, kWavRate * 2); }

const ServedFile kFiles[] = {
    {"accompaniment-1.mp3", Mp3Accompaniment},
    {"accompaniment-2.wav", WavAccompaniment},
    {"pattern-1.mid", PatternMidi},
    {"pattern-1-audition.wav", PatternAudition},
};

QByteArray Content(const QByteArray& name) {
    for (const ServedFile& file : kFiles) {
        if (name == file.name) {
            return file.content();
        }
    }
    return QByteArray();
}

QString Md5(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QJsonObject Metadata(const QByteArray& file, double seconds) {
    return QJsonObject{{"duration", QJsonObject{{"second", seconds}}}, {"md5", Md5(file)},
                       {"file_size", double(file.size())}};
}

}  // namespace

QJsonObject MaterialSounds(const QString& host) {
    const QString files = host + QLatin1String(kPrefix);
    const QByteArray mp3 = Mp3Accompaniment();
    const QByteArray wav = WavAccompaniment();
    const QByteArray midi = PatternMidi();
    // Must agree with PatternMidi: sixteen eighths at 90 bpm last 16 * 60 / 90 / 2 = 5.33 seconds.
    QJsonObject pattern_metadata = Metadata(midi, 16 * 60.0 / kPatternBpm / 2);
    pattern_metadata.insert("bars", 2);
    pattern_metadata.insert("segments", QJsonArray{3, 4, 5});
    pattern_metadata.insert("sample_md5", Md5(PatternAudition()));
    return QJsonObject{{"sounds", QJsonArray{
        QJsonObject{{"type", "beat"}, {"title", "替身伴奏"}, {"style", "pop"}, {"bpm", 88}, {"beat_x", 4},
                    {"beat_y", 4}, {"tone", "G大调"}, {"author", "stand-in"}, {"url", files + "accompaniment-1.mp3"},
                    {"metadata", Metadata(mp3, 4.0)}},
        QJsonObject{{"type", "beat"}, {"title", "替身慢板"}, {"style", "Ballad"}, {"bpm", 100}, {"beat_x", 3},
                    {"beat_y", 4}, {"tone", "A小调"}, {"author", "Stand-in Band"},
                    {"url", files + "accompaniment-2.wav"}, {"metadata", Metadata(wav, 3.0)}},
        QJsonObject{{"type", "flow"}, {"title", "替身节奏"}, {"bpm", kPatternBpm}, {"url", files + "pattern-1.mid"},
                    {"sample_url", files + "pattern-1-audition.wav"}, {"metadata", pattern_metadata}},
    }}};
}

bool MaterialFile(const QByteArray& path, StandinReply* reply) {
    if (!path.startsWith(kPrefix)) {
        return false;
    }
    // sizeof counts the terminating zero, hence the minus one.
    const QByteArray name = path.mid(int(sizeof(kPrefix)) - 1);
    reply->body = Content(name);
    // An unknown name and a file that could not be read both come back empty and become a 404;
    // true still tells the caller the path was dealt with.
    if (reply->body.isEmpty()) {
        reply->status = 404;
        return true;
    }
    // Names with other endings are sent as MIDI, so a new file type needs its own branch.
    reply->content_type = name.endsWith(".mp3")   ? "audio/mpeg"
                          : name.endsWith(".wav") ? "audio/wav"
                                                  : "audio/midi";
    return true;
}

}  // namespace quorvel::standin
