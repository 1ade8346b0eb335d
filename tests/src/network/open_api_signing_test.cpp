#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "models/network/http/form_encoding.h"
#include "models/network/network_provider.h"
#include "models/network/rsa_signature.h"
#include "network_test_support.h"
#include "open_api_verifier.h"

namespace quorvel {
namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class OpenApiSigningTest : public ::testing::Test {
protected:
    OpenApiSigningTest() {
        qputenv("QUORVEL_OPENAPI_APP_ID", "9c8b7a6f5e4d3c2b1a0f9e8d7c6b5a4f");
        qputenv("QUORVEL_OPENAPI_KEY_FILE", test::SharedPki().AppKey().toUtf8());
    }
    ~OpenApiSigningTest() override {
        qunsetenv("QUORVEL_OPENAPI_APP_ID");
        qunsetenv("QUORVEL_OPENAPI_KEY_FILE");
    }
    // What the music service sees: the form decoded once, then verified.
    bool VerifiesAtTheService(const QVariantMap& params) {
        const standin::OpenApiVerifier verifier(ReadAll(test::SharedPki().AppPublicKey()));
        return verifier.Verify(standin::OpenApiVerifier::DecodeForm(EncodeFormBody(params)));
    }
};

TEST_F(OpenApiSigningTest, TheMapIsSignedInKeyOrderAndTheSignatureIsPercentEncoded) {
    const QString biz = NetworkProvider::MapToJsonText({{"expiredKey", "300"}, {"type", 2}});
    EXPECT_EQ(biz, "{\n    \"expiredKey\": \"300\",\n    \"type\": 2\n}\n");
    const QVariantMap params = NetworkProvider::BuildOpenApiParams(biz, "temp-token");
    EXPECT_EQ(params.keys(), QStringList({"accessToken", "appId", "bizContent", "device", "sign", "signType",
                                          "timestamp"}));
    EXPECT_EQ(params.value("signType").toString(), "RSA_SHA256");
    EXPECT_EQ(params.value("appId").toString(), "9c8b7a6f5e4d3c2b1a0f9e8d7c6b5a4f");
    EXPECT_TRUE(params.value("device").toString().endsWith("}\n"));

    QVariantMap unsigned_params = params;
    unsigned_params.remove("sign");
    const QString joined = NetworkProvider::JoinParams(unsigned_params);
    EXPECT_TRUE(joined.startsWith("accessToken=temp-token&appId="));
    EXPECT_TRUE(joined.contains(QRegularExpression("&timestamp=\\d{13}$"))) << qPrintable(joined);

    const QString sign = params.value("sign").toString();
    EXPECT_FALSE(sign.contains('+') || sign.contains('/') || sign.contains('='));
    EXPECT_EQ(QUrl::fromPercentEncoding(sign.toLatin1()), NetworkProvider::OpenApiSignature(unsigned_params));
    EXPECT_EQ(QByteArray::fromBase64(QUrl::fromPercentEncoding(sign.toLatin1()).toLatin1()).size(), 256);
    EXPECT_TRUE(VerifiesAtTheService(params));
}

TEST_F(OpenApiSigningTest, WithoutTokenAndBusinessTextTheSignedTextStartsWithAppId) {
    const QVariantMap params = NetworkProvider::BuildOpenApiParams(QString(), QString());
    EXPECT_EQ(params.keys(), QStringList({"appId", "device", "sign", "signType", "timestamp"}));
    EXPECT_TRUE(VerifiesAtTheService(params));
}

TEST_F(OpenApiSigningTest, AwkwardBusinessValuesStillVerify) {
    const QString biz = NetworkProvider::MapToJsonText(
        {{"clientId", "app"}, {"key", QString::fromUtf8("a+b&c=d\ne \"q\" 中")}});
    EXPECT_TRUE(VerifiesAtTheService(NetworkProvider::BuildOpenApiParams(biz, "t")));
}

TEST_F(OpenApiSigningTest, OnlyAnOwnerOnlyRegularKeyFileIsRead) {
    QTemporaryDir dir;
    const QByteArray key = ReadAll(test::SharedPki().AppKey());
    ASSERT_FALSE(key.isEmpty());
    const auto write = [&dir, &key](const QString& name, QFile::Permissions permissions) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(key);
        file.close();
        file.setPermissions(permissions);
        return path;
    };
    const QString owner_only = write("owner", QFile::ReadOwner | QFile::WriteOwner);
    const QString group_readable = write("group", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QString world_readable = write("world", QFile::ReadOwner | QFile::ReadOther);
    const QString unreadable = write("none", {});
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(owner_only, link));

    EXPECT_EQ(ReadPrivateKeyFile(owner_only), key);
    for (const QString& path : {group_readable, world_readable, unreadable, link, dir.filePath("missing"),
                                dir.path(), QString()}) {
        EXPECT_TRUE(ReadPrivateKeyFile(path).isEmpty()) << qPrintable(path);
    }
    EXPECT_FALSE(RsaSignSha256Base64(key, "text").isEmpty());
    EXPECT_TRUE(RsaSignSha256Base64(QByteArray(), "text").isEmpty());
    EXPECT_TRUE(RsaSignSha256Base64("-----BEGIN RSA PRIVATE KEY-----\nbroken\n", "text").isEmpty());

    qputenv("QUORVEL_OPENAPI_KEY_FILE", group_readable.toUtf8());
    EXPECT_TRUE(NetworkProvider::BuildOpenApiParams("{}", QString()).value("sign").toString().isEmpty());
}

// A FIFO at the key's path is refused without waiting for a writer: a signed call
// reads the key on the network thread, which must never block there.
TEST_F(OpenApiSigningTest, AFifoAtTheKeyPathIsRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("key.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), S_IRUSR | S_IWUSR), 0);
    QElapsedTimer clock;
    clock.start();
    std::future<QByteArray> read = std::async(std::launch::async, [fifo] { return ReadPrivateKeyFile(fifo); });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // A writer lets the blocked open() go, so the test ends with its failure.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
        ::close(writer);
        FAIL() << "the key reader waits on the FIFO";
    }
    std::printf("[ figures  ] FIFO refused after %lld ms\n", static_cast<long long>(clock.elapsed()));
    EXPECT_TRUE(read.get().isEmpty());
    qputenv("QUORVEL_OPENAPI_KEY_FILE", fifo.toUtf8());
    EXPECT_TRUE(NetworkProvider::BuildOpenApiParams("{}", QString()).value("sign").toString().isEmpty());
}

}  // namespace
}  // namespace quorvel
