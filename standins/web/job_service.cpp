/*
 * Runs audio jobs on uploaded files: transcription of a voice to notes and pitch, or separation of
 * a song into vocals and accompaniment. Accept stores a file under its MD5, the first Progress
 * call for a job starts it, and later calls report its stage until Result can hand out the files.
 * ffmpeg does the decoding and encoding as a child process whose signals drive the next step, so
 * the event loop must run; the analysis itself runs inside those callbacks and holds up that
 * thread meanwhile. Sources, jobs and results are shared through maps keyed by hash, job key and
 * result name.
 */
#include "job_service.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "voice_separator.h"
#include "voice_transcriber.h"

namespace quorvel::standin {

namespace {

// The voice's pitch is heard above the bass (a voice's period shows in its
// harmonics without its fundamental): the bass's lower harmonics would
// otherwise lead the pitch to a period the two share.
constexpr char kPitchAnalysisFilter[] = "highpass=f=250,highpass=f=250";

// Decoded audio: interleaved floats.
struct Pcm {
    // Zero channels or rate means that no format chunk has been read, which ReadFloatWav takes as
    // failure.
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;
};

// Goes from the highest byte down: 40 1F gives 0x1F, then 0x1F40, which is 8000. The caller must
// make sure that `size` bytes exist at `at`.
quint32 LittleEndian(const QByteArray& bytes, qsizetype at, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | quint8(bytes[at + i]);
    }
    return value;
}

// Copies instead of casting the pointer, as the bytes need not be aligned for floats. An
// incomplete float at the end is dropped: 10 bytes give 2 samples.
std::vector<float> Floats(const QByteArray& bytes) {
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// The float WAV file ffmpeg writes: its format chunk and its data chunk.
std::optional<Pcm> ReadFloatWav(const QByteArray& bytes) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    Pcm pcm;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qsizetype(LittleEndian(bytes, at + 4, 4));
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
            pcm.channels = int(LittleEndian(bytes, body + 2, 2));
            pcm.rate = int(LittleEndian(bytes, body + 4, 4));
        } else if (id == "data") {
            // The stated size is cut to the bytes present, so a header that promises more than the
            // file holds does no harm. Reading stops here, so the format chunk has to come before
            // the data.
            pcm.samples = Floats(bytes.mid(body, std::min(size, bytes.size() - body)));
            break;
        }
        // RIFF pads chunks to an even length without counting the pad: a chunk of 5 bytes takes up
        // 6.
        at = body + size + (size % 2);
    }
    if (pcm.channels <= 0 || pcm.rate <= 0) {
        return std::nullopt;
    }
    return pcm;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFloats(const QString& path, const std::vector<float>& samples) {
    QFile file(path);
    const auto size = qint64(samples.size() * sizeof(float));
    return file.open(QIODevice::WriteOnly) && file.write(reinterpret_cast<const char*>(samples.data()), size) == size;
}

// The start error needs its own test, because a process that never ran still reports a normal exit
// with code 0.
bool Succeeded(const QProcess& process) {
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
           process.error() != QProcess::FailedToStart;
}

QByteArray ContentType(const QString& suffix) {
    static const QHash<QString, QByteArray> types = {{"mp3", "audio/mpeg"}, {"wav", "audio/wav"},
                                                     {"flac", "audio/flac"}, {"m4a", "audio/mp4"},
                                                     {"ogg", "audio/ogg"},   {"json", "application/json"}};
    return types.value(suffix, "application/octet-stream");
}

QString FfmpegError(QProcess& process) {
    const QString text = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // ffmpeg's last line is taken as the message; with nothing on stderr the exit code stands in.
    return text.isEmpty() ? QStringLiteral("ffmpeg failed (%1)").arg(process.exitCode()) : text.section('\n', -1);
}

