#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QListWidget>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include "../../core/support/core_test_support.h"
#include "../../network/network_test_support.h"
#include "default_routes.h"
#include "models/singer/singer_handle.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/singer/item_singer_list_widget.h"
#include "view/singer/singer_list_widget.h"
#include "view/singer/singer_sample_cache.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

// The stand-in's usual sample (a second and a half, 24,044 bytes), its header
// saying `data_bytes` of samples, cut after `kept` of them.
QByteArray WaveClaiming(quint32 data_bytes, int kept) {
    QByteArray wav = standin::ShortWav(10, 12000);
    qToLittleEndian<quint32>(36 + data_bytes, wav.data() + 4);
    qToLittleEndian<quint32>(data_bytes, wav.data() + 40);
    return wav.left(44 + kept);
}

// Well-formed WAVE headers whose samples are not all there.
const struct BrokenWave {
    const char* name;
    QByteArray bytes;
} kBrokenWaves[] = {
    {"an empty data chunk", WaveClaiming(0, 0)},
    {"half of its data", WaveClaiming(24000, 12000)},
    {"1,000 bytes of a MiB", WaveClaiming(1024 * 1024, 1000)},
};

// What the stand-in serves first for these samples, before its usual WAV (the
// stand-in has samples for its catalogue's singers only).
QJsonObject SampleScenario() {
    const auto once = [](const QJsonObject& reply) { return QJsonArray{reply}; };
    QJsonArray broken;
    for (const BrokenWave& wave : kBrokenWaves) {
        broken.append(QJsonObject{{"body_base64", QString::fromLatin1(wave.bytes.toBase64())}});
    }
    // Twenty seconds: long past any wait for the player to learn its length.
    const QByteArray long_sample = standin::ShortWav(10, 8000 * 20);
    return QJsonObject{
        {"/singer-files/sample-breeze", broken},
        {"/singer-files/sample-long", once({{"body_base64", QString::fromLatin1(long_sample.toBase64())}})},
        {"/singer-files/sample-coral", once({{"body", "<!DOCTYPE html><html><body>系统维护中</body></html>"}})},
        // A WAV header, then no samples that decode.
        {"/singer-files/sample-dusk", once({{"body", QString::fromLatin1(QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)) +
                                                        QString(200, QLatin1Char('#'))}})},
        {"/singer-files/sample-rap", once({{"chunk_bytes", 1024}, {"chunk_delay_ms", 100}})},
    };
}

// The size a WAV file's header gives for the whole file.
qint64 RiffFileSize(const QByteArray& wav) {
    if (wav.size() < 8 || !wav.startsWith("RIFF")) {
        return -1;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(wav.constData());
    return qint64(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | quint32(bytes[7]) << 24) + 8;
}

// Samples served by the web stand-in over HTTPS on loopback, under the authority
// the editor's own client trusts and the system does not.
class SingerPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scope_.Started());
        AddSinger("pv-aster", "Aster", scope_.standin().BaseUrl() + QStringLiteral("/singer-files/sample-aster.wav"));
        AddSinger("pv-nobody", "Nobody", scope_.standin().BaseUrl() + QStringLiteral("/singer-files/missing.wav"));
        for (const char* name : {"breeze", "coral", "dusk", "rap", "long"}) {
            AddSinger((std::string("pv-") + name).c_str(), name, SampleUrl(name).toString());
        }
        Singleton<SingerHandle>::Instance()->LoadSingerByUserJsonData(QJsonArray());
        panel_ = std::make_unique<SingerListWidget>();
        panel_->InitView();
        panel_->InitData();
        panel_->show();
    }
    void TearDown() override {
        panel_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void AddSinger(const char* id, const char* name, const QString& sample) {
        // Each test's stand-in has a port of its own.
        if (const auto known = Singleton<SingerRegistry>::Instance()->FindSinger(QString::fromLatin1(id))) {
            known->set_sample_audio_url(sample);
            return;
        }
        auto singer = std::make_shared<AISinger>();
        singer->set_id(QString::fromLatin1(id));
        singer->set_name(QString::fromLatin1(name));
        singer->set_sample_audio_url(sample);
        Singleton<SingerRegistry>::Instance()->AppendSingerIfNew(singer);
    }
    QCheckBox* Toggle(const QString& name) const {
        const int rows = panel_->findChild<QListWidget*>(QStringLiteral("singer_list_widget_"))->count();
        for (int row = 0; row < rows; ++row) {
            ItemSingerListWidget* card = panel_->CardAt(row);
            if (card->Singer()->name() == name) {
                return card->findChild<QCheckBox*>(QStringLiteral("audition_box_"));
            }
        }
        return nullptr;
    }
    int SampleRequests(const QString& name = QStringLiteral("aster")) {
        return scope_.standin().RequestsTo(QStringLiteral("/singer-files/sample-") + name).size();
    }
    QUrl SampleUrl(const QString& name) {
        return QUrl(scope_.standin().BaseUrl() + QStringLiteral("/singer-files/sample-%1.wav").arg(name));
    }
    // Counts the starts of playback from a kept file from now on.
    void CountPlays() {
        QMediaPlayer* player = panel_->player();
        QObject::connect(player, &QMediaPlayer::playbackStateChanged, [this, player](QMediaPlayer::PlaybackState s) {
            plays_ += s == QMediaPlayer::PlayingState && player->source().isLocalFile() ? 1 : 0;
        });
    }

    test::StandinScope scope_{SampleScenario()};
    int plays_ = 0;
    std::unique_ptr<SingerListWidget> panel_;
};

