/*
 * Feeds SingerHandle the singer list of a user reply and checks what reaches SingerRegistry, which
 * pictures are requested and how download replies are passed on. A picture's id is the file name
 * in its address without the extension, and its local copy lies under that id in
 * DataPaths::HeadImgDir(). FakeDownloads records the requests without answering them, so replies
 * are emitted on the bus by hand. The registry is a singleton that no test here empties, so each
 * test uses singer ids of its own.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include "models/singer/singer_handle.h"
#include "services_test_support.h"
#include "util/data_paths.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

const QByteArray kHead = QByteArrayLiteral("head image");
const QByteArray kBackground = QByteArrayLiteral("background image");

// The smallest entry that gets registered: both "id" and "font" have to be there. It names no
// pictures, so loading it asks for no download.
QJsonObject Singer(const QString& id, const QString& name = QStringLiteral("歌手")) {
    return QJsonObject{{"id", id}, {"font", id + QStringLiteral("-font")}, {"name", name}};
}

class SingerHandleTest : public ::testing::Test {
protected:
    SingerRegistry* registry() { return Singleton<SingerRegistry>::Instance(); }
    QString HeadPath(const QString& id) { return DataPaths::HeadImgDir() + QStringLiteral("/") + id + ".png"; }
    // One singer can cause requests of several types, so the tests pick them by type and do not
    // rely on the order between types.
    QList<test::FakeDownloads::Request> RequestsOfType(NetworkProvider::DOWNLOAD_TYPE type) {
        QList<test::FakeDownloads::Request> found;
        for (const auto& request : downloads_.requests) {
            if (request.type == type) {
                found.append(request);
            }
        }
        return found;
    }

    // settings_ comes first because it sets up the data root and the settings provider that the
    // tests use through the bus, and being destroyed last it releases them only after handle_ is
    // gone.
    test::SettingsScope settings_;
    test::FakeDownloads downloads_;
    SingerHandle handle_;
};

TEST_F(SingerHandleTest, RegistersEachIdOnceAndMarksCollectedSingers) {
    // Stored before loading, because the collected mark is read from this list when a singer is
    // registered.
    Singleton<ModelProvider>::Instance()->SetSetting("singer", "singer_collect",
                                                     QStringList{QStringLiteral("sh-dup")});
    // Besides the duplicate, the list holds an entry without a font and a bare number. Both have
    // to be skipped without stopping the loop, which the last entry proves by still being
    // registered.
    handle_.LoadSingerByUserJsonData(QJsonArray{Singer("sh-dup", "first"), Singer("sh-dup", "second"),
                                                QJsonObject{{"id", "sh-no-font"}}, QJsonValue(3),
                                                Singer("sh-other")});
    const auto first = registry()->FindSinger(QStringLiteral("sh-dup"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), QStringLiteral("first"));
    EXPECT_TRUE(first->is_collected());
    EXPECT_FALSE(registry()->FindSinger(QStringLiteral("sh-other"))->is_collected());
    EXPECT_FALSE(registry()->Contains(QStringLiteral("sh-no-font")));

    // A later reply adds nothing for a known id.
    handle_.LoadSingerByUserJsonData(QJsonArray{Singer("sh-dup", "third")});
    // Comparing the pointers shows that the first object itself is kept and not replaced by an
    // equal one, so references held elsewhere stay good.
    EXPECT_EQ(registry()->FindSinger(QStringLiteral("sh-dup")), first);
    EXPECT_TRUE(downloads_.requests.isEmpty());
    EXPECT_EQ(registry()->AvatarPath(QStringLiteral("sh-dup")), QStringLiteral(":/img/singer/default_normal"));
    EXPECT_EQ(registry()->BackgroundImagePath(QStringLiteral("sh-dup")), QString());
}

TEST_F(SingerHandleTest, PicturesAreFetchedOnlyWhenTheLocalCopyDoesNotMatchItsId) {
    // Head and background images are named after the MD5 of their content. The file for good_id
    // holds matching bytes, while the one for stale_id holds others and counts as damaged. "half"
    // is no digest, so that file could not pass such a check.
    const QString good_id = test::Md5Hex(kHead);
    const QString stale_id = test::Md5Hex(kBackground);
    ASSERT_TRUE(test::WriteFile(HeadPath(good_id), kHead));
    ASSERT_TRUE(test::WriteFile(HeadPath(stale_id), "not the background"));
    ASSERT_TRUE(test::WriteFile(HeadPath(QStringLiteral("half")), "whatever it holds"));

    QJsonObject kept = Singer("sh-kept");
    kept["track_image_url"] = "https://img.example/a/" + good_id + ".png";
    kept["metadata"] = QJsonObject{{"track-background", "https://img.example/b/" + stale_id + ".png"}};
    kept["track_image_original"] = QStringLiteral("https://img.example/c/half.png");
    // Neither "new" nor "missing" is on disk, so both pictures of this singer have to be
    // requested.
    QJsonObject fresh = Singer("sh-fresh");
    fresh["track_image_url"] = QStringLiteral("https://img.example/a/new.png");
    fresh["track_image_original"] = QStringLiteral("https://img.example/c/missing.png");
    handle_.LoadSingerByUserJsonData(QJsonArray{kept, fresh});

    // The matching head image stays; the damaged background goes before it is asked for.
    EXPECT_TRUE(QFile::exists(HeadPath(good_id)));
    const auto backgrounds = RequestsOfType(NetworkProvider::kDownloadSingerBackground);
    ASSERT_EQ(backgrounds.size(), 1);
    EXPECT_EQ(backgrounds[0].path, HeadPath(stale_id));
    EXPECT_FALSE(backgrounds[0].file_existed_when_asked);
    // For singer pictures hash_id carries the singer's id, not a checksum, so that the reply can
    // be matched to the singer.
    EXPECT_EQ(backgrounds[0].hash_id, QStringLiteral("sh-kept"));

    const auto heads = RequestsOfType(NetworkProvider::kDownloadSingerAvatar);
    // Only the second singer needs a head image, since the copy under good_id passed its check.
    ASSERT_EQ(heads.size(), 1);
    EXPECT_EQ(heads[0].url, QStringLiteral("https://img.example/a/new.png"));
    EXPECT_EQ(heads[0].path, HeadPath(QStringLiteral("new")));
    EXPECT_EQ(heads[0].hash_id, QStringLiteral("sh-fresh"));

    // A half-body picture on disk is kept whatever its content.
    const auto originals = RequestsOfType(NetworkProvider::kDownloadSingerHalfLength);
    ASSERT_EQ(originals.size(), 1);
    EXPECT_EQ(originals[0].path, HeadPath(QStringLiteral("missing")));

    EXPECT_EQ(registry()->AvatarPath(QStringLiteral("sh-kept")), HeadPath(good_id));
    // The registry names the background's path although no reply has come and the damaged file is
    // gone, so a path from here does not prove that the file exists.
    EXPECT_EQ(registry()->BackgroundImagePath(QStringLiteral("sh-kept")), HeadPath(stale_id));
}

TEST_F(SingerHandleTest, AnImageAddressWithoutAFileNameTouchesNothing) {
    const QString outside = settings_.root().Path() + QStringLiteral("/outside.png");
    ASSERT_TRUE(test::WriteFile(outside, "keep me"));
    QJsonObject odd = Singer("sh-odd");
    // No file name: the whole address becomes the id and would climb out of the folder.
    odd["track_image_url"] = QStringLiteral("../../../../outside/");
    // This address ends in a slash and leaves an empty file name, which must not lead to a request
    // either.
    odd["metadata"] = QJsonObject{{"track-background", "https://img.example/b/"}};
    handle_.LoadSingerByUserJsonData(QJsonArray{odd});
    EXPECT_TRUE(downloads_.requests.isEmpty());
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(registry()->AvatarPath(QStringLiteral("sh-odd")), QStringLiteral(":/img/singer/default_normal"));
}

TEST_F(SingerHandleTest, DownloadRepliesBecomePictureSignalsAndWarnings) {
    QSignalSpy avatar(&handle_, &SingerHandle::SnPreparedSingerAvatarSuccess);
    QSignalSpy background(&handle_, &SingerHandle::SnPreparedSingerTrackBgSuccess);
    QSignalSpy original(&handle_, &SingerHandle::SnPreparedSingerTrackOriginalSuccess);
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    emit bus->SnRepDownloadSuccessByNet("u", "f", NetworkProvider::kDownloadSingerAvatar, "s1");
    emit bus->SnRepDownloadSuccessByNet("u", "f", NetworkProvider::kDownloadSingerBackground, "s2");
    emit bus->SnRepDownloadSuccessByNet("u", "f", NetworkProvider::kDownloadSingerHalfLength, "s3");
    // The type decides which signal is sent. This one belongs to the tag clip and must reach none
    // of the three spies, whose counts stay at 1.
    emit bus->SnRepDownloadSuccessByNet("u", "f", NetworkProvider::kDownloadAiTagAudio, "s4");
    ASSERT_EQ(avatar.count(), 1);
    EXPECT_EQ(avatar.first().first().toString(), QStringLiteral("s1"));
    ASSERT_EQ(background.count(), 1);
    EXPECT_EQ(background.first().first().toString(), QStringLiteral("s2"));
    ASSERT_EQ(original.count(), 1);
    EXPECT_EQ(original.first().first().toString(), QStringLiteral("s3"));

    // Created only now, so that the count below covers the failure replies alone.
    test::MessageCapture capture;
    emit bus->SnRepDownloadFailByNet("u", QStringLiteral("下载失败，请稍后重试"),
                                     NetworkProvider::kDownloadSingerBackground, "s2");
    // The failed user avatar is not a singer picture, so it adds no line and the total stays at
    // one.
    emit bus->SnRepDownloadFailByNet("u", QStringLiteral("other"), NetworkProvider::kDownloadUserAvatar, "x");
    ASSERT_EQ(test::MessageCapture::Lines().size(), 1);
    EXPECT_TRUE(test::MessageCapture::All().contains(QStringLiteral("下载歌手背景失败：")));
    EXPECT_TRUE(test::MessageCapture::All().contains(QStringLiteral("下载失败，请稍后重试")));
}

}  // namespace
}  // namespace quorvel