// Runs ffmpeg on `arguments` and calls `done` with the finished process, which
// goes when the call returns.
void RunFfmpeg(QObject* owner, const QStringList& arguments, std::function<void(QProcess&)> done) {
    // The owner is the parent and also the context of both connections, so when it is destroyed
    // the process goes with it and `done` is not called on a dead object.
    auto* process = new QProcess(owner);
    QObject::connect(process, &QProcess::finished, owner, [process, done] {
        done(*process);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, owner, [process, done](QProcess::ProcessError error) {
        // A process that fails to start emits no finished signal, so `done` is called from here.
        // Other errors are left alone: a crash is followed by finished, and `done` would run
        // twice.
        if (error == QProcess::FailedToStart) {
            done(*process);
            process->deleteLater();
        }
    });
    // -nostdin and -y keep ffmpeg from waiting for an answer when an output file already exists,
    // and the log level leaves stderr to errors, which FfmpegError relies on.
    process->start(QStringLiteral(QUORVEL_FFMPEG_PATH),
                   QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + arguments);
}

}  // namespace

// The suffix goes into file names, and ffmpeg picks the output format by it, so just short
// lower-case letters and digits pass: "MP3" becomes "mp3", while "" and "../x" become "wav".
QString SeparationSuffix(const QString& format) {
    static const QRegularExpression extension(QStringLiteral("^[a-z0-9]{1,5}$"));
    const QString suffix = format.toLower();
    return extension.match(suffix).hasMatch() ? suffix : QStringLiteral("wav");
}

// The name comes from the content, so the same audio sent twice lands in the same file. When a
// first upload cannot be written, the hash stays unknown and Progress reports kNotUploaded.
void JobService::Accept(const QByteArray& audio) {
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(audio, QCryptographicHash::Md5).toHex());
    const QString path = folder_.filePath(hash);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(audio) == audio.size()) {
        sources_.insert(hash, path);
    }
}

// Transcription does not depend on the format, so its requests share one job. Separation has a job
// per normalised suffix: "MP3" and "mp3" meet in "<hash>/wavsplitmp3".
QString JobService::JobKey(const QString& hash, const QString& task, const QString& format) {
    return hash + QLatin1Char('/') + (task == QLatin1String("wav2midi") ? task : task + SeparationSuffix(format));
}

// Starts a job at its first request and afterwards just looks it up, so polling never starts it
// twice and a failed job stays failed. A missing upload is not recorded, so the same request can
// succeed once the file has arrived.
JobService::Stage JobService::Progress(const QString& hash, const QString& task, const QString& format) {
    const QString key = JobKey(hash, task, format);
    if (const auto job = jobs_.constFind(key); job != jobs_.constEnd()) {
        return job->stage;
    }
    if (!sources_.contains(hash)) {
        return Stage::kNotUploaded;
    }
    // The entry must exist before the start, since its presence prevents a second one. The stage
    // is read back at the end because a start that fails at once may already have changed it.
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

// TaskStatus and EncodeSeparation go by position here: accompaniment first, vocals second.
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
    // Decodes to headerless mono floats on standard output, at the rate the transcriber works
    // with, so no scratch file is needed.
    const QStringList arguments{"-i", sources_.value(hash), "-ac", "1", "-ar",
                                QString::number(VoiceTranscriber::kSampleRate), "-f", "f32le", "-"};
    RunFfmpeg(this, arguments, [this, key, hash](QProcess& process) {
        const QByteArray pcm = process.readAllStandardOutput();
        // Empty output counts as failure even when ffmpeg exits with 0, as there is nothing to
        // transcribe.
        if (!Succeeded(process) || pcm.isEmpty()) {
            Fail(key, FfmpegError(process));
            return;
        }
        const Transcription transcription = VoiceTranscriber::Transcribe(Floats(pcm));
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
        // Stored under the name TaskStatus links to, and before the stage turns to done, so a
        // finished job has its result in place.
        results_.insert(ResultNames(hash, "wav2midi", QString()).first(), result);
        jobs_[key].stage = Stage::kDone;
    });
}

