/*
 * Exercises the database provider from outside, through the signals of the shared ModelProvider
 * bus: a test starts the provider, emits requests and reads the answers with signal spies. The
 * provider works on its own thread, so results are waited for and not read right after an emit. An
 * old configuration has to be on disk before the first start if it is to be imported, because the
 * import goes with the creation of the table. As the bus outlives each test, the provider is
 * released and waited for at the end.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>

#include "../support/core_test_support.h"
#include "models/database/database_provider.h"
#include "models/provider/model_provider.h"
#include "quorvel_config.pb.h"
#include "util/singleton.h"

namespace quorvel {
namespace {

using WorkList = QList<std::shared_ptr<UserWorkInfo>>;

// Only the path, time and singers vary between works; the id is left as constructed, so that the
// tests can see the provider fill it in.
std::shared_ptr<UserWorkInfo> Work(const QString& path, const QDateTime& time, QStringList singers = {}) {
    auto info = std::make_shared<UserWorkInfo>();
    info->path = path;
    info->duration = 42;
    info->modify_time = time;
    info->singers = std::move(singers);
    return info;
}

class DatabaseProviderTest : public ::testing::Test {
protected:
    // The bus is a singleton, so a provider left behind would still answer the next test's
    // requests. Objects waiting on deleteLater() in this thread are deleted by the explicit call,
    // and the QPointer turns null once the provider is destroyed. The result of the wait is
    // ignored: a timeout does not fail the test.
    void TearDown() override {
        emit bus_->SnRelease();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::WaitUntil([&] { return provider_.isNull(); });
    }

    // Writes the old recent list as a serialized protobuf message. It has to run before Start()
    // for its entries to be imported. The ASSERT inside leaves only this helper, so the calling
    // test goes on after a failed open.
    void WriteOldConfig(const QStringList& paths) {
        proto::AppConfig config;
        int minute = 0;
        for (const QString& path : paths) {
            proto::RecentProject* project = config.add_recent_project_list();
            project->set_file_path(path.toStdString());
            project->set_duration("17");
            // Each entry is one minute newer than the one before: the third path gets minute 2,
            // padded to 09:02:00. Listing order and newest-first order are therefore opposite,
            // which lets a test tell them apart.
            project->set_last_modify_time(QStringLiteral("2024-03-01T09:%1:00").arg(minute++, 2, 10, QLatin1Char('0')).toStdString());
        }
        QDir().mkpath(root_.DataRoot() + QStringLiteral("/Config"));
        QFile file(root_.DataRoot() + QStringLiteral("/Config/brisel_quorvel3.config"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(config.SerializeAsString()));
    }

    void Start() {
        bus_->CreateLocalProvider();
        bus_->CreateProvider(kDatabaseProvider, true);
        provider_ = bus_->Provider(kDatabaseProvider);
        // Requests sent before its thread has connected them are lost: ask until a
        // load is answered.
        QSignalSpy answered(bus_, &ModelProvider::SnRepGetUserWorksSuccessByDB);
        // The predicate itself sends the request and may run several times before the first
        // answer, so more than one answer can be on its way when the wait ends.
        ASSERT_TRUE(test::WaitUntil([&] {
            if (answered.isEmpty()) {
                emit bus_->SnReqGetUserWorkInfoListByDB();
            }
            return !answered.isEmpty();
        }));
        // Later answers of the polling above are drained here.
        test::WaitUntil([] { return false; }, 50);
    }

    // The spy is created before the request so that the answer cannot be missed. On a timeout the
    // expectation records the failure and an empty list is returned, which keeps first() from
    // being called on an empty spy.
    WorkList Load() {
        QSignalSpy spy(bus_, &ModelProvider::SnRepGetUserWorksSuccessByDB);
        emit bus_->SnReqGetUserWorkInfoListByDB();
        EXPECT_TRUE(test::WaitUntil([&] { return spy.count() == 1; }));
        return spy.isEmpty() ? WorkList() : spy.first().first().value<WorkList>();
    }

    QString DbPath() const { return root_.DataRoot() + QStringLiteral("/db/quorvel_local.db"); }

    test::ScopedDataRoot root_;
    ModelProvider* bus_ = Singleton<ModelProvider>::Instance();
    QPointer<ModelProviderInterface> provider_;
};

TEST_F(DatabaseProviderTest, FreshRootCreatesTheTableAndMigratesInOrder) {
    WriteOldConfig({"/w/one.qvp3", "/w/two's.qvp3", "/w/three.qvp3"});
    {
        QDir().mkpath(root_.DataRoot() + QStringLiteral("/Config"));
        // The settings object writes its pending changes when the block ends, so the singers are
        // on disk before Start() triggers the migration. The group is named after the project's
        // path, which ties the singers to that entry of the old list.
        QSettings project(root_.DataRoot() + QStringLiteral("/Config/project_setting.ini"), QSettings::IniFormat);
        project.beginGroup(QStringLiteral("/w/one.qvp3"));
        project.setValue(QStringLiteral("proj_setting_singer_list"), QStringList{"s1", "s2"});
        project.endGroup();
    }
    Start();
    QProcess schema;
    // Reads the schema with the sqlite3 command line tool, which must be installed. The table's
    // text is compared literally, so a change of spacing in the statement counts too.
    schema.start(QStringLiteral("sqlite3"), {DbPath(), QStringLiteral(".schema qv_work_info_tb")});
    ASSERT_TRUE(schema.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(schema.readAllStandardOutput()).trimmed(), DatabaseProvider::CreateTableStatement());

    const WorkList works = Load();
    ASSERT_EQ(works.size(), 3);
    // Newest first; ids follow the old list's order.
    EXPECT_EQ(works[2]->path, QStringLiteral("/w/one.qvp3"));
    EXPECT_EQ(works[2]->id, 1);
    EXPECT_EQ(works[2]->singers, (QStringList{"s1", "s2"}));
    EXPECT_EQ(works[2]->duration, 17);
    EXPECT_EQ(works[1]->path, QStringLiteral("/w/two's.qvp3"));
    EXPECT_EQ(works[1]->id, 2);
    EXPECT_TRUE(works[1]->singers.isEmpty());
    EXPECT_EQ(works[0]->id, 3);
    EXPECT_EQ(works[0]->modify_time, QDateTime::fromString(QStringLiteral("2024-03-01T09:02:00"), Qt::ISODate));
}

// The entries get 09:00, 09:01 and 09:02. The second is refused for its repeated path, yet the
// import goes on to the third, which is the newest and comes first.
TEST_F(DatabaseProviderTest, DuplicateInTheOldListSkipsOnlyThatEntry) {
    WriteOldConfig({"/w/a.qvp3", "/w/a.qvp3", "/w/b.qvp3"});
    Start();
    const WorkList works = Load();
    ASSERT_EQ(works.size(), 2);
    EXPECT_EQ(works[0]->path, QStringLiteral("/w/b.qvp3"));
    EXPECT_EQ(works[1]->path, QStringLiteral("/w/a.qvp3"));
}

TEST_F(DatabaseProviderTest, RequestsStoreUpdateAndDeleteRows) {
    Start();
    const QDateTime t0(QDate(2024, 3, 1), QTime(9, 0));
    QSignalSpy inserted(bus_, &ModelProvider::SnRepInsertWorkInfoSuccessByDb);
    QSignalSpy refused(bus_, &ModelProvider::SnRepInsertWorkInfoFailByDb);
    // The apostrophe checks quoting in the SQL, and the empty name in the middle checks that the
    // stored list keeps its empty elements.
    auto first = Work(QStringLiteral("/w/it's.qvp3"), t0, {"a", "", "b"});
    // The 7 is the caller's own number: it comes back as the second argument of the answer, after
    // the new row's id.
    emit bus_->SnReqInsertWorkInfoByDB(7, first);
    ASSERT_TRUE(test::WaitUntil([&] { return inserted.count() == 1; }));
    EXPECT_EQ(inserted.first().at(0).toInt(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 7);
    EXPECT_EQ(first->id, 1);

    auto duplicate = Work(QStringLiteral("/w/it's.qvp3"), t0);
    emit bus_->SnReqInsertWorkInfoByDB(8, duplicate);
    ASSERT_TRUE(test::WaitUntil([&] { return refused.count() == 1; }));
    EXPECT_EQ(duplicate->id, -1);

    // The refused duplicate used up no id, so the batch gets 2, 3 and 4.
    WorkList batch{Work(QStringLiteral("/w/x.qvp3"), t0.addSecs(60)), Work(QStringLiteral("/w/y.qvp3"), t0.addSecs(120)),
                   Work(QStringLiteral("/w/z.qvp3"), t0.addSecs(180))};
    // The requests are sent without waiting in between. They are handled in the order sent, so the
    // load's answer reflects them all, and by then the batch's ids have been filled in.
    emit bus_->SnReqInsertWorkInfoListByDB(batch);
    emit bus_->SnReqUpdateUserWorkInfoPathByDB(1, QStringLiteral("/w/moved 'quoted'.qvp3"));
    emit bus_->SnReqUpdateUserWorkInfoSingersByDB(2, {});                // no change
    emit bus_->SnReqUpdateUserWorkInfoModifyTimeByDB(2, QDateTime());    // no change
    // Row 1 moves from 09:00 to 09:10, past z at 09:03, and so becomes the first in the answer.
    emit bus_->SnReqUpdateUserWorkInfoModifyTimeByDB(1, t0.addSecs(600));
    emit bus_->SnReqDeleteUserWorkInfoListByDB({});
    // Id 3 is y, which leaves the moved work, z and x.
    emit bus_->SnReqDeleteUserWorkInfoListByDB({3});
    const WorkList works = Load();
    EXPECT_EQ(batch[0]->id, 2);
    EXPECT_EQ(batch[1]->id, 3);
    EXPECT_EQ(batch[2]->id, 4);
    ASSERT_EQ(works.size(), 3);
    EXPECT_EQ(works[0]->path, QStringLiteral("/w/moved 'quoted'.qvp3"));
    EXPECT_EQ(works[0]->singers, (QStringList{"a", "", "b"}));
    EXPECT_EQ(works[1]->path, QStringLiteral("/w/z.qvp3"));
    EXPECT_EQ(works[2]->path, QStringLiteral("/w/x.qvp3"));
    EXPECT_TRUE(works[2]->singers.isEmpty());
}

// The first start creates an empty table. The old list is written only after that provider is
// gone, so the second start finds the table in place and must leave the list alone.
TEST_F(DatabaseProviderTest, ExistingTableIsNotMigratedAgain) {
    Start();
    emit bus_->SnRelease();
    ASSERT_TRUE(test::WaitUntil([&] { return provider_.isNull(); }));
    WriteOldConfig({"/w/late.qvp3"});
    Start();
    EXPECT_TRUE(Load().isEmpty());
}

}  // namespace
}  // namespace quorvel
