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

#include "default_routes.h"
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
        return routes_.Reply(request);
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
        return routes_.Reply(request);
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

    DefaultRoutes routes_;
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

}  // namespace
