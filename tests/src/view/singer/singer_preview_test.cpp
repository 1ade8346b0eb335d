#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QListWidget>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTest>

#include "../../core/support/core_test_support.h"
#include "../../network/network_test_support.h"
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

// Samples served by the web stand-in over HTTPS on loopback, under the authority
// the editor's own client trusts and the system does not.
class SingerPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scope_.Started());
        AddSinger("pv-aster", "Aster", scope_.standin().BaseUrl() + QStringLiteral("/singer-files/sample-aster.wav"));
        AddSinger("pv-nobody", "Nobody", scope_.standin().BaseUrl() + QStringLiteral("/singer-files/missing.wav"));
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
    int SampleRequests() { return scope_.standin().RequestsTo(QStringLiteral("/singer-files/sample-aster")).size(); }

    test::StandinScope scope_;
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

}  // namespace
}  // namespace quorvel
