#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <optional>

#include "standin_reply.h"

namespace quorvel::standin {

// The job service's work on uploaded audio: voice to MIDI ("wav2midi") decodes
// the take and transcribes it (VoiceTranscriber); separation ("wavsplit") splits
// it by the voice's pitch into vocals and the rest as accompaniment
// (VoiceSeparator), both encoded by ffmpeg in the format the status query asks
// for, at the input's rate and as long as it. Decoding and encoding run in
// child processes while the server answers others.
class JobService : public QObject {
public:
    enum class Stage { kNotUploaded, kRunning, kDone, kFailed };

    // The upload of a job's file, known from then on under its MD5 (the hash
    // the editor polls with).
    void Accept(const QByteArray& audio);

    // Where the job for `hash` stands; an uploaded file's job starts on the first ask.
    Stage Progress(const QString& hash, const QString& task, const QString& format);
    QString Failure(const QString& hash, const QString& task, const QString& format) const;

    // The names under /results/ that a done job's status points to.
    static QStringList ResultNames(const QString& hash, const QString& task, const QString& format);
    // A result made by a done job, by its name under /results/.
    std::optional<StandinReply> Result(const QString& name) const;

private:
    struct Job {
        Stage stage = Stage::kRunning;
        QString failure;
    };

    static QString JobKey(const QString& hash, const QString& task, const QString& format);
    void StartTranscription(const QString& key, const QString& hash);
    void StartSeparation(const QString& key, const QString& hash, const QString& format);
    // Encodes the raw results (accompaniment, vocals) into the job's result files.
    void EncodeSeparation(const QString& key, const QString& hash, const QString& format, const QStringList& raw,
                          int channels, int rate);
    void Fail(const QString& key, const QString& why);

    QTemporaryDir folder_;
    QHash<QString, QString> sources_;  // hash → uploaded file
    QHash<QString, Job> jobs_;
    QHash<QString, StandinReply> results_;
};

// The suffix a separation writes: the asked format when it is a plain file
// extension, else "wav".
QString SeparationSuffix(const QString& format);

}  // namespace quorvel::standin
