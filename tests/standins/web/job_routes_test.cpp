// The job routes of the web stand-in in-process: an upload, the status polls
// and the results, with the jobs' ffmpeg children running under an event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "default_routes.h"
#include "sung_takes.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/midi/midi_project_reader.h"

namespace {

using quorvel::standin::DefaultRoutes;
using quorvel::standin::HttpMessage;
using quorvel::standin::StandinReply;

const QList<int> kMelodyKeys = {60, 62, 64, 65, 67, 69, 71, 72};
constexpr double kSeconds = 4.5;

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "job_routes_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        new QCoreApplication(argc, argv);
    }
}

// 0.5 s of silence, then the melody's eight notes of 0.5 s as sox sines, stereo
// at 44.1 kHz, as a song file would be.
QByteArray Melody(const QTemporaryDir& dir) {
    const QString path = dir.filePath("melody.wav");
    QStringList arguments{"-n", "-r", "44100", "-c", "2", path, "synth", "0.5", "sine", "100", "vol", "0"};
    for (const int key : kMelodyKeys) {
        arguments << ":" << "synth" << "0.5" << "sine" << QString::number(440.0 * std::pow(2.0, (key - 69) / 12.0))
                  << "vol" << "0.5";
    }
    QFile file(path);
    return QProcess::execute("sox", arguments) == 0 && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A song of a tone voice (1 s each at 200, 440 and 1000 Hz) over a low and a high
// accompaniment (70 Hz and 7 kHz), stereo at 44.1 kHz.
const double kVoiceHz[] = {200, 440, 1000};
QByteArray Song(const QTemporaryDir& dir) {
    const QString voice = dir.filePath("voice.wav");
    const QString low = dir.filePath("low.wav");
    const QString high = dir.filePath("high.wav");
    const QString song = dir.filePath("song.wav");
    const QStringList format{"-r", "44100", "-c", "2"};
    QStringList voice_arguments = QStringList{"-n"} + format + QStringList{voice};
    for (const double hz : kVoiceHz) {
        voice_arguments << "synth" << "1" << "sine" << QString::number(hz) << ":";
    }
    voice_arguments.removeLast();
    voice_arguments << "vol" << "0.4";
    const auto synth = [&format](const QString& path, const char* hz, const char* volume) {
        return QProcess::execute("sox", QStringList{"-n"} + format + QStringList{path, "synth", "3", "sine", hz,
                                                                                 "vol", volume}) == 0;
    };
    const bool made = QProcess::execute("sox", voice_arguments) == 0 && synth(low, "70", "0.3") &&
                      synth(high, "7000", "0.2") && QProcess::execute("sox", {"-m", voice, low, high, song}) == 0;
    QFile file(song);
    return made && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Audio bytes decoded by ffmpeg to mono floats at 44.1 kHz (mono: ffmpeg's
// downmix, else the first channel alone).
std::vector<float> Decode(const QTemporaryDir& dir, const QByteArray& bytes, const QString& name,
                          bool downmix = true) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    file.close();
    QProcess decode;
    decode.start("ffmpeg", {"-v", "error", "-i", file.fileName(), "-f", "f32le", downmix ? "-ac" : "-af",
                            downmix ? "1" : "pan=mono|c0=c0", "-ar", "44100", "-"});
    if (!decode.waitForFinished(30000)) {
        return {};
    }
    const QByteArray pcm = decode.readAllStandardOutput();
    std::vector<float> samples(size_t(pcm.size()) / sizeof(float));
    std::memcpy(samples.data(), pcm.constData(), samples.size() * sizeof(float));
    return samples;
}

// Energy of the sine at `hz` in samples [from, to): the squared amplitude of its
// projection, which the other tones of the song do not reach.
double ToneEnergy(const std::vector<float>& samples, double hz, size_t from, size_t to) {
    double in_phase = 0;
    double quadrature = 0;
    for (size_t i = from; i < to; ++i) {
        const double angle = 2 * M_PI * hz * double(i) / 44100;
        in_phase += samples[i] * std::sin(angle);
        quadrature += samples[i] * std::cos(angle);
    }
    const double n = double(to - from);
    return std::pow(2 * in_phase / n, 2) + std::pow(2 * quadrature / n, 2);
}

// A WAV file of 32-bit float samples, interleaved.
QByteArray FloatWav(const std::vector<float>& samples, int channels, int rate) {
    const auto word = [](quint32 value, int size) {
        QByteArray bytes;
        for (int i = 0; i < size; ++i) {
            bytes.append(char((value >> (8 * i)) & 0xff));
        }
        return bytes;
    };
    const auto data_size = quint32(samples.size() * sizeof(float));
    QByteArray wav = "RIFF" + word(36 + data_size, 4) + "WAVEfmt " + word(16, 4) + word(3, 2) + word(quint32(channels), 2) +
                     word(quint32(rate), 4) + word(quint32(rate * channels * 4), 4) + word(quint32(channels * 4), 2) +
                     word(32, 2) + "data" + word(data_size, 4);
    wav.append(reinterpret_cast<const char*>(samples.data()), qsizetype(data_size));
    return wav;
}

// How much of `part` `whole` holds: its projection on `part`, over part's energy.
double Share(const std::vector<float>& whole, const std::vector<float>& part) {
    double cross = 0;
    double energy = 0;
    for (size_t i = 0; i < part.size() && i < whole.size(); ++i) {
        cross += double(whole[i]) * part[i];
        energy += double(part[i]) * part[i];
    }
    return cross / energy;
}

QString Md5(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

class JobRoutesTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    StandinReply Get(const QByteArray& target) {
        HttpMessage request;
        request.method = "GET";
        request.target = target;
        request.headers = {{"Host", "127.0.0.1:1"}};
        return routes_->Reply(request);
    }

    // POST /utils/ as the editor sends it: the file, then the task.
    StandinReply Upload(const QByteArray& audio, const QByteArray& task) {
        HttpMessage request;
        request.method = "POST";
        request.target = "/utils/";
        request.headers = {{"Host", "127.0.0.1:1"}, {"Content-Type", "multipart/form-data;boundary=\"b0undary\""}};
        request.body = "--b0undary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"take.wav\"\r\n\r\n" +
                       audio + "\r\n--b0undary\r\nContent-Disposition: form-data; name=\"task\"\r\n\r\n" + task +
                       "\r\n--b0undary--\r\n";
        return routes_->Reply(request);
    }

    // Polls the job's status until it is neither unknown nor running, the jobs
    // working in between; the last reply.
    QJsonObject Settle(const QString& hash, const QString& task, const QString& format) {
        const QByteArray target = "/utils/?task=" + task.toUtf8() + "&file_hash=" + hash.toUtf8() +
                                  "&file_format=" + format.toUtf8();
        QElapsedTimer clock;
        clock.start();
        QJsonObject status;
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
            status = QJsonDocument::fromJson(Get(target).body).object();
        } while ((status.value("status").toInt() == 404 || status.value("status").toInt() == 202) &&
                 clock.elapsed() < 30000);
        return status;
    }

    // The result a done job's address points to.
    StandinReply Result(const QJsonObject& status, const char* key) {
        const QString url = status.value("message").toObject().value(key).toString();
        return Get(url.mid(url.indexOf("/results/")).toUtf8());
    }

    std::optional<DefaultRoutes> routes_{std::in_place};
    QTemporaryDir dir_;
};

TEST_F(JobRoutesTest, AVoiceToMidiResultHoldsTheTakesNotes) {
    const QByteArray take = Melody(dir_);
    ASSERT_FALSE(take.isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(Get("/utils/?task=wav2midi&file_hash=" + Md5(take).toUtf8()).body)
                  .object()
                  .value("status"),
              404);
    Upload(take, "wav2midi");
    const QJsonObject status = Settle(Md5(take), "wav2midi", "");
    ASSERT_EQ(status.value("status"), 200) << QJsonDocument(status).toJson().toStdString();
    const StandinReply result = Result(status, "file_url");
    ASSERT_EQ(result.status, 200);
    EXPECT_EQ(result.content_type, "application/json");
    const QJsonObject json = QJsonDocument::fromJson(result.body).object();
    EXPECT_EQ(json.value("pitch").toArray().size(), int(kSeconds * 100));
    EXPECT_EQ(json.value("consonant_dur").toArray().size(), kMelodyKeys.size());

    const QByteArray midi = QByteArray::fromBase64(json.value("file_midi").toString().toLatin1());
    const auto project = quorvel::MidiProjectReader::Parse(midi, 0, 0, 0, true, nullptr);
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->patterns.size(), 1);
    QList<int> keys;
    for (const auto& note : project->patterns[0]->notes()) {
        keys << note->key_index();
        // At 480 a quarter and 120 bpm each note starts on its half second, give
        // or take a sixteenth.
        EXPECT_NEAR(project->patterns[0]->real_pos() + note->start(), 480 * (keys.size()), 120) << keys.size();
    }
    EXPECT_EQ(keys, kMelodyKeys);
}

