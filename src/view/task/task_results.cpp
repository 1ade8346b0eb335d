/*
 * Turns a downloaded analysis result into a MIDI file plus optional curves, and supplies two
 * helpers for result files: a background checksum and the building of a target path. Parsing is a
 * chain of early returns on one result object whose ok flag starts false, so a failure at
 * whichever step reports itself without further work. The MIDI data is decoded and checked in
 * memory before anything is written to disk.
 */
#include "view/task/task_results.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QPointer>
#include <QThreadPool>

#include "util/file_util.h"
#include "util/midi/smf_sequence.h"
#include "view/dialog/audio_export_job.h"

namespace quorvel {

namespace {

// Converts a JSON array to floats. A value that is no array gives an empty vector, and an element
// that is no number becomes 0, so the later elements keep their positions.
std::vector<float> FloatArray(const QJsonValue& value) {
    const QJsonArray array = value.toArray();
    std::vector<float> floats;
    floats.reserve(static_cast<size_t>(array.size()));
    for (const QJsonValue& element : array) {
        floats.push_back(static_cast<float>(element.toDouble()));
    }
    return floats;
}

}  // namespace

VoiceToMidiResult ParseVoiceToMidiResult(const QString& json_path, const QString& midi_path, bool import_curves) {
    VoiceToMidiResult result;
    QFile file(json_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return result;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        return result;
    }
    const QJsonObject root = document.object();
    const QJsonValue encoded = root.value(QLatin1String("file_midi"));
    if (!encoded.isString()) {
        return result;
    }
    // Aborting on decoding errors matters here: the lenient default would skip illegal characters
    // and return shifted bytes instead of an error.
    const QByteArray::FromBase64Result midi =
        QByteArray::fromBase64Encoding(encoded.toString().toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    // Checked by its own chunks before it counts: bytes that are no whole MIDI
    // file would be reported done and then fail in the track view.
    if (!midi || midi.decoded.isEmpty() || !SmfSequence().Read(midi.decoded)) {
        return result;
    }
    // Whole or not at all: a cut file must not be handed on as the result.
    if (!FileUtil::WriteWhole(midi_path, midi.decoded)) {
        return result;
    }
    if (import_curves) {
        result.pitch = FloatArray(root.value(QLatin1String("pitch")));
        result.consonant_dur = FloatArray(root.value(QLatin1String("consonant_dur")));
    }
    // Path and flag are set last, so a failed result carries neither a path nor curves.
    result.midi_path = midi_path;
    result.ok = true;
    return result;
}

void FileMd5OffThread(QObject* owner, const QString& path, std::function<void(const QString& md5)> done) {
    // The guard turns null when the owner is destroyed. It is tested inside the queued call, on
    // the thread of qApp, and not on the pool thread, where the owner could vanish between test
    // and use.
    QPointer<QObject> guard(owner);
    QThreadPool::globalInstance()->start([guard, path, done = std::move(done)] {
        const QString md5 = FileUtil::FileMd5(path);
        QMetaObject::invokeMethod(
            qApp,
            [guard, md5, done] {
                if (guard != nullptr) {
                    done(md5);
                }
            },
            Qt::QueuedConnection);
    });
}

QString ResultPath(const QString& folder, const QString& base, const QString& tag, const QString& format) {
    // Folder "out", base "song", tag "vocal" and format "wav" give "out/song_vocal.wav", with the
    // platform's own separators. The tag goes in as it is, unlike base and format.
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + ExportFileNamePart(base) + QLatin1Char('_') + tag +
                                    QLatin1Char('.') + ExportFileNamePart(format));
}

}  // namespace quorvel
