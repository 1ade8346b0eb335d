/*
 * Lets work centre tests run without a real database and treat asynchronous opens and saves as
 * calls that return their outcome. Requests leave the centre as signals on the shared
 * ModelProvider bus, where the fake database records them and answers inserts by signal. The
 * fixture's spies count the centre's outcome signals, and Open and Save compare those counts
 * before and after a request. Tests steer the fake through its flags and read back its recorded
 * lists.
 */
#pragma once

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "../services/services_test_support.h"
#include "models/works/user_work_center.h"
#include "works/bean/work.h"
#include "works/project/project_file_manager.h"

namespace quorvel::test {

// Answers the work centre's database requests on the bus the way the work
// database does: an insert gets the next row id written into the entry.
class FakeWorkDatabase : public QObject {
public:
    // The fake is the context object of these connections, so Qt drops them when it is destroyed
    // and requests on the shared bus no longer reach it.
    FakeWorkDatabase() {
        ModelProvider* bus = Singleton<ModelProvider>::Instance();
        connect(bus, &ModelProvider::SnReqInsertWorkInfoByDB, this,
                [this, bus](int temp_id, std::shared_ptr<UserWorkInfo> info) {
                    inserted.append(info);
                    // Checked before hold_inserts, so with both flags set an insert fails at once.
                    // The entry is recorded in inserted in either case.
                    if (fail_inserts) {
                        emit bus->SnRepInsertWorkInfoFailByDb(temp_id, info);
                        return;
                    }
                    if (hold_inserts) {
                        held.append({temp_id, info});
                        return;
                    }
                    Answer(temp_id, info);
                });
        connect(bus, &ModelProvider::SnReqUpdateUserWorkInfoByDB, this,
                [this](std::shared_ptr<UserWorkInfo> info) { updated.append(info); });
        connect(bus, &ModelProvider::SnReqDeleteUserWorkInfoListByDB, this,
                [this](QList<int> ids) { deleted.append(ids); });
        // Counted but not answered: a test that wants a list emits the reply itself.
        connect(bus, &ModelProvider::SnReqGetUserWorkInfoListByDB, this, [this] { ++list_requests; });
    }

    void Answer(int temp_id, const std::shared_ptr<UserWorkInfo>& info) {
        // The id goes into the shared entry before the signal, so each holder of the entry already
        // sees it when the slots run.
        info->id = next_id++;
        emit Singleton<ModelProvider>::Instance()->SnRepInsertWorkInfoSuccessByDb(info->id, temp_id, info);
    }
    void ReleaseHeld() {
        // std::exchange empties held first, so an insert held while these are answered joins a new
        // list instead of changing the one being walked.
        for (const auto& [temp_id, info] : std::exchange(held, {})) {
            Answer(temp_id, info);
        }
    }

    // The first answered insert gets row id 100, the next 101; a failed or still held one uses up
    // no id.
    int next_id = 100;
    bool fail_inserts = false;
    bool hold_inserts = false;
    int list_requests = 0;
    QList<std::pair<int, std::shared_ptr<UserWorkInfo>>> held;
    QList<std::shared_ptr<UserWorkInfo>> inserted;
    QList<std::shared_ptr<UserWorkInfo>> updated;
    QList<QList<int>> deleted;
};

class WorkCenterTest : public ::testing::Test {
protected:
    using Info = std::shared_ptr<UserWorkInfo>;

    // The works these tests open are in the editor, unless a test closes it.
    WorkCenterTest() { center_.SetEditorOpen(true); }
    // Runs before the members are destroyed, so background tasks end while the centre, the fake
    // database and the settings still exist.
    ~WorkCenterTest() override { center_.WaitForTasks(); }

    // Opens and waits for the outcome; the work on success, else null.
    std::shared_ptr<Work> Open(UserWorkCenter::WorkOpenType type, int id = -1, const QString& path = QString()) {
        // Counted before the request, so an outcome emitted inside OpenWork itself also counts as
        // new.
        const int before_success = opened_.count();
        const int before_fail = open_failed_.count();
        center_.OpenWork(type, id, path);
        EXPECT_TRUE(WaitUntil([&] {
            QCoreApplication::processEvents();
            return opened_.count() > before_success || open_failed_.count() > before_fail;
        }));
        center_.WaitForTasks();
        QCoreApplication::processEvents();
        return opened_.count() > before_success ? opened_.last().at(1).value<std::shared_ptr<Work>>() : nullptr;
    }

    // Saves and waits for the outcome; true on success.
    bool Save(int id, const QString& path, bool is_save_as) {
        const int before_success = saved_.count();
        const int before_fail = save_failed_.count();
        center_.SaveWork2File(id, path, is_save_as);
        EXPECT_TRUE(WaitUntil([&] { return saved_.count() > before_success || save_failed_.count() > before_fail; }));
        QCoreApplication::processEvents();
        return saved_.count() > before_success;
    }

    QString LastOpenFailText() const { return open_failed_.isEmpty() ? QString() : open_failed_.last().at(1).toString(); }

    // A project file holding a default work marked with `marker`.
    QString WriteProject(const QString& name, const QString& marker) {
        // Saved directly through ProjectFileManager, so the file exists without an entry in the
        // works list.
        const QString path = settings_.root().Path() + QLatin1Char('/') + name;
        std::shared_ptr<Work> work = center_.CreateDefaultWork();
        work->AddMark(0, marker);
        EXPECT_TRUE(ProjectFileManager::Save(work, path));
        return path;
    }
    static QString MarkerOf(const std::shared_ptr<Work>& work) {
        return work != nullptr && work->mark_count() > 0 ? work->GetMark(0)->text() : QString();
    }
    // Reads the file again, so it shows what was saved and not what is in memory.
    static QString MarkerOfFile(const QString& path) {
        WorksParseError error;
        return MarkerOf(ProjectFileManager::Load(path, &error));
    }

    // Lists a project through an open by path; the row id it got.
    int ListProject(const QString& path) {
        EXPECT_NE(Open(UserWorkCenter::WorkOpenType::File, -1, path), nullptr);
        return center_.current_work_id();
    }

    // The order matters: the centre is built after the settings and the database and destroyed
    // before them, and the spies need its address.
    SettingsScope settings_;
    FakeWorkDatabase database_;
    UserWorkCenter center_;
    QSignalSpy opened_{&center_, qOverload<int, std::shared_ptr<Work>, bool>(&UserWorkCenter::SnOpenWorkSuccessByWorkCenter)};
    QSignalSpy open_failed_{&center_, &UserWorkCenter::SnOpenWorkFailByWorkCenter};
    QSignalSpy saved_{&center_, &UserWorkCenter::SnSaveWork2FileSuccessByWorkCenter};
    QSignalSpy save_failed_{&center_, &UserWorkCenter::SnSaveWork2FileFailByWorkCenter};
    QSignalSpy removed_{&center_, &UserWorkCenter::SnRemoveWorkAutoBackupByWorkCenter};
};

}  // namespace quorvel::test