TEST_F(JobRoutesTest, SeparationResultsAreInTheAskedFormatAndAsLongAsTheInput) {
    const QByteArray song = Melody(dir_);
    ASSERT_FALSE(song.isEmpty());
    Upload(song, "wavsplit");
    const struct {
        const char* format;
        const char* probed;  // what ffprobe names the container
        const char* content_type;
    } cases[] = {{"mp3", "mp3", "audio/mpeg"}, {"wav", "wav", "audio/wav"}, {"flac", "flac", "audio/flac"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const QJsonObject status = Settle(Md5(song), "wavsplit", c.format);
        ASSERT_EQ(status.value("status"), 200) << QJsonDocument(status).toJson().toStdString();
        for (const char* key : {"accompany_url", "vocals_url"}) {
            EXPECT_TRUE(status.value("message").toObject().value(key).toString().endsWith(QString(".") + c.format));
            const StandinReply result = Result(status, key);
            ASSERT_EQ(result.status, 200) << key;
            EXPECT_EQ(result.content_type, c.content_type);
            const QString path = dir_.filePath(QString(key) + "." + c.format);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(result.body) == result.body.size());
            file.close();
            QProcess probe;
            probe.start("ffprobe", {"-v", "error", "-show_entries", "format=format_name", "-of",
                                    "default=noprint_wrappers=1:nokey=1", path});
            ASSERT_TRUE(probe.waitForFinished(30000));
            EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), c.probed) << key;
            // As long as the input, decoded (an MP3's padding is for the decoder to drop).
            QProcess decode;
            decode.start("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", "44100", "-"});
            ASSERT_TRUE(decode.waitForFinished(30000));
            EXPECT_NEAR(double(decode.readAllStandardOutput().size()) / 2 / 44100, kSeconds, 0.001) << key;
        }
    }
}