TEST_F(SingerPreviewTest, ASampleIsFetchedOncePlayedFromItsFileAndAFailedFetchSaysSo) {
    QMediaPlayer* player = panel_->player();
    bool played_local = false;
    QObject::connect(player, &QMediaPlayer::playbackStateChanged, [&](QMediaPlayer::PlaybackState state) {
        played_local = played_local || (state == QMediaPlayer::PlayingState && player->source().isLocalFile());
    });
    QCheckBox* aster = Toggle(QStringLiteral("Aster"));
    ASSERT_NE(aster, nullptr);
    QTest::mouseClick(aster, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return played_local; }, 15000));
    const QUrl sample(scope_.standin().BaseUrl() + QStringLiteral("/singer-files/sample-aster.wav"));
    const QString kept = SingerSampleCache::LocalPath(sample);
    EXPECT_EQ(player->source(), QUrl::fromLocalFile(kept));
    EXPECT_GT(QFileInfo(kept).size(), 44);  // a whole WAV, header and samples
    EXPECT_EQ(SampleRequests(), 1);

    // Next time the kept file plays at once, without a request.
    if (aster->isChecked()) {
        QTest::mouseClick(aster, Qt::LeftButton);
    }
    played_local = false;
    QTest::mouseClick(aster, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return played_local; }, 5000));
    EXPECT_EQ(SampleRequests(), 1);

    // A sample the server does not have: an error toast, and the toggle is "play" again.
    QSignalSpy toasts(Singleton<QvToast>::Instance(), &QvToast::SnToastRequested);
    QCheckBox* nobody = Toggle(QStringLiteral("Nobody"));
    QTest::mouseClick(nobody, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !nobody->isChecked(); }, 15000));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0].at(0).toInt(), kToastError);
    EXPECT_EQ(toasts[0].at(1).toString(), QStringLiteral("试听音频获取失败"));
    EXPECT_EQ(panel_->playing_card(), nullptr);
}

// A sample that is no audio, or audio the player cannot take, is not kept: the
// press says so once, and the next press fetches it anew and plays it. A kept
// file that is no audio is fetched again before anything plays.
TEST_F(SingerPreviewTest, ASampleThatDoesNotPlayIsNotKept) {
    const struct {
        const char* name;
        const char* toast;
    } cases[] = {
        {"coral", "试听音频获取失败"},  // an error page
        {"dusk", "试听音频获取失败"},   // a WAVE header without its data
    };
    CountPlays();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        QSignalSpy toasts(Singleton<QvToast>::Instance(), &QvToast::SnToastRequested);
        QCheckBox* toggle = Toggle(name);
        ASSERT_NE(toggle, nullptr);
        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !toggle->isChecked(); }, 15000));
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts[0].at(0).toInt(), kToastError);
        EXPECT_EQ(toasts[0].at(1).toString(), QString::fromUtf8(c.toast));
        EXPECT_FALSE(QFileInfo::exists(SingerSampleCache::LocalPath(SampleUrl(name))));

        const int plays = plays_;
        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return plays_ > plays; }, 15000));
        EXPECT_EQ(SampleRequests(name), 2);
        EXPECT_EQ(toasts.size(), 1);
        QTest::mouseClick(toggle, Qt::LeftButton);  // stop
    }

    const QString kept = SingerSampleCache::LocalPath(SampleUrl("aster"));
    QFile page(kept);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>502 Bad Gateway</body></html>");
    page.close();
    const int plays = plays_;
    QTest::mouseClick(Toggle("Aster"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return plays_ > plays; }, 15000));
    EXPECT_EQ(SampleRequests(), 1);
    EXPECT_TRUE(test::ReadAll(kept).startsWith("RIFF"));
}

