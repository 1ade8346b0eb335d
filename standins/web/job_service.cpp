#include "job_service.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "voice_transcriber.h"

namespace quorvel::standin {

namespace {

// Vocals: the band a voice sings in, 150 Hz to 5 kHz, cut out in the frequency
// domain (a real mask, so no phase turns); accompaniment: the input with the
// vocals subtracted, so that the two add back up to the input. amix only adds
// (a weight of -1 still adds), hence the negation by volume. afftfilt answers a
// window less a hop (3072 samples) late and drops as much of the end: the copy
// is padded by that and its start cut off again. amix drops the tail of an input
// that ends first, so the input runs on in silence and the shorter vocals end
// the mix.
constexpr char kSeparationFilter[] =
    "[0:a]asplit=2[mix][copy];"
    "[copy]apad=pad_len=3072,afftfilt=real='re*between(b*sr/(2*nb),150,5000)'"
    ":imag='im*between(b*sr/(2*nb),150,5000)':win_size=4096:overlap=0.75,"
    "atrim=start_sample=3072,asetpts=PTS-STARTPTS,asplit=2[vocals][band];"
    "[band]volume=-1[negated];[mix]apad[padded];"
    "[padded][negated]amix=inputs=2:normalize=0:duration=shortest[accompany]";

QByteArray ContentType(const QString& suffix) {
    static const QHash<QString, QByteArray> types = {{"mp3", "audio/mpeg"}, {"wav", "audio/wav"},
                                                     {"flac", "audio/flac"}, {"m4a", "audio/mp4"},
                                                     {"ogg", "audio/ogg"},   {"json", "application/json"}};
    return types.value(suffix, "application/octet-stream");
}

QString FfmpegError(QProcess& process) {
    const QString text = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return text.isEmpty() ? QStringLiteral("ffmpeg failed (%1)").arg(process.exitCode()) : text.section('\n', -1);
}

// Runs ffmpeg on `arguments` and calls `done` with the finished process, which
// goes when the call returns.
void RunFfmpeg(QObject* owner, const QStringList& arguments, std::function<void(QProcess&)> done) {
    auto* process = new QProcess(owner);
    QObject::connect(process, &QProcess::finished, owner, [process, done] {
        done(*process);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, owner, [process, done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            done(*process);
            process->deleteLater();
        }
    });
    process->start(QStringLiteral(QUORVEL_FFMPEG_PATH),
                   QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + arguments);
}

}  // namespace

QString SeparationSuffix(const QString& format) {
    static const QRegularExpression extension(QStringLiteral("^[a-z0-9]{1,5}$"));
    const QString suffix = format.toLower();
    return extension.match(suffix).hasMatch() ? suffix : QStringLiteral("wav");
}

void JobService::Accept(const QByteArray& audio) {
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(audio, QCryptographicHash::Md5).toHex());
    const QString path = folder_.filePath(hash);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(audio) == audio.size()) {
        sources_.insert(hash, path);
    }
}

QString JobService::JobKey(const QString& hash, const QString& task, const QString& format) {
    return hash + QLatin1Char('/') + (task == QLatin1String("wav2midi") ? task : task + SeparationSuffix(format));
}

JobService::Stage JobService::Progress(const QString& hash, const QString& task, const QString& format) {
    const QString key = JobKey(hash, task, format);
    if (const auto job = jobs_.constFind(key); job != jobs_.constEnd()) {
        return job->stage;
    }
    if (!sources_.contains(hash)) {
        return Stage::kNotUploaded;
    }
    jobs_.insert(key, Job{});
    if (task == QLatin1String("wav2midi")) {
        StartTranscription(key, hash);
    } else {
        StartSeparation(key, hash, format);
    }
    return jobs_.value(key).stage;
}

QString JobService::Failure(const QString& hash, const QString& task, const QString& format) const {
    return jobs_.value(JobKey(hash, task, format)).failure;
}

QStringList JobService::ResultNames(const QString& hash, const QString& task, const QString& format) {
    if (task == QLatin1String("wav2midi")) {
        return {hash + "-midi.json"};
    }
    const QString suffix = SeparationSuffix(format);
    return {hash + "-accompany." + suffix, hash + "-vocals." + suffix};
}

std::optional<StandinReply> JobService::Result(const QString& name) const {
    const auto found = results_.constFind(name);
    if (found == results_.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

void JobService::Fail(const QString& key, const QString& why) {
    jobs_[key] = Job{Stage::kFailed, why};
}

void JobService::StartTranscription(const QString& key, const QString& hash) {
    const QStringList arguments{"-i", sources_.value(hash), "-ac", "1", "-ar",
                                QString::number(VoiceTranscriber::kSampleRate), "-f", "f32le", "-"};
    RunFfmpeg(this, arguments, [this, key, hash](QProcess& process) {
        const QByteArray pcm = process.readAllStandardOutput();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || pcm.isEmpty()) {
            Fail(key, FfmpegError(process));
            return;
        }
        std::vector<float> samples(size_t(pcm.size()) / sizeof(float));
        std::memcpy(samples.data(), pcm.constData(), samples.size() * sizeof(float));
        const Transcription transcription = VoiceTranscriber::Transcribe(samples);
        QJsonArray pitch;
        for (const float hz : transcription.pitch_hz) {
            pitch.append(std::round(hz * 100) / 100);
        }
        QJsonArray consonants;
        for (const float seconds : transcription.consonant_seconds) {
            consonants.append(seconds);
        }
        StandinReply result;
        result.body = QJsonDocument(QJsonObject{
                                        {"file_midi", QString::fromLatin1(StandardMidiFile(transcription.notes).toBase64())},
                                        {"pitch", pitch},
                                        {"consonant_dur", consonants}})
                          .toJson(QJsonDocument::Compact);
        results_.insert(ResultNames(hash, "wav2midi", QString()).first(), result);
        jobs_[key].stage = Stage::kDone;
    });
}

void JobService::StartSeparation(const QString& key, const QString& hash, const QString& format) {
    const QStringList names = ResultNames(hash, "wavsplit", format);
    const QString accompany = folder_.filePath(names[0]);
    const QString vocals = folder_.filePath(names[1]);
    const QStringList arguments{"-i", sources_.value(hash), "-filter_complex", kSeparationFilter,
                                "-map", "[vocals]", vocals, "-map", "[accompany]", accompany};
    RunFfmpeg(this, arguments, [this, key, names, accompany, vocals, format](QProcess& process) {
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            Fail(key, FfmpegError(process));
            return;
        }
        const QString paths[] = {accompany, vocals};
        for (int i = 0; i < 2; ++i) {
            QFile file(paths[i]);
            if (!file.open(QIODevice::ReadOnly)) {
                Fail(key, QStringLiteral("no result file"));
                return;
            }
            StandinReply result;
            result.content_type = ContentType(SeparationSuffix(format));
            result.body = file.readAll();
            results_.insert(names[i], result);
        }
        jobs_[key].stage = Stage::kDone;
    });
}

}  // namespace quorvel::standin