// Separation in three steps: ffmpeg decodes the song at its own rate and, for
// the voice's pitch, as mono at the transcriber's rate; the split is ours
// (VoiceSeparator); ffmpeg encodes both results in the asked format.
void JobService::StartSeparation(const QString& key, const QString& hash, const QString& format) {
    // The suffix is part of the stem so that two formats of one song, separated at the same time,
    // do not write to each other's scratch files.
    const QString stem = folder_.filePath(hash + "-split-" + SeparationSuffix(format));
    const QString decoded = stem + "-in.wav";
    const QString mono = stem + "-in-mono.f32";
    // One ffmpeg run writes both outputs. "0:a:0" takes the first audio stream and leaves out a
    // cover picture; the filter applies to the mono output alone, so the song to be split stays
    // unfiltered.
    const QStringList arguments{"-i", sources_.value(hash), "-map", "0:a:0", "-c:a", "pcm_f32le", decoded,
                                "-map", "0:a:0", "-af", kPitchAnalysisFilter, "-ac", "1", "-ar",
                                QString::number(VoiceTranscriber::kSampleRate), "-f", "f32le", mono};
    RunFfmpeg(this, arguments, [this, key, hash, format, stem, decoded, mono](QProcess& process) {
        if (!Succeeded(process)) {
            Fail(key, FfmpegError(process));
            return;
        }
        const std::optional<Pcm> song = ReadFloatWav(ReadAll(decoded));
        const std::vector<float> pitch = VoiceTranscriber::Pitch(Floats(ReadAll(mono)));
        QFile::remove(decoded);
        QFile::remove(mono);
        if (!song) {
            Fail(key, QStringLiteral("the decoded song is unreadable"));
            return;
        }
        const Separation split = VoiceSeparator::Separate(song->samples, song->channels, song->rate, pitch);
        const QString raw_vocals = stem + "-vocals.f32";
        const QString raw_accompaniment = stem + "-accompany.f32";
        if (!WriteFloats(raw_vocals, split.vocals) || !WriteFloats(raw_accompaniment, split.accompaniment)) {
            Fail(key, QStringLiteral("the separated audio could not be written"));
            return;
        }
        // The raw files go in the order of ResultNames; swapping them would put the vocals under
        // the accompaniment's name.
        EncodeSeparation(key, hash, format, {raw_accompaniment, raw_vocals}, song->channels, song->rate);
    });
}

void JobService::EncodeSeparation(const QString& key, const QString& hash, const QString& format,
                                  const QStringList& raw, int channels, int rate) {
    const QStringList names = ResultNames(hash, "wavsplit", format);
    // Raw floats carry no header, so ffmpeg must be told their layout. Its input options apply to
    // the next -i alone, which is why this list is repeated before the second file.
    const QStringList raw_format{"-f", "f32le", "-ar", QString::number(rate), "-ac", QString::number(channels), "-i"};
    const QStringList arguments = raw_format + QStringList{raw[0]} + raw_format +
                                  QStringList{raw[1], "-map", "0:a", folder_.filePath(names[0]), "-map", "1:a",
                                              folder_.filePath(names[1])};
    RunFfmpeg(this, arguments, [this, key, names, format, raw](QProcess& process) {
        // The scratch files go first, whether or not the encoding worked.
        for (const QString& path : raw) {
            QFile::remove(path);
        }
        if (!Succeeded(process)) {
            Fail(key, FfmpegError(process));
            return;
        }
        // The stage turns to done after both files are loaded, so a job that cannot read one of
        // them ends as failed.
        for (const QString& name : names) {
            QFile file(folder_.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                Fail(key, QStringLiteral("no result file"));
                return;
            }
            StandinReply result;
            result.content_type = ContentType(SeparationSuffix(format));
            result.body = file.readAll();
            results_.insert(name, result);
        }
        jobs_[key].stage = Stage::kDone;
    });
}

}  // namespace quorvel::standin