// The results add back up to the song; the accompaniment keeps little of the
// voice and the vocals keep the voice and little of the rest.
TEST_F(JobRoutesTest, SeparationSplitsTheVoiceFromTheAccompaniment) {
    const QByteArray song = Song(dir_);
    ASSERT_FALSE(song.isEmpty());
    Upload(song, "wavsplit");
    const QJsonObject status = Settle(Md5(song), "wavsplit", "wav");
    ASSERT_EQ(status.value("status"), 200) << QJsonDocument(status).toJson().toStdString();
    const std::vector<float> input = Decode(dir_, song, "input.wav");
    const std::vector<float> accompaniment = Decode(dir_, Result(status, "accompany_url").body, "accompany.wav");
    const std::vector<float> vocals = Decode(dir_, Result(status, "vocals_url").body, "vocals.wav");
    ASSERT_EQ(input.size(), size_t(3 * 44100));
    ASSERT_EQ(accompaniment.size(), input.size());
    ASSERT_EQ(vocals.size(), input.size());

    double error = 0;
    double energy = 0;
    for (size_t i = 0; i < input.size(); ++i) {
        error += std::pow(double(vocals[i]) + accompaniment[i] - input[i], 2);
        energy += double(input[i]) * input[i];
    }
    const double sum_db = 10 * std::log10(error / energy);
    EXPECT_LT(sum_db, -40);
    std::printf("vocals + accompaniment - input: %.1f dB\n", sum_db);

    // Each voice tone in the middle of its second, the accompaniment over the
    // whole song but its edges: the result it belongs to keeps at least 0.8 of
    // its energy in the input, the other at most 0.3.
    const struct {
        const char* what;
        double hz;
        size_t from, to;
        bool voice;
    } cases[] = {
        {"voice 200 Hz", 200, 8820, 35280, true},
        {"voice 440 Hz", 440, 52920, 79380, true},
        {"voice 1000 Hz", 1000, 97020, 123480, true},
        {"low accompaniment 70 Hz", 70, 8820, 123480, false},
        {"high accompaniment 7 kHz", 7000, 8820, 123480, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double in_input = ToneEnergy(input, c.hz, c.from, c.to);
        const double in_accompaniment = ToneEnergy(accompaniment, c.hz, c.from, c.to) / in_input;
        const double in_vocals = ToneEnergy(vocals, c.hz, c.from, c.to) / in_input;
        std::printf("%s: accompaniment %.2gx, vocals %.2gx of the input's energy\n", c.what, in_accompaniment,
                    in_vocals);
        EXPECT_GE(c.voice ? in_vocals : in_accompaniment, 0.8);
        EXPECT_LE(c.voice ? in_accompaniment : in_vocals, 0.3);
    }
}

TEST_F(JobRoutesTest, AFileThatIsNoAudioFailsItsJobAndAnUnknownOneHasNoResults) {
    Upload("not a sung take", "wav2midi");
    const QJsonObject failed = Settle(Md5("not a sung take"), "wav2midi", "");
    EXPECT_EQ(failed.value("status"), 500);
    EXPECT_FALSE(failed.value("message").toString().isEmpty());

    // Never uploaded: the statuses still walk to done, the result is missing.
    const QJsonObject unknown = Settle("0123456789abcdef0123456789abcdef", "wavsplit", "mp3");
    ASSERT_EQ(unknown.value("status"), 200);
    EXPECT_EQ(Result(unknown, "vocals_url").status, 404);
}

// A sung line with vibrato and its vowel's harmonics up to 8 kHz over a bass
// whose harmonics reach 2 kHz, both in the middle of a stereo mix: the vocals
// keep the voice, its highs included, and little of the bass; the
// accompaniment keeps little of the voice. Twice the same, byte for byte.
TEST_F(JobRoutesTest, SeparationFollowsTheVoiceOverABassInItsBand) {
    constexpr int kRate = 44100;
    constexpr double kEnd = 4.5;
    const std::vector<sung_takes::LegatoNote> melody = {{64, 0.25, 0},    {67, 0.80, 0.06}, {69, 1.30, 0.06},
                                                        {72, 1.80, 0.08}, {71, 2.55, 0.06}, {67, 3.05, 0.08},
                                                        {65, 3.55, 0.06}, {64, 4.00, 0.06}};
    sung_takes::Line voice_line = sung_takes::Legato(melody, kEnd, kRate);
    for (size_t i = 0; i < voice_line.key.size(); ++i) {
        voice_line.key[i] += 0.3 * std::sin(2 * M_PI * 5.5 * double(i) / kRate);
    }
    const sung_takes::Line bass_line =
        sung_takes::Legato({{41, 0.25, 0}, {45, 1.30, 0.02}, {38, 2.55, 0.02}, {40, 3.55, 0.02}}, kEnd, kRate);
    sung_takes::VoiceStyle voice_style{0.01, 0.005, 8000};
    std::vector<float> voice = sung_takes::Sing(voice_line, kRate, voice_style);
    voice_style.lowest_hz = 5000;
    std::vector<float> voice_highs = sung_takes::Sing(voice_line, kRate, voice_style);
    std::vector<float> bass = sung_takes::Sing(bass_line, kRate, {0, 0, 2000, 0, false});
    // The bass 6 dB under the voice, as a mix sets them.
    const double level = sung_takes::Rms(voice, 0, voice.size()) / sung_takes::Rms(bass, 0, bass.size()) / 2;
    for (float& sample : bass) {
        sample *= float(level);
    }
    // The mix peaks at -6 dBFS.
    float peak = 0;
    for (size_t i = 0; i < voice.size(); ++i) {
        peak = std::max(peak, std::abs(voice[i] + bass[i]));
    }
    for (std::vector<float>* part : {&voice, &voice_highs, &bass}) {
        for (float& sample : *part) {
            sample *= 0.5f / peak;
        }
    }
    std::vector<float> stereo(voice.size() * 2);
    for (size_t i = 0; i < voice.size(); ++i) {
        stereo[2 * i] = stereo[2 * i + 1] = voice[i] + bass[i];
    }
    const QByteArray song = FloatWav(stereo, 2, kRate);
    Upload(song, "wavsplit");
    const QJsonObject status = Settle(Md5(song), "wavsplit", "wav");
    ASSERT_EQ(status.value("status"), 200) << QJsonDocument(status).toJson().toStdString();
    const QByteArray vocals_file = Result(status, "vocals_url").body;
    const std::vector<float> vocals = Decode(dir_, vocals_file, "vocals.wav", false);
    const QByteArray accompaniment_file = Result(status, "accompany_url").body;
    const std::vector<float> accompaniment = Decode(dir_, accompaniment_file, "accompany.wav", false);
    ASSERT_EQ(vocals.size(), voice.size());
    ASSERT_EQ(accompaniment.size(), voice.size());

    const double voice_in_vocals = Share(vocals, voice);
    const double highs_in_vocals = Share(vocals, voice_highs);
    const double bass_in_vocals = Share(vocals, bass);
    const double voice_in_accompaniment = Share(accompaniment, voice);
    std::printf("vocals: %.3fx of the voice, %.3fx of its highs, %.3fx of the bass; accompaniment: %.3fx of the voice\n",
                voice_in_vocals, highs_in_vocals, bass_in_vocals, voice_in_accompaniment);
    EXPECT_GE(voice_in_vocals, 0.9);
    EXPECT_GE(highs_in_vocals, 0.9);
    EXPECT_LE(bass_in_vocals, 0.1);
    EXPECT_LE(voice_in_accompaniment, 0.1);

    // Twice the same: a fresh job service makes the same files of the same song.
    routes_.emplace();
    Upload(song, "wavsplit");
    const QJsonObject again = Settle(Md5(song), "wavsplit", "wav");
    ASSERT_EQ(again.value("status"), 200);
    EXPECT_TRUE(Result(again, "vocals_url").body == vocals_file);
    EXPECT_TRUE(Result(again, "accompany_url").body == accompaniment_file);
}

}  // namespace