// Pressed, stopped and pressed again while the first fetch runs: one fetch, and
// the kept sample is exactly the file the server sent.
TEST_F(SingerPreviewTest, PressStopPressDuringASlowFetchFetchesOnce) {
    CountPlays();
    QCheckBox* toggle = Toggle("rap");
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SampleRequests("rap") == 1; }, 10000));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return plays_ > 0; }, 15000));
    EXPECT_EQ(SampleRequests("rap"), 1);
    const QByteArray kept = test::ReadAll(SingerSampleCache::LocalPath(SampleUrl("rap")));
    EXPECT_GT(kept.size(), 44);
    EXPECT_EQ(kept.size(), RiffFileSize(kept));
}

// A WAVE sample is checked against its own header: one whose data chunk is empty
// or cut short is never kept, whether it was just fetched or found on disk, and
// the next press fetches it again.
TEST_F(SingerPreviewTest, AWaveSampleWhoseDataIsNotWholeIsFetchedAgain) {
    CountPlays();
    QCheckBox* toggle = Toggle("breeze");
    ASSERT_NE(toggle, nullptr);
    const QString kept = SingerSampleCache::LocalPath(SampleUrl("breeze"));
    int requests = 0;
    for (const BrokenWave& wave : kBrokenWaves) {
        SCOPED_TRACE(wave.name);
        QSignalSpy toasts(Singleton<QvToast>::Instance(), &QvToast::SnToastRequested);
        const int plays = plays_;
        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !toggle->isChecked(); }, 15000));
        EXPECT_EQ(SampleRequests("breeze"), ++requests);
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts[0].at(0).toInt(), kToastError);
        EXPECT_EQ(toasts[0].at(1).toString(), QStringLiteral("试听音频获取失败"));
        EXPECT_FALSE(QFileInfo::exists(kept));
        EXPECT_EQ(plays_, plays);
    }
    // The stand-in's whole sample, then the same cut short on disk.
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return plays_ > 0; }, 15000));
    EXPECT_EQ(SampleRequests("breeze"), ++requests);
    QTest::mouseClick(toggle, Qt::LeftButton);  // stop
    const QByteArray whole = test::ReadAll(kept);
    ASSERT_EQ(whole.size(), RiffFileSize(whole));
    for (const BrokenWave& wave : kBrokenWaves) {
        SCOPED_TRACE(wave.name);
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wave.bytes);
        file.close();
        const int plays = plays_;
        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return plays_ > plays; }, 15000));
        EXPECT_EQ(SampleRequests("breeze"), ++requests);
        EXPECT_EQ(test::ReadAll(kept), whole);
        QTest::mouseClick(toggle, Qt::LeftButton);  // stop
    }
}

// A play that ends long before the length the sample states (the player took a
// cut file for whole) is a failed one: the toast says so, the sample is not
// kept, and the next press fetches it again.
TEST_F(SingerPreviewTest, APlayEndingFarShortOfItsLengthDropsTheSample) {
    QMediaPlayer* player = panel_->player();
    QCheckBox* toggle = Toggle("long");
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->source().isLocalFile() && player->duration() > 0; }, 15000));
    const QString kept = SingerSampleCache::LocalPath(SampleUrl("long"));
    ASSERT_TRUE(QFileInfo::exists(kept));
    QSignalSpy toasts(Singleton<QvToast>::Instance(), &QvToast::SnToastRequested);
    emit player->mediaStatusChanged(QMediaPlayer::EndOfMedia);
    EXPECT_FALSE(toggle->isChecked());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0].at(1).toString(), QStringLiteral("试听音频播放失败"));
    EXPECT_FALSE(QFileInfo::exists(kept));

    QTest::mouseClick(toggle, Qt::LeftButton);  // the stand-in has it no more: fetched, and refused
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toggle->isChecked(); }, 15000));
    EXPECT_EQ(SampleRequests("long"), 2);
}

}  // namespace
}  // namespace quorvel
