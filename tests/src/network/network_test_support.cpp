/*
 * Sets up what the network tests share and turns the bus's reply signals into data they can
 * compare. A global environment prepares a data root, test certificates and the providers once,
 * before the first test runs. For a test, StandinScope starts a server and points the environment
 * variables at it, ReplyRecorder stores replies as names and argument lists, and LogWatch reads
 * what the log has gained. Waiting runs the event loop, without which queued signals would not
 * reach the recorder.
 */
#include "network_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>

#include "../core/support/core_test_support.h"
#include "models/account/user_account.h"
#include "models/log/log_center.h"
#include "models/network/http/download_handle.h"
#include "models/network/http/tls_policy.h"
#include "models/network/network_records.h"
#include "models/provider/model_provider.h"
#include "models/service/home_module_service.h"
#include "util/singleton.h"

namespace quorvel::test {

namespace {

constexpr char kAppId[] = "9c8b7a6f5e4d3c2b1a0f9e8d7c6b5a4f";

// Creates the settings and network providers and returns once the network one reports that it is
// ready. The connection is made before either is created so that the signal cannot be missed.
void StartProviders() {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    bool ready = false;
    // The lambda writes to a local variable, so its connection must not outlive this call.
    // Destroying `guard` on return disconnects it, even when the wait timed out.
    QObject guard;
    QObject::connect(bus, &ModelProvider::SnNetworkInitSuccess, &guard, [&ready] { ready = true; });
    bus->CreateLocalProvider();
    bus->CreateNetworkProvider();
    ASSERT_TRUE(WaitUntil([&ready] { return ready; }));
}

// One data root, settings provider and network provider for the whole program.
class NetworkEnvironment : public ::testing::Environment {
public:
    // The order matters: the data root exists before a provider can write files, and the
    // certificates are made before the authority is loaded from them and trusted for loopback
    // connections.
    void SetUp() override {
        root_ = std::make_unique<ScopedDataRoot>();
        ASSERT_TRUE(Pki().Make());
        TlsPolicy::SetLoopbackCaForTests(QSslCertificate::fromPath(Pki().CaCertificate()));
        StartProviders();
    }
    // The release comes while root_ still exists, and the pending events are handled before the
    // environment and its data root are destroyed.
    void TearDown() override {
        Singleton<ModelProvider>::Instance()->SlRelease();
        QCoreApplication::processEvents();
    }
    // Created on first use and shared by the whole program. The files it names exist only after
    // SetUp has called Make().
    static standin::TestPki& Pki() {
        static standin::TestPki pki;
        return pki;
    }

private:
    std::unique_ptr<ScopedDataRoot> root_;
};

// The initializer runs before main, which registers the environment in time for the test run.
// GoogleTest takes ownership of the object, so it is not deleted here.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new NetworkEnvironment);

}  // namespace

UserAccount* Account() {
    return Singleton<UserAccount>::Instance();
}

// Reaching more than `count` is enough, so a burst of replies does not cause a time-out.
bool AwaitReplies(const ReplyRecorder& recorder, int count, int timeout_ms) {
    return WaitUntil([&recorder, count] { return recorder.Total() >= count; }, timeout_ms);
}

const standin::TestPki& SharedPki() {
    return NetworkEnvironment::Pki();
}

void RestartProviders() {
    Singleton<ModelProvider>::Instance()->SlRelease();
    // The condition is never true, so the event loop runs for 200 ms and the released providers'
    // pending events are handled before new ones are made.
    WaitUntil([] { return false; }, 200);
    StartProviders();
}

// The server starts first because its address is needed for the settings. A constructor cannot use
// ASSERT, so the outcome is kept in started_ and a test has to check Started() itself.
StandinScope::StandinScope(const QJsonObject& scenario, const QStringList& arguments) : standin_(SharedPki()) {
    started_ = standin_.Start(scenario, arguments);
    const QByteArray base = standin_.BaseUrl().toUtf8();
    qputenv("QUORVEL_API_URL", base);
    qputenv("QUORVEL_OPENAPI_URL", base);
    qputenv("QUORVEL_WEB_API_URL", base);
    qputenv("QUORVEL_OPENAPI_APP_ID", kAppId);
    qputenv("QUORVEL_OPENAPI_KEY_FILE", SharedPki().AppKey().toUtf8());
}

// The variables are unset, not put back to earlier values. Two scopes must therefore not overlap:
// the end of one would remove the settings of the other.
StandinScope::~StandinScope() {
    for (const char* name : {"QUORVEL_API_URL", "QUORVEL_OPENAPI_URL", "QUORVEL_WEB_API_URL",
                             "QUORVEL_OPENAPI_APP_ID", "QUORVEL_OPENAPI_KEY_FILE"}) {
        qunsetenv(name);
    }
}

QStringList RangeHeaders(StandinScope& scope) {
    QStringList ranges;
    for (const QJsonObject& request : scope.standin().RequestsTo(QStringLiteral("/files"))) {
        ranges.append(standin::RecordedHeader(request, "Range"));
    }
    return ranges;
}

// The key may begin with a method, as in "GET /utils/", which limits the replies to that kind of
// request.
QJsonObject Script(const QString& prefix, const QJsonArray& replies) {
    return QJsonObject{{prefix, replies}};
}

// Records only what is emitted after construction. With `this` as the context, a signal from
// another thread is queued to the recorder's own thread, and the connections end with the
// recorder. Several recorders can listen at once, and each gets its own copy. The short names
// given to Add are the keys that tests pass to Of.
ReplyRecorder::ReplyRecorder() {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    connect(bus, &ModelProvider::SnRepRefreshUserInfoWithCorvaneTokenSuccessByNet, this,
            [this](bool user) { Add("RefreshSuccess", {user}); });
    connect(bus, &ModelProvider::SnRepRefreshUserInfoWithCorvaneTokenFailByNet, this,
            [this](bool user, QString text) { Add("RefreshFail", {user, text}); });
    connect(bus, &ModelProvider::SnRepCorvaneLoginAnonymousSuccessByNet, this,
            [this](QString token) { Add("AnonymousSuccess", {token}); });
    connect(bus, &ModelProvider::SnRepCorvaneGetQRCodeSuccessByNet, this,
            [this](QString url, QString key) { Add("QrCodeSuccess", {url, key}); });
    connect(bus, &ModelProvider::SnRepCorvaneQueryQRResultSuccessByNet, this,
            [this](QString tips, int code) { Add("QrResult", {tips, code}); });
    // Both the anonymous login and the QR code request report failure through this signal, so the
    // name alone does not tell which one failed.
    connect(bus, &ModelProvider::SnRepRefreshCorvaneQRFail, this, [this](QString text) { Add("QrFail", {text}); });
    // Only the arrival is recorded; the entry has an empty argument list.
    connect(bus, &ModelProvider::SnRepChatLikeReplySuccessByNet, this,
            [this](std::shared_ptr<ChatInfo>) { Add("ChatLikeSuccess", {}); });
    connect(bus, &ModelProvider::SnRepChatLikeReplyFailByNet, this,
            [this](QString text) { Add("ChatLikeFail", {text}); });
    // The type is stored as an int so that tests can compare it with plain numbers. The QVariant
    // holds a shared pointer, so the recorder keeps the download handle alive until it is
    // destroyed itself.
    connect(bus, &ModelProvider::SnRepDownloadStart, this,
            [this](QString url, NetworkProvider::DOWNLOAD_TYPE type, QString hash, std::shared_ptr<DownloadHandle> h) {
                Add("DownloadStart", {url, int(type), hash, QVariant::fromValue(h)});
            });
    connect(bus, &ModelProvider::SnRepDownloadProgressChangedByNet, this,
            [this](QString url, qlonglong progress, qlonglong total, NetworkProvider::DOWNLOAD_TYPE type,
                   QString hash) { Add("DownloadProgress", {url, progress, total, int(type), hash}); });
    connect(bus, &ModelProvider::SnRepDownloadSuccessByNet, this,
            [this](QString url, QString file, NetworkProvider::DOWNLOAD_TYPE type, QString hash) {
                Add("DownloadSuccess", {url, file, int(type), hash});
            });
    connect(bus, &ModelProvider::SnRepDownloadFailByNet, this,
            [this](QString url, QString text, NetworkProvider::DOWNLOAD_TYPE type, QString hash) {
                Add("DownloadFail", {url, text, int(type), hash});
            });
    // The position of the hash varies by signal: index 2 here, index 1 in the upload results and
    // index 0 in the task signals.
    connect(bus, &ModelProvider::SnRepUploadProgressChangedByNet, this,
            [this](qlonglong sent, qlonglong total, QString hash) { Add("UploadProgress", {sent, total, hash}); });
    connect(bus, &ModelProvider::SnRepUploadFileSuccessByNet, this,
            [this](QString result, QString hash) { Add("UploadSuccess", {result, hash}); });
    connect(bus, &ModelProvider::SnRepUploadFileFailByNet, this,
            [this](QString error, QString hash) { Add("UploadFail", {error, hash}); });
    connect(bus, &ModelProvider::SnRepTaskStartUpload, this, [this](QString hash) { Add("TaskStartUpload", {hash}); });
    connect(bus, &ModelProvider::SnRepTaskNeedCheckStatus, this,
            [this](QString hash) { Add("TaskNeedCheckStatus", {hash}); });
    connect(bus, &ModelProvider::SnRepTaskServerSuccess, this,
            [this](QString hash, QString url, bool is_bgm) { Add("TaskServerSuccess", {hash, url, is_bgm}); });
    connect(bus, &ModelProvider::SnRepCheckTaskStatusFailByNet, this,
            [this](QString hash, QString error) { Add("TaskStatusFail", {hash, error}); });
    connect(bus, &ModelProvider::SnRepTaskCountLimit, this, [this](QString hash) { Add("TaskCountLimit", {hash}); });
    connect(bus, &ModelProvider::SnRepCheckUpdateVersionSuccessByNet, this,
            [this](std::shared_ptr<AppUpdateInfo> info) { Add("UpdateSuccess", {QVariant::fromValue(info)}); });
    connect(bus, &ModelProvider::SnRepCheckUpdateVersionFailByNet, this,
            [this](QString text) { Add("UpdateFail", {text}); });
    // Wrapping the list in a QVariant keeps it as one argument at index 0, to be taken out again
    // by its exact type.
    connect(bus, &ModelProvider::SnRepMaterialDataSuccessByNet, this,
            [this](const QList<std::shared_ptr<MaterialData>>& list) {
                Add("MaterialSuccess", {QVariant::fromValue(list)});
            });
    connect(bus, &ModelProvider::SnRepMaterialDataFailByNet, this,
            [this](QString text) { Add("MaterialFail", {text}); });
    connect(bus, &ModelProvider::SnRepGetAiTagInfoSuccessByNet, this,
            [this](QString id, QString result) { Add("TagSuccess", {id, result}); });
    connect(bus, &ModelProvider::SnRepGetAiTagInfoFailByNet, this, [this](QString text) { Add("TagFail", {text}); });
    connect(bus, &ModelProvider::SnRepSubmitAiTagInfoSuccessByNet, this,
            [this](QString result, bool audio) { Add("SubmitSuccess", {result, audio}); });
    connect(bus, &ModelProvider::SnRepSubmitAiTagInfoFailByNet, this,
            [this](QString text, bool audio) { Add("SubmitFail", {text, audio}); });
    connect(bus, &ModelProvider::SnRepChatGetReplySuccessByNet, this,
            [this](std::shared_ptr<ChatInfo> info) { Add("ChatSuccess", {QVariant::fromValue(info)}); });
    connect(bus, &ModelProvider::SnRepChatGetReplyFailByNet, this, [this](QString text) { Add("ChatFail", {text}); });
    connect(bus, &ModelProvider::SnRepInternalRenderingServerSuccessByNet, this,
            [this](QList<std::shared_ptr<DebugServerInfo>> list) { Add("ServersSuccess", {QVariant::fromValue(list)}); });
    connect(bus, &ModelProvider::SnRepInternalRenderingServerFailByNet, this,
            [this](QString text) { Add("ServersFail", {text}); });
    // The one signal that does not come from the bus. It still counts towards Total(), so a wait
    // by count can be met by it.
    connect(Singleton<HomeModuleService>::Instance(), &HomeModuleService::SnUserEventAtBlackListByHomeService, this,
            [this] { Add("BlackList", {}); });
}

// The map gives the arguments by name and the list keeps the order across names. Both grow
// together, so the length of the list is the number of replies.
void ReplyRecorder::Add(const QString& signal, const QVariantList& arguments) {
    replies_.insert(signal, arguments);
    order_.append(signal);
}

// After inserts of a, b and c under one name, values() gives c, b, a, and the reversal restores a,
// b, c. An unknown name gives an empty list, so callers can use value(0) without checking first.
QList<QVariantList> ReplyRecorder::Of(const QString& signal) const {
    QList<QVariantList> found = replies_.values(signal);
    std::reverse(found.begin(), found.end());  // QMultiMap keeps the newest first
    return found;
}

// Remembers the present size of the log in bytes; a file that does not exist yet counts as 0, so
// its whole content will belong to this watch.
LogWatch::LogWatch() {
    start_ = QFile(Singleton<LogCenter>::Instance()->FilePath()).size();
}

// Opens the file anew on each call, so a repeated call inside a wait sees lines added since the
// last one. A file that cannot be opened gives an empty string.
QString LogWatch::Text() const {
    QFile file(Singleton<LogCenter>::Instance()->FilePath());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(start_)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace quorvel::test
