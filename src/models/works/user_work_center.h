#pragma once

#include <QFuture>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

#include "models/database/user_work_info.h"
#include "models/service/work_open_type.h"

namespace quorvel {

class Work;

// The works the editor has open (in steady state only the current one) and the
// work list, mirrored into the work database through the provider bus. Opening,
// saving and backing up run as tasks on the global thread pool.
//
// The open-works map, the current work id and the work list are guarded by one
// mutex, held only for the map or list operation itself. Everything else is
// touched on the GUI thread: the backup timers, and the works themselves, which
// have no lock. So saves and backups take their copy of a work on the GUI thread
// and only write it on the pool, and every project file is replaced atomically.
class UserWorkCenter : public QObject {
    Q_OBJECT
public:
    using WorkOpenType = quorvel::WorkOpenType;
    using WorkInfoList = QList<std::shared_ptr<UserWorkInfo>>;

    static constexpr char kDefaultSingerId[] = "f532206c-47de-4103-9017-cbb91b3f9366";
    static constexpr int kNewWorkDuration = 115200;  // 60 bars of 4/4
    static constexpr int kNewWorkLoopEnd = 7680;     // 4 bars of 4/4
    static constexpr int kNewPatternLength = 21120;  // 11 bars of 4/4

    UserWorkCenter();
    ~UserWorkCenter() override;

    // --- Works and the current work ---
    // Safe from any thread; the work itself is for the GUI thread.
    std::shared_ptr<Work> CurrentWork() const;
    int current_work_id() const;
    QString GetWorkFilePath(int id) const;
    bool IsUnsavedWork(int id) const;
    std::shared_ptr<Work> OpenWorkById(int id) const;
    std::shared_ptr<Work> ParseWorkFile(const QString& path);
    void SetCurrentWork(int id, const std::shared_ptr<Work>& work);
    void SwitchCurrentWork(int id);
    // A temporary id for a work without a database row: the absolute value of a
    // random UUID's first field, never one in use.
    int NewTemporaryId() const;

    // --- The work list ---
    WorkInfoList WorkInfos() const;
    std::shared_ptr<UserWorkInfo> FindWorkInfo(int id) const;
    bool HasWorkInfoWithPath(const QString& path) const;
    void LoadUserWorkInfos(bool load_if_empty);
    void AddWorkInfo(int work_temp_id, const QString& path);
    // The entry's length (the song's: up to the end of its last pattern) and
    // singers from the work; its time moves only when the work was `saved`.
    void UpdateWorkInfo(const std::shared_ptr<Work>& work, const std::shared_ptr<UserWorkInfo>& info, bool saved);
    void UpdateWorkInfoPath(int id, const QString& new_path);
    void DeleteWorkInfos(const QList<int>& ids);
    void SortWorkInfos();

    // --- Opening ---
    void OpenWork(WorkOpenType type, int id, const QString& path);
    std::shared_ptr<Work> CreateDefaultWork();

    // --- Saving, auto-backup and restore ---
    void SaveWork2File(int work_id, const QString& path, bool is_save_as);
    QString GetAutoBackupPath(int id) const;
    bool HasAutoBackup(int id) const;
    // A backup worth restoring: it exists, and the work's listed project file (if
    // any) was not saved after it. Restoring an older backup would overwrite the
    // saved file with older content.
    bool HasNewerAutoBackup(int id) const;
    void RestoreAutoBackup(int id);
    int auto_backup_interval() const { return auto_backup_interval_; }
    // Seconds; applies to timers started afterwards.
    void set_auto_backup_interval(int seconds) { auto_backup_interval_ = seconds; }
    bool HasBackupTimer(int id) const { return backup_timers_.contains(id); }
    // Backups are for works someone has in the editor: the new work start-up
    // prepares while only the start page shows is nobody's and is not written.
    // Opening starts the current work's timer; closing stops every timer.
    void SetEditorOpen(bool open);

    // Blocks until every task this centre has started on the pool has ended.
    void WaitForTasks();

signals:
    void SnLoadUserWorkInfosSuccessByWorkCenter(QList<std::shared_ptr<quorvel::UserWorkInfo>> user_work_list);
    void SnAddNewWorkInfoByWorkCenter(int work_id, std::shared_ptr<quorvel::UserWorkInfo> new_work);
    void SnWorkModifyTimeChanged();
    void SnOpenWorkSuccessByWorkCenter(int work_id, std::shared_ptr<quorvel::Work> work_ptr, bool is_opened = false);
    void SnOpenWorkFailByWorkCenter(QString work_path, QString tips);
    void SnSaveWork2FileSuccessByWorkCenter(bool is_save_as);
    void SnSaveWork2FileFailByWorkCenter(QString file_path, QString tips, bool is_save_as);
    void SnRemoveWorkAutoBackupByWorkCenter(int work_id, bool is_remove);
    // The current work's id changed (-1: none is open). Emitted on the thread that
    // changed it, the pool's included, so a receiver must be thread-safe.
    void SnCurrentWorkIdChanged(int work_id);

public slots:
    void SlCloseWorkById(int id, bool is_remove = true);
    void SlLoadUserWorkInfosSuccess(QList<std::shared_ptr<quorvel::UserWorkInfo>> user_work_info_list);
    void SlStartWorkAutoBackup(int work_id, std::shared_ptr<quorvel::Work> work_ptr);
    void SlInsertWorkInfoFail(int work_temp_id, std::shared_ptr<quorvel::UserWorkInfo> work_info_ptr);
    void SlInsertWorkInfoSuccess(int new_id, int work_temp_id, std::shared_ptr<quorvel::UserWorkInfo> work_info_ptr);

private:
    void RunTask(std::function<void()> task);
    void OpenWorkTask(int type, int id, const QString& path);
    void OpenRecentWork(int id, const QString& path);
    void NewWork();
    void OpenTemplateWork(const QString& path);
    void OpenWorkFile(const QString& path);
    void FinishSave(const std::shared_ptr<Work>& work, const QString& path, bool is_save_as, bool add_to_list,
                    int temp_id, bool written);
    void BackUp(const std::shared_ptr<Work>& work, const std::shared_ptr<std::atomic<bool>>& busy);
    std::shared_ptr<UserWorkInfo> FindWorkInfoLocked(int id) const;
    std::shared_ptr<UserWorkInfo> FindWorkInfoWithPathLocked(const QString& path) const;

    WorkInfoList work_infos_;
    QMap<int, std::shared_ptr<Work>> open_works_;
    QMap<int, std::shared_ptr<QTimer>> backup_timers_;
    int auto_backup_interval_ = 16;
    bool editor_open_ = false;
    int current_work_id_ = -1;
    mutable QMutex mutex_;

    QMutex tasks_mutex_;
    QList<QFuture<void>> tasks_;
};

}  // namespace quorvel

Q_DECLARE_METATYPE(std::shared_ptr<quorvel::Work>)
