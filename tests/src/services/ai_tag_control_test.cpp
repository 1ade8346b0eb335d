/*
 * Checks which clip AITagControl announces through SnTagPath: the copy under DataPaths::AiTagDir()
 * when its MD5 matches, otherwise the one at local_path(). FakeDownloads records the download
 * requests sent over the ModelProvider bus, and a test that wants an answer sets on_request, which
 * then replies from inside RequestTagAudio. Address and checksum have to be set before
 * RequestTagAudio, because they decide between cached copy, download and fallback.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

#include "models/aitag/ai_tag_control.h"
#include "services_test_support.h"
#include "util/data_paths.h"

namespace quorvel {
namespace {

const QByteArray kClip = QByteArrayLiteral("ID3 tag clip bytes");

class AITagControlTest : public ::testing::Test {
protected:
    // The cached file is named after the MD5 of its content, so the name alone tells what its
    // bytes must hash to.
    QString NetPath() const { return DataPaths::AiTagDir() + QDir::separator() + test::Md5Hex(kClip) + ".mp3"; }
    void Announce(const QString& url = QStringLiteral("https://cdn.example/tags/clip.mp3")) {
        control_.setTagUrl(url);
        control_.setTagMd5(test::Md5Hex(kClip));
    }

    // The order matters: root_ is built first and destroyed last, so the data folder outlives the
    // other members, and paths_ needs control_ to exist already.
    test::ScopedDataRoot root_;
    test::FakeDownloads downloads_;
    AITagControl control_;
    QSignalSpy paths_{&control_, &AITagControl::SnTagPath};
};

TEST_F(AITagControlTest, WithoutAddressOrChecksumTheShippedClipServesAtOnce) {
    EXPECT_TRUE(control_.local_path().endsWith(QStringLiteral("/ai_tag/ai_tag_audio.mp3")));
    // An address alone is not enough: without a checksum a download could not be verified, so none
    // is requested.
    control_.setTagUrl(QStringLiteral("https://cdn.example/tags/clip.mp3"));
    control_.RequestTagAudio();
    ASSERT_EQ(paths_.count(), 1);
    EXPECT_EQ(paths_.first().first().toString(), control_.local_path());
    EXPECT_TRUE(downloads_.requests.isEmpty());
}

TEST_F(AITagControlTest, AVerifiedCopyServesWithoutADownload) {
    Announce();
    ASSERT_TRUE(test::WriteFile(NetPath(), kClip));
    control_.RequestTagAudio();
    ASSERT_EQ(paths_.count(), 1);
    EXPECT_EQ(paths_.first().first().toString(), NetPath());
    EXPECT_TRUE(downloads_.requests.isEmpty());
}

TEST_F(AITagControlTest, ADamagedCopyIsRemovedBeforeItIsFetchedAgain) {
    Announce();
    ASSERT_TRUE(test::WriteFile(NetPath(), "half a clip"));
    downloads_.on_request = [](const test::FakeDownloads::Request& request) {
        test::FakeDownloads::Succeed(request, kClip);
    };
    control_.RequestTagAudio();
    ASSERT_EQ(downloads_.requests.size(), 1);
    const auto& request = downloads_.requests.first();
    // The fake notes whether the file existed at the moment of the request, which proves the
    // damaged copy was deleted first and not merely overwritten by the reply.
    EXPECT_FALSE(request.file_existed_when_asked);
    EXPECT_EQ(request.path, NetPath());
    EXPECT_EQ(request.type, AITagControl::kDownloadType);
    EXPECT_EQ(request.hash_id, test::Md5Hex(kClip));
    ASSERT_EQ(paths_.count(), 1);
    EXPECT_EQ(paths_.first().first().toString(), NetPath());
}

TEST_F(AITagControlTest, ADownloadThatDoesNotMatchItsChecksumIsNeverUsed) {
    Announce();
    downloads_.on_request = [](const test::FakeDownloads::Request& request) {
        test::FakeDownloads::Succeed(request, "a proxy's error page");
    };
    control_.RequestTagAudio();
    ASSERT_EQ(paths_.count(), 1);
    EXPECT_EQ(paths_.first().first().toString(), control_.local_path());
    // The mismatching file has to go as well, or it would stay in the cache under the name of a
    // valid clip.
    EXPECT_FALSE(QFile::exists(NetPath()));
}

TEST_F(AITagControlTest, RepliesForAnotherClipOrKindAreIgnoredAndFailuresFallBack) {
    Announce();
    control_.RequestTagAudio();
    ASSERT_EQ(downloads_.requests.size(), 1);
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    // Written only after the request, since a valid copy on disk would have been served without
    // one. With the right bytes in place, the silence after the next two replies can only come
    // from their foreign checksum and foreign type.
    ASSERT_TRUE(test::WriteFile(NetPath(), kClip));
    emit bus->SnRepDownloadSuccessByNet(QString(), NetPath(), AITagControl::kDownloadType,
                                        QStringLiteral("0123456789abcdef0123456789abcdef"));
    emit bus->SnRepDownloadSuccessByNet(QString(), NetPath(), NetworkProvider::kDownloadSingerAvatar,
                                        test::Md5Hex(kClip));
    EXPECT_EQ(paths_.count(), 0);

    emit bus->SnRepDownloadFailByNet(QString(), QStringLiteral("下载失败，请稍后重试"), AITagControl::kDownloadType,
                                     test::Md5Hex(kClip));
    ASSERT_EQ(paths_.count(), 1);
    EXPECT_EQ(paths_.first().first().toString(), control_.local_path());
}

TEST_F(AITagControlTest, ServerTextNeverChoosesTheFileName) {
    struct Case {
        QString url;
        QString md5;
    };
    // The first two rows break the checksum, the last two the file extension. Either fault alone
    // has to lead to the fallback without a request.
    const QList<Case> cases = {
        {QStringLiteral("https://cdn.example/clip.mp3"), QStringLiteral("../../../home/user/.bashrc")},
        {QStringLiteral("https://cdn.example/clip.mp3"), QStringLiteral("not-a-digest")},
        {QStringLiteral("https://cdn.example/clip.sh"), test::Md5Hex(kClip)},
        {QStringLiteral("https://cdn.example/clip"), test::Md5Hex(kClip)},
    };
    for (const Case& c : cases) {
        paths_.clear();
        control_.setTagUrl(c.url);
        control_.setTagMd5(c.md5);
        control_.RequestTagAudio();
        ASSERT_EQ(paths_.count(), 1) << c.url.toStdString();
        EXPECT_EQ(paths_.first().first().toString(), control_.local_path()) << c.url.toStdString();
    }
    EXPECT_TRUE(downloads_.requests.isEmpty());
}

TEST_F(AITagControlTest, ASignedAddressKeepsItsQueryOutOfTheFileName) {
    // The last dot of this address lies in the query, so taking the extension from the whole text
    // would give "def" instead of "mp3".
    Announce(QStringLiteral("https://cdn.example/tags/clip.mp3?sign=abc.def"));
    control_.RequestTagAudio();
    ASSERT_EQ(downloads_.requests.size(), 1);
    EXPECT_EQ(downloads_.requests.first().path, NetPath());
}

}  // namespace
}  // namespace quorvel
