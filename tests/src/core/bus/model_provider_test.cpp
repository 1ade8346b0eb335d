/*
 * Drives the ModelProvider singleton through settings reads and writes, creation and release of
 * providers, a request from another thread and the lookup of server addresses. The fixture gives
 * each test a data root and releases the providers afterwards, so a test creates what it needs;
 * until CreateLocalProvider has run, settings reads return the default passed in.
 * ThreadRecordingProvider takes the database provider's place through a factory and notes in
 * static fields which thread initialised it and which served the request.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

#include "../support/core_test_support.h"
#include "models/database/database_provider.h"
#include "models/provider/model_provider.h"
#include "models/server/server_env_provider.h"
#include "util/singleton.h"

namespace quorvel {
namespace {

// A database stand-in that records which thread served a request.
class ThreadRecordingProvider : public ModelProviderInterface {
    Q_OBJECT
public:
    // Static, so that the test can still read them once the instance is deleted, and atomic,
    // because the provider's thread writes them while the test polls.
    static std::atomic<QThread*> served_on;
    static std::atomic<QThread*> initialised_on;
    static std::atomic<bool> destroyed;

    // A teardown that takes a while, as a network manager closing its sockets does.
    ~ThreadRecordingProvider() override {
        // Long enough to show a release that does not wait for the thread: destroyed would still
        // be false when the test looks.
        QThread::msleep(150);
        destroyed = true;
    }

public slots:
    void SlThreadInit() override {
        initialised_on = QThread::currentThread();
        // With this object as receiver, an emit from a different thread is queued to the thread
        // the object lives in, and Serve runs there.
        connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqGetUserWorkInfoListByDB, this,
                &ThreadRecordingProvider::Serve);
    }
    void Serve() { served_on = QThread::currentThread(); }
};
std::atomic<QThread*> ThreadRecordingProvider::served_on{nullptr};
std::atomic<QThread*> ThreadRecordingProvider::initialised_on{nullptr};
std::atomic<bool> ThreadRecordingProvider::destroyed{false};

class ModelProviderTest : public ::testing::Test {
protected:
    // The bus outlives the single test, so its providers are released here. Deletions put off with
    // deleteLater are then carried out at once, as no event loop is sure to run before the next
    // test.
    void TearDown() override {
        emit bus_->SnRelease();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Call it before CreateLocalProvider. The file is closed, and its content flushed, when the
    // QFile goes out of scope on return.
    void WriteIni(const QByteArray& content) {
        QDir().mkpath(root_.DataRoot() + QStringLiteral("/Config"));
        QFile file(root_.DataRoot() + QStringLiteral("/Config/setting.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Declared ahead of bus_, so it is set up before the bus is fetched; it is destroyed after
    // TearDown, when the providers have been released.
    test::ScopedDataRoot root_;
    ModelProvider* bus_ = Singleton<ModelProvider>::Instance();
};

TEST_F(ModelProviderTest, TypedReadsConvertStoredTextAndFallBackToDefaults) {
    WriteIni("[preferences]\npreferences_bpm=95.5\npreferences_beat_x=abc\npreferences_last_play=abc\n"
             "[singer]\nsinger_collect=a, b\n");
    bus_->CreateLocalProvider();
    EXPECT_DOUBLE_EQ(bus_->GetDoubleSetting("preferences", "preferences_bpm", 120), 95.5);
    // A stored value counts even if it does not convert: abc reads as 0, not as the default 4, and
    // as true for a bool. The default stands in when the key is absent, as with
    // preferences_beat_y.
    EXPECT_EQ(bus_->GetIntSetting("preferences", "preferences_beat_x", 4), 0);
    EXPECT_TRUE(bus_->GetBoolSetting("preferences", "preferences_last_play", false));
    EXPECT_EQ(bus_->GetIntSetting("preferences", "preferences_beat_y", 4), 4);
    EXPECT_EQ(bus_->GetStringSetting("preferences", "preferences_tone", QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(bus_->GetStringListSetting("singer", "singer_collect"), (QStringList{"a", "b"}));
    EXPECT_TRUE(bus_->GetStringListSetting("singer", "absent").isEmpty());
    EXPECT_EQ(bus_->GetWindowGeometry("empty"), QByteArray("empty"));

    bus_->SetSetting("preferences", "preferences_bpm", QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(bus_->GetDoubleSetting("preferences", "preferences_bpm", 120), 0.0);
    // Written through at once.
    QFile file(root_.DataRoot() + QStringLiteral("/Config/setting.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("preferences_bpm=abc"));
}

TEST_F(ModelProviderTest, ReadsWithoutSettingsProviderGiveDefaults) {
    EXPECT_DOUBLE_EQ(bus_->GetDoubleSetting("preferences", "preferences_bpm", 120), 120.0);
    bus_->CreateLocalProvider();
    bus_->SetSetting("preferences", "preferences_bpm", 95.5);
    EXPECT_DOUBLE_EQ(bus_->GetDoubleSetting("preferences", "preferences_bpm", 120), 95.5);
    emit bus_->SnRelease();
    // The 95.5 read a moment ago came from the released provider; without one the bus falls back
    // to the default again.
    EXPECT_DOUBLE_EQ(bus_->GetDoubleSetting("preferences", "preferences_bpm", 120), 120.0);
    EXPECT_TRUE(bus_->GetStringListSetting("singer", "singer_collect").isEmpty());
    EXPECT_FALSE(bus_->GetProjectSingerList("/w/a.qvp3", QString()).isValid());
    bus_->SetSetting("preferences", "preferences_bpm", 80);  // dropped
    EXPECT_EQ(bus_->Provider(kLocalProvider), nullptr);
}

TEST_F(ModelProviderTest, SettingsSurviveConcurrentReadersAndWriters) {
    bus_->CreateLocalProvider();
    std::atomic<int> wrong{0};
    QList<QFuture<void>> jobs;
    for (int t = 0; t < 4; ++t) {
        jobs.append(QtConcurrent::run([&, t] {
            // Each job keeps to its own group, so a value other than the one just written means
            // the jobs disturbed each other. That makes 4 times 25, or 100, write and read pairs.
            const QByteArray group = "group" + QByteArray::number(t);
            for (int i = 0; i < 25; ++i) {
                bus_->SetSetting(group, "value", i);
                if (bus_->GetIntSetting(group, "value", -1) != i) {
                    ++wrong;
                }
            }
        }));
    }
    for (QFuture<void>& job : jobs) {
        job.waitForFinished();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ModelProviderTest, PoolThreadRequestRunsOnTheProvidersThread) {
    ModelProvider::SetFactory(kDatabaseProvider, [] { return static_cast<ModelProviderInterface*>(new ThreadRecordingProvider()); });
    bus_->CreateProvider(kDatabaseProvider, true);
    // The signal must not be emitted before SlThreadInit has connected to it, or the request would
    // reach nobody.
    ASSERT_TRUE(test::WaitUntil([] { return ThreadRecordingProvider::initialised_on.load() != nullptr; }));
    QThread* pool_thread = nullptr;
    // Waiting for the job orders its write to pool_thread before the comparison below. It does not
    // wait for Serve, which is queued and may run later, hence the second wait.
    QtConcurrent::run([&] {
        pool_thread = QThread::currentThread();
        emit bus_->SnReqGetUserWorkInfoListByDB();
    }).waitForFinished();
    ASSERT_TRUE(test::WaitUntil([] { return ThreadRecordingProvider::served_on.load() != nullptr; }));
    EXPECT_EQ(ThreadRecordingProvider::served_on.load(), ThreadRecordingProvider::initialised_on.load());
    EXPECT_NE(ThreadRecordingProvider::served_on.load(), pool_thread);
    EXPECT_NE(ThreadRecordingProvider::served_on.load(), QThread::currentThread());

    // The release returns once the thread has ended and deleted the provider, so
    // nothing of it runs on while the program exits.
    emit bus_->SnRelease();
    EXPECT_TRUE(ThreadRecordingProvider::destroyed.load());
    // Factories are set on the class and not on the fixture, so the real one has to be put back
    // for later tests.
    ModelProvider::SetFactory(kDatabaseProvider, [] { return static_cast<ModelProviderInterface*>(new DatabaseProvider()); });
}

TEST_F(ModelProviderTest, UnknownTypesAndEmptyReleasesChangeNothing) {
    // 6 and -1 lie just outside the types 0 to 5 that the loop checks.
    bus_->CreateProvider(6, true);
    bus_->CreateProvider(-1, false);
    for (int type = 0; type < 6; ++type) {
        EXPECT_EQ(bus_->Provider(type), nullptr);
    }
    bus_->SlRelease();
    EXPECT_EQ(bus_->Provider(kLocalProvider), nullptr);
}

TEST_F(ModelProviderTest, DefaultedBusArgumentArrives) {
    QSignalSpy spy(bus_, &ModelProvider::SnRepTaskServerSuccess);
    emit bus_->SnRepTaskServerSuccess(QStringLiteral("h"), QStringLiteral("u"));
    ASSERT_EQ(spy.count(), 1);
    // The emit passes two arguments; the third comes from the default in the signal's declaration.
    EXPECT_FALSE(spy.at(0).at(2).toBool());
}

TEST_F(ModelProviderTest, ServerAddressesHonourEnvironmentThenSettings) {
    ServerEnvProvider* env = Singleton<ServerEnvProvider>::Instance();
    // A value inherited from the surrounding environment would win over the built-in address
    // expected next.
    qunsetenv("QUORVEL_SYNTHESIS_URL");
    EXPECT_EQ(env->DefaultGrpcHostPort(), QStringLiteral("synthesis.invalid:443"));
    bus_->CreateLocalProvider();
    bus_->SetSetting("server", "server_synthesis_address", QStringLiteral("127.0.0.1:6000"));
    bus_->SetSetting("server", "server_api_base_url", QStringLiteral("http://127.0.0.1:7000/"));
    EXPECT_EQ(env->DefaultGrpcHostPort(), QStringLiteral("127.0.0.1:6000"));
    // The trailing slash of the stored address is dropped.
    EXPECT_EQ(env->DefaultApiBaseUrl(), QStringLiteral("http://127.0.0.1:7000"));
    qputenv("QUORVEL_SYNTHESIS_URL", "127.0.0.1:50051");
    // The variable now wins over port 6000, which is still in the settings, and Reset below does
    // not change that.
    EXPECT_EQ(env->DefaultGrpcHostPort(), QStringLiteral("127.0.0.1:50051"));
    EXPECT_EQ(env->GrpcHost(), QStringLiteral("127.0.0.1"));
    env->Reset();
    EXPECT_EQ(env->DefaultGrpcHostPort(), QStringLiteral("127.0.0.1:50051"));
    qunsetenv("QUORVEL_SYNTHESIS_URL");
}

}  // namespace
}  // namespace quorvel

#include "model_provider_test.moc"
