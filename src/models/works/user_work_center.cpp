/*
 * Keeps the open works, the current work's id and the work list, and runs opening, saving, backup
 * and restore around them. OpenWork hands the loading to a pool task, which ends in
 * SetCurrentWork, a list request or a failure signal. Saving writes a clone on the pool and
 * finishes in FinishSave on this object's thread. List records go to the database through bus
 * signals, and the reply to an insert gives a work its lasting id. mutex_ guards the works, the
 * current id and the list, and is released before a signal is emitted, so receivers may call back
 * in.
 */
#include "models/works/user_work_center.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "models/log/log_line.h"
#include "models/provider/model_provider.h"
#include "models/service/piano_module_service.h"
#include "util/color_palette.h"
#include "util/data_paths.h"
#include "util/file_util.h"
#include "util/singleton.h"
#include "works/bean/model_clone.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/project/load_limits.h"
#include "works/project/project_file_manager.h"
#include "works/project/works_parse_error.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

// The older project format: the same suffix test as the file loader, so such a
// file is always imported as a new work and never overwritten in the new format.
bool IsOlderProjectPath(const QString& path) {
    return path.endsWith(QLatin1String(".qvp"), Qt::CaseInsensitive);
}

// A score the loader imports (the same suffix test as the loader): a work opened
// from it is a new work, and its file is the person's score, never a project.
bool IsScorePath(const QString& path) {
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

QString RetryText(const QString& path) {
    return QStringLiteral("打开工程失败，请重试：") + path;
}

QString RestoreFailText(const QString& backup_path) {
    return QStringLiteral("恢复工程失败：") + backup_path;
}


}  // namespace

UserWorkCenter::UserWorkCenter() {
    // Lets the shared pointer travel in queued signals: works are opened on pool threads and
    // announced to objects living on another one.
    qRegisterMetaType<std::shared_ptr<Work>>();
    ModelProvider* bus = Bus();
    connect(bus, &ModelProvider::SnRepGetUserWorksSuccessByDB, this, &UserWorkCenter::SlLoadUserWorkInfosSuccess);
    connect(bus, &ModelProvider::SnRepInsertWorkInfoFailByDb, this, &UserWorkCenter::SlInsertWorkInfoFail);
    connect(bus, &ModelProvider::SnRepInsertWorkInfoSuccessByDb, this, &UserWorkCenter::SlInsertWorkInfoSuccess);
    // Pool tasks emit these two signals as well. The automatic connection then queues the slots to
    // this object's thread, where the backup timers have to be made, started and stopped.
    connect(this, &UserWorkCenter::SnOpenWorkSuccessByWorkCenter, this, &UserWorkCenter::SlStartWorkAutoBackup);
    connect(this, &UserWorkCenter::SnRemoveWorkAutoBackupByWorkCenter, this, &UserWorkCenter::SlCloseWorkById);
}

UserWorkCenter::~UserWorkCenter() {
    // Pool tasks call back into this object; none may outlive it.
    WaitForTasks();
    QList<int> ids;
    {
        QMutexLocker locker(&mutex_);
        ids = open_works_.keys();
    }
    for (int id : ids) {
        // With false only the backup timer goes: the work stays in the map, and no signal leaves
        // an object that is being destroyed.
        SlCloseWorkById(id, false);
    }
}

void UserWorkCenter::RunTask(std::function<void()> task) {
    QMutexLocker locker(&tasks_mutex_);
    // Finished futures are dropped at each call, so the list does not grow with every task ever
    // run, while WaitForTasks still finds those that are running.
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](const QFuture<void>& f) { return f.isFinished(); }),
                 tasks_.end());
    tasks_.append(QtConcurrent::run(QThreadPool::globalInstance(), std::move(task)));
}

void UserWorkCenter::WaitForTasks() {
    for (;;) {
        QList<QFuture<void>> pending;
        {
            QMutexLocker locker(&tasks_mutex_);
            // The list is swapped out so that no lock is held while waiting; a task calling
            // RunTask meanwhile would otherwise block and the wait would not end. The outer loop
            // repeats until a round finds no newly added tasks.
            pending.swap(tasks_);
        }
        if (pending.isEmpty()) {
            return;
        }
        for (QFuture<void>& future : pending) {
            future.waitForFinished();
        }
    }
}

// --- Works and the current work -------------------------------------------------

std::shared_ptr<Work> UserWorkCenter::CurrentWork() const {
    QMutexLocker locker(&mutex_);
    // An id that is not open, such as the -1 that stands for no current work, yields a null
    // pointer, so callers have to check.
    return open_works_.value(current_work_id_);
}

int UserWorkCenter::current_work_id() const {
    QMutexLocker locker(&mutex_);
    return current_work_id_;
}

std::shared_ptr<Work> UserWorkCenter::OpenWorkById(int id) const {
    QMutexLocker locker(&mutex_);
    return open_works_.value(id);
}

QString UserWorkCenter::GetWorkFilePath(int id) const {
    const std::shared_ptr<Work> work = OpenWorkById(id);
    return work == nullptr ? QString() : work->project_file_path();
}

bool UserWorkCenter::IsUnsavedWork(int id) const {
    const std::shared_ptr<Work> work = OpenWorkById(id);
    // False has two meanings here: the work has a project file, or no work is open under this id.
    return work != nullptr && work->project_file_path().isEmpty();
}

std::shared_ptr<Work> UserWorkCenter::ParseWorkFile(const QString& path) {
    WorksParseError error(WorksParseError::kNoError);
    std::shared_ptr<Work> work = ProjectFileManager::Load(path, &error);
    // An error code and a missing work both end as null. The reason goes to the log only, and the
    // callers report the failure in their own words.
    if (error.error_code != WorksParseError::kNoError || work == nullptr) {
        QV_WARNING(LOG_CAT_WORK) << "打开工程失败：" << error.ErrorText();
        return nullptr;
    }
    return work;
}

void UserWorkCenter::SwitchCurrentWork(int id) {
    int previous = -1;
    {
        QMutexLocker locker(&mutex_);
        // Without this return, switching to the work already shown would make it its own
        // predecessor, and the removal signal below would close it.
        if (id == current_work_id_) {
            return;
        }
        previous = current_work_id_;
        current_work_id_ = id;
    }
    emit SnCurrentWorkIdChanged(id);
    if (previous != -1) {
        // Sent after the new id is in place. Going from 5 to 9 announces 9 first and then closes
        // 5, so SlCloseWorkById finds that 5 is no longer current and leaves the current id alone.
        emit SnRemoveWorkAutoBackupByWorkCenter(previous, true);
    }
}

void UserWorkCenter::SetCurrentWork(int id, const std::shared_ptr<Work>& work) {
    work->set_work_id(id);
    {
        QMutexLocker locker(&mutex_);
        // Inserted before the switch, so a receiver of SnCurrentWorkIdChanged can already get the
        // work from CurrentWork.
        open_works_.insert(id, work);
    }
    SwitchCurrentWork(id);
    // The last argument is false for a work put in place just now; OpenRecentWork sends true for
    // one that was open before.
    emit SnOpenWorkSuccessByWorkCenter(id, work, false);
}

// Takes 32 random bits of a UUID as an id and draws again while an open work or a list record has
// it. A field of -7 gives 7, so the result is not negative and cannot be mistaken for the -1 that
// means no work. The id is not reserved: it counts as taken once SetCurrentWork has inserted the
// work.
int UserWorkCenter::NewTemporaryId() const {
    for (;;) {
        const auto field = static_cast<int>(QUuid::createUuid().data1);
        // The absolute value of the smallest int does not exist.
        if (field == INT_MIN) {
            continue;
        }
        const int id = std::abs(field);
        QMutexLocker locker(&mutex_);
        if (!open_works_.contains(id) && FindWorkInfoLocked(id) == nullptr) {
            return id;
        }
    }
}

void UserWorkCenter::SlCloseWorkById(int id, bool is_remove) {
    const auto timer = backup_timers_.find(id);
    if (timer != backup_timers_.end()) {
        if (*timer != nullptr && (*timer)->isActive()) {
            (*timer)->stop();
        }
        // The timer's handler holds a reference to the work; dropping the timer releases it, so a
        // closed work can be freed.
        backup_timers_.erase(timer);
    }
    if (is_remove) {
        bool was_current = false;
        {
            QMutexLocker locker(&mutex_);
            open_works_.remove(id);
            // After a switch the current id is already that of the next work and stays. Only
            // closing the work still shown leaves no current work.
            was_current = current_work_id_ == id;
            if (was_current) {
                current_work_id_ = -1;
            }
        }
        if (was_current) {
            emit SnCurrentWorkIdChanged(-1);
        }
    }
}

// --- The work list --------------------------------------------------------------

std::shared_ptr<UserWorkInfo> UserWorkCenter::FindWorkInfoLocked(int id) const {
    // Reads the list without locking: the caller holds mutex_. FindWorkInfo is the form that takes
    // the lock itself.
    for (const std::shared_ptr<UserWorkInfo>& info : work_infos_) {
        if (info->id == id) {
            return info;
        }
    }
    return nullptr;
}

std::shared_ptr<UserWorkInfo> UserWorkCenter::FindWorkInfoWithPathLocked(const QString& path) const {
    for (const std::shared_ptr<UserWorkInfo>& info : work_infos_) {
        // Paths are compared as plain text, so two spellings of one file, such as a link and its
        // target, count as different works.
        if (info->path == path) {
            return info;
        }
    }
    return nullptr;
}

UserWorkCenter::WorkInfoList UserWorkCenter::WorkInfos() const {
    QMutexLocker locker(&mutex_);
    return work_infos_;
}

std::shared_ptr<UserWorkInfo> UserWorkCenter::FindWorkInfo(int id) const {
    QMutexLocker locker(&mutex_);
    return FindWorkInfoLocked(id);
}

bool UserWorkCenter::HasWorkInfoWithPath(const QString& path) const {
    QMutexLocker locker(&mutex_);
    return FindWorkInfoWithPathLocked(path) != nullptr;
}

void UserWorkCenter::LoadUserWorkInfos(bool load_if_empty) {
    WorkInfoList cached;
    {
        QMutexLocker locker(&mutex_);
        cached = work_infos_;
    }
    // The database's answer comes back to SlLoadUserWorkInfosSuccess, which emits the same signal
    // as the cached list below, so a view needs only one handler. Without the flag an empty list
    // is announced as it is.
    if (load_if_empty && cached.isEmpty()) {
        emit Bus()->SnReqGetUserWorkInfoListByDB();
        return;
    }
    emit SnLoadUserWorkInfosSuccessByWorkCenter(cached);
}

void UserWorkCenter::AddWorkInfo(int work_temp_id, const QString& path) {
    auto info = std::make_shared<UserWorkInfo>();
    info->path = path;
    // A file opened by path was last changed when it was written, not now.
    const QFileInfo file(path);
    info->modify_time = file.exists() ? file.lastModified() : QDateTime::currentDateTime();
    {
        QMutexLocker locker(&mutex_);
        work_infos_.append(info);
    }
    // The temporary id comes back with the reply and tells it what to do: -1 means the file has
    // yet to be loaded, another value names the open work that was just saved.
    emit Bus()->SnReqInsertWorkInfoByDB(work_temp_id, info);
}

void UserWorkCenter::UpdateWorkInfo(const std::shared_ptr<Work>& work, const std::shared_ptr<UserWorkInfo>& info,
                                    bool saved) {
    if (work == nullptr || info == nullptr) {
        return;
    }
    // The song's own length, as an export of the whole song takes it; the canvas
    // (duration()) runs far past it.
    const int duration = static_cast<int>(work->PlayTimeRange().second);
    QStringList singers;
    SingerRegistry* registry = Singleton<SingerRegistry>::Instance();
    for (const std::shared_ptr<Track>& track : work->GetSingTracks()) {
        const std::shared_ptr<AISinger> singer =
            registry->FindSinger(std::static_pointer_cast<SingTrack>(track)->ai_singer_id());
        // Two tracks with the same singer give one name, and a track whose singer is not in the
        // registry adds none.
        if (singer != nullptr && !singers.contains(singer->name())) {
            singers.append(singer->name());
        }
    }
    {
        QMutexLocker locker(&mutex_);
        info->duration = duration;
        info->singers = singers;
        // Opening a work passes false: length and singers are refreshed, but the time of change,
        // and with it the place in the list, stays.
        if (saved) {
            info->modify_time = QDateTime::currentDateTime();
        }
    }
    emit Bus()->SnReqUpdateUserWorkInfoByDB(info);
    if (saved) {
        SortWorkInfos();
        emit SnWorkModifyTimeChanged();
    }
}

void UserWorkCenter::UpdateWorkInfoPath(int id, const QString& new_path) {
    {
        QMutexLocker locker(&mutex_);
        const std::shared_ptr<UserWorkInfo> info = FindWorkInfoLocked(id);
        if (info == nullptr) {
            return;
        }
        info->path = new_path;
    }
    emit Bus()->SnReqUpdateUserWorkInfoPathByDB(id, new_path);
}

void UserWorkCenter::DeleteWorkInfos(const QList<int>& ids) {
    {
        QMutexLocker locker(&mutex_);
        // Only the records go. The project files and a work open under one of the ids are not
        // touched here.
        work_infos_.removeIf([&ids](const std::shared_ptr<UserWorkInfo>& info) { return ids.contains(info->id); });
    }
    emit Bus()->SnReqDeleteUserWorkInfoListByDB(ids);
}

void UserWorkCenter::SortWorkInfos() {
    QMutexLocker locker(&mutex_);
    // Newest first; the stable sort leaves records of equal time in their former order.
    std::stable_sort(work_infos_.begin(), work_infos_.end(),
                     [](const std::shared_ptr<UserWorkInfo>& a, const std::shared_ptr<UserWorkInfo>& b) {
                         return a->modify_time > b->modify_time;
                     });
}

void UserWorkCenter::SlLoadUserWorkInfosSuccess(QList<std::shared_ptr<UserWorkInfo>> user_work_info_list) {
    {
        QMutexLocker locker(&mutex_);
        work_infos_ = user_work_info_list;
    }
    emit SnLoadUserWorkInfosSuccessByWorkCenter(user_work_info_list);
}

void UserWorkCenter::SlInsertWorkInfoSuccess(int new_id, int work_temp_id,
                                             std::shared_ptr<UserWorkInfo> work_info_ptr) {
    if (work_info_ptr == nullptr) {
        return;
    }
    // Two kinds of insert end here. With -1, or an id equal to the new one, a file was listed by
    // path and is loaded now. Otherwise an open work was saved for the first time and only changes
    // its key: saved under 812 and recorded as 14, its map entry, the current id and its backup
    // timer move from 812 to 14.
    const bool opened_by_path = work_temp_id == -1 || work_temp_id == new_id;
    std::shared_ptr<Work> work = opened_by_path ? ParseWorkFile(work_info_ptr->path) : OpenWorkById(work_temp_id);
    if (work == nullptr) {
        emit SnOpenWorkFailByWorkCenter(work_info_ptr->path, RetryText(work_info_ptr->path));
        return;
    }
    work->set_work_id(new_id);
    if (opened_by_path) {
        UpdateWorkInfo(work, work_info_ptr, false);
        SetCurrentWork(new_id, work);
        emit SnAddNewWorkInfoByWorkCenter(new_id, work_info_ptr);
        return;
    }
    bool rekeyed_current = false;
    {
        QMutexLocker locker(&mutex_);
        open_works_.remove(work_temp_id);
        open_works_.insert(new_id, work);
        // Key and current id change under one lock, so CurrentWork cannot meet an id without a
        // work in between. SwitchCurrentWork would not do here: it would also send the removal
        // signal for the old id.
        rekeyed_current = current_work_id_ == work_temp_id;
        if (rekeyed_current) {
            current_work_id_ = new_id;
        }
    }
    if (rekeyed_current) {
        emit SnCurrentWorkIdChanged(new_id);
    }
    const auto timer = backup_timers_.find(work_temp_id);
    if (timer != backup_timers_.end()) {
        // Copied before the erase, which would otherwise destroy the timer with its last
        // reference. It keeps running, so the next backup is not put off by the new id.
        const std::shared_ptr<QTimer> running = *timer;
        backup_timers_.erase(timer);
        backup_timers_.insert(new_id, running);
    }
    UpdateWorkInfo(work, work_info_ptr, true);
}

void UserWorkCenter::SlInsertWorkInfoFail(int work_temp_id, std::shared_ptr<UserWorkInfo> work_info_ptr) {
    Q_UNUSED(work_temp_id);
    Q_UNUSED(work_info_ptr);
    emit SnOpenWorkFailByWorkCenter(QString(), QStringLiteral("保存工程失败"));
}

// --- Opening --------------------------------------------------------------------

void UserWorkCenter::OpenWork(WorkOpenType type, int id, const QString& path) {
    // Empties the piano roll before loading starts, so it does not go on showing a pattern of the
    // work about to be replaced.
    emit Singleton<PianoModuleService>::Instance()->SwitchPattern(nullptr, nullptr);
    const int open_type = static_cast<int>(type);
    // Id and path are captured by value, since the task runs on after this call has returned.
    RunTask([this, open_type, id, path] { OpenWorkTask(open_type, id, path); });
}

void UserWorkCenter::OpenWorkTask(int type, int id, const QString& path) {
    QV_DEBUG(LOG_CAT_WORK) << type << "，" << id << "，" << path;
    switch (type) {
        case WorkOpenType::Recent:
            OpenRecentWork(id, path);
            break;
        case WorkOpenType::Template:
            OpenTemplateWork(path);
            break;
        case WorkOpenType::File:
            OpenWorkFile(path);
            break;
        case WorkOpenType::Restore:
            RestoreAutoBackup(id);
            break;
        // New has no case of its own: it and any unlisted value start a new work.
        default:
            NewWork();
            break;
    }
}

void UserWorkCenter::OpenRecentWork(int id, const QString& path) {
    // A work still open is shown as it stands, unsaved edits included; reading its file again
    // would lose them.
    if (const std::shared_ptr<Work> open = OpenWorkById(id)) {
        SwitchCurrentWork(id);
        emit SnOpenWorkSuccessByWorkCenter(id, open, true);
        return;
    }
    const std::shared_ptr<UserWorkInfo> info = FindWorkInfo(id);
    if (info == nullptr) {
        emit SnOpenWorkFailByWorkCenter(path, RetryText(path));
        return;
    }
    // The record is shared with the list and its path can be changed by UpdateWorkInfoPath, so the
    // string is copied under the lock.
    const QString listed_path = [&] {
        QMutexLocker locker(&mutex_);
        return info->path;
    }();
    const std::shared_ptr<Work> work = ParseWorkFile(listed_path);
    if (work == nullptr) {
        emit SnOpenWorkFailByWorkCenter(listed_path, RetryText(listed_path));
        return;
    }
    // Read before the work is announced: from then on the GUI thread may edit it.
    UpdateWorkInfo(work, info, false);
    SetCurrentWork(id, work);
}

void UserWorkCenter::NewWork() {
    const int id = NewTemporaryId();
    SetCurrentWork(id, CreateDefaultWork());
}

std::shared_ptr<Work> UserWorkCenter::CreateDefaultWork() {
    ModelProvider* bus = Bus();
    auto work = std::make_shared<Work>();
    // A hand-edited or damaged setting must not start a work the loader would refuse.
    double bpm = bus->GetDoubleSetting("preferences", "preferences_bpm", 120.0);
    // The finite test has to come first: comparisons with NaN are false, so clamp would hand a NaN
    // through.
    bpm = std::isfinite(bpm) ? std::clamp(bpm, double{LoadLimits::kMinBpm}, double{LoadLimits::kMaxBpm}) : 120.0;
    work->AddTempo(0, static_cast<float>(bpm));
    work->AddTone(0, bus->GetStringSetting("preferences", "preferences_tone", QStringLiteral("-")));
    int numerator = bus->GetIntSetting("preferences", "preferences_beat_x", 4);
    int denominator = bus->GetIntSetting("preferences", "preferences_beat_y", 4);
    // Both numbers fall back together: 3 with an unusable denominator becomes 4/4, not 3/4.
    if (!LoadLimits::IsTimeSignature(0, numerator, denominator)) {
        numerator = 4;
        denominator = 4;
    }
    work->AddBeat(0, numerator, denominator);
    work->set_duration(kNewWorkDuration);
    work->master().set_volume(1.0f);
    work->set_loop_start(0);
    work->set_loop_end(kNewWorkLoopEnd);

    const QString singer_id = QLatin1String(kDefaultSingerId);
    auto track = std::make_shared<SingTrack>(Singleton<ColorPalette>::Instance()->NextColor(-1), singer_id);
    // Before the singer list has come the singer is unknown: the track is named
    // as a track added for an unknown singer is, never left without a name.
    const std::shared_ptr<AISinger> singer = Singleton<SingerRegistry>::Instance()->FindSinger(singer_id);
    track->set_name(singer != nullptr ? singer->name() : QStringLiteral("未命名"));
    track->AddPattern(std::make_shared<SingPattern>(0, kNewPatternLength));
    work->AddTrack(track);
    return work;
}

void UserWorkCenter::OpenTemplateWork(const QString& path) {
    const int id = NewTemporaryId();
    const std::shared_ptr<Work> work = ParseWorkFile(path);
    if (work == nullptr) {
        emit SnOpenWorkFailByWorkCenter(path, QStringLiteral("打开模版工程失败，请重试：") + path);
        return;
    }
    // Without a path the work counts as unsaved, so the template is not taken for its project
    // file, and the first save can enter it in the list as a work of its own.
    work->set_project_file_path(QString());
    SetCurrentWork(id, work);
}

void UserWorkCenter::OpenWorkFile(const QString& path) {
    // A folder handed over is no project either: listed, its record would stand
    // for the whole folder.
    if (!QFileInfo(path).isFile()) {
        emit SnOpenWorkFailByWorkCenter(path, QStringLiteral("工程不存在：") + path);
        return;
    }
    std::shared_ptr<UserWorkInfo> listed;
    {
        QMutexLocker locker(&mutex_);
        listed = FindWorkInfoWithPathLocked(path);
    }
    // A listed path opens through its record, so one file does not get a second entry. The older
    // format opens as an unsaved work. Other files are recorded first and loaded when the reply to
    // the insert reaches SlInsertWorkInfoSuccess.
    if (listed != nullptr) {
        OpenRecentWork(listed->id, path);
    } else if (IsOlderProjectPath(path)) {
        OpenTemplateWork(path);
    } else {
        AddWorkInfo(-1, path);
    }
}

// --- Saving, auto-backup and restore ----------------------------------------------

void UserWorkCenter::SaveWork2File(int work_id, const QString& path, bool is_save_as) {
    std::shared_ptr<Work> work = OpenWorkById(work_id);
    if (work == nullptr || path.isEmpty()) {
        emit SnSaveWork2FileFailByWorkCenter(path, QStringLiteral("工程不存在或保存路径为空~"), is_save_as);
        return;
    }
    // A work past the load limits would save but not open again.
    const QString refusal = LoadLimits::CheckWork(*work);
    if (!refusal.isEmpty()) {
        emit SnSaveWork2FileFailByWorkCenter(path, refusal, is_save_as);
        return;
    }
    bool has_file = !work->project_file_path().isEmpty();
    std::shared_ptr<UserWorkInfo> listed;
    {
        QMutexLocker locker(&mutex_);
        listed = FindWorkInfoWithPathLocked(path);
    }
    if (listed != nullptr) {
        // The work takes over the entry of the file it replaces.
        const int listed_id = listed->id;
        if (listed_id != work_id) {
            // The order matters: the work is entered under the listed id before the switch, so
            // CurrentWork finds it when the new id is announced. If 812 is current and the path is
            // listed as 14, the switch to 14 then has the entry and timer of 812 removed.
            work->set_work_id(listed_id);
            {
                QMutexLocker locker(&mutex_);
                open_works_.insert(listed_id, work);
            }
            SwitchCurrentWork(listed_id);
            // Keep backing up the work being edited, now under its new id.
            SlStartWorkAutoBackup(listed_id, work);
        }
        has_file = true;
    }
    // True only for a work without a project file that goes to an unlisted path; in the other
    // cases a record is taken to exist already.
    const bool add_to_list = !has_file;
    // Cloned before the task starts, so edits made while the file is being written cannot reach
    // the writer halfway through.
    const std::shared_ptr<Work> copy = CloneWork(work);
    RunTask([this, work, copy, path, is_save_as, add_to_list, work_id] {
        const bool written = ProjectFileManager::Save(copy, path);
        // FinishSave changes the work and emits signals, so it is queued to this object's thread
        // instead of running on the pool. Qt drops the queued call if the object is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [=] { FinishSave(work, path, is_save_as, add_to_list, work_id, written); }, Qt::QueuedConnection);
    });
}

void UserWorkCenter::FinishSave(const std::shared_ptr<Work>& work, const QString& path, bool is_save_as,
                                bool add_to_list, int temp_id, bool written) {
    if (!written) {
        emit SnSaveWork2FileFailByWorkCenter(path, QStringLiteral("保存失败，请重试~"), is_save_as);
        return;
    }
    // Saving a copy elsewhere sets no new project path and touches no record at this point; only
    // success is reported.
    if (!is_save_as) {
        work->set_project_file_path(path);
        if (add_to_list) {
            // The lasting id is not known yet. The reply to this request moves the work from
            // temp_id to it.
            AddWorkInfo(temp_id, path);
        } else {
            UpdateWorkInfo(work, FindWorkInfo(work->work_id()), true);
        }
    }
    emit SnSaveWork2FileSuccessByWorkCenter(is_save_as);
}

QString UserWorkCenter::GetAutoBackupPath(int id) const {
    return DataPaths::AutoBackupDir() + QLatin1Char('/') + QString::number(id) + QStringLiteral(".qvp3");
}

bool UserWorkCenter::HasAutoBackup(int id) const {
    return QFileInfo::exists(GetAutoBackupPath(id));
}

bool UserWorkCenter::HasNewerAutoBackup(int id) const {
    const QFileInfo backup(GetAutoBackupPath(id));
    if (!backup.exists()) {
        return false;
    }
    const std::shared_ptr<UserWorkInfo> info = FindWorkInfo(id);
    // With no record or no path there is no project to compare with, so an existing backup counts
    // as newer.
    if (info == nullptr || info->path.isEmpty()) {
        return true;
    }
    const QFileInfo project(info->path);
    // A project file that has vanished also lets the backup win; equal times do not.
    return !project.exists() || backup.lastModified() > project.lastModified();
}

void UserWorkCenter::SetEditorOpen(bool open) {
    if (open == editor_open_) {
        return;
    }
    editor_open_ = open;
    if (!open) {
        // Destroying the timers ends the backups, while the works themselves stay open.
        backup_timers_.clear();
        return;
    }
    const int id = current_work_id();
    // A work opened before the editor was shown got no timer, as SlStartWorkAutoBackup returns
    // early while the editor is closed; it gets one now. A timer already there is left alone, so
    // its countdown does not start again.
    if (const std::shared_ptr<Work> work = OpenWorkById(id); work != nullptr && !backup_timers_.contains(id)) {
        SlStartWorkAutoBackup(id, work);
    }
}

void UserWorkCenter::SlStartWorkAutoBackup(int work_id, std::shared_ptr<Work> work_ptr) {
    if (!editor_open_) {
        return;
    }
    auto timer = std::make_shared<QTimer>();
    // The setting is in seconds and the timer takes milliseconds: 60 becomes 60000.
    timer->setInterval(auto_backup_interval_ * 1000);
    // One backup of a work at a time: a slow disk must not stack up writers.
    auto busy = std::make_shared<std::atomic<bool>>(false);
    // The handler keeps the work itself, not its id, because the id changes when a first save
    // replaces the temporary one.
    connect(timer.get(), &QTimer::timeout, this, [this, work_ptr, busy] { BackUp(work_ptr, busy); });
    // A timer already stored under this id is replaced and, with its last reference gone,
    // destroyed, so the two do not run side by side.
    backup_timers_.insert(work_id, timer);
    timer->start();
}

void UserWorkCenter::BackUp(const std::shared_ptr<Work>& work, const std::shared_ptr<std::atomic<bool>>& busy) {
    // A timeout can still come after the work was closed or another object was loaded under its
    // id. The map then holds null or the other work, and the old one must not overwrite that
    // work's backup.
    if (OpenWorkById(work->work_id()) != work) {
        return;
    }
    // Such a backup would not open; the last one that does is kept.
    if (const QString refusal = LoadLimits::CheckWork(*work); !refusal.isEmpty()) {
        QV_WARNING(LOG_CAT_WORK) << "自动备份跳过：" << refusal;
        return;
    }
    // exchange returns the former value, so true means an earlier write is still running and this
    // turn is skipped. The flag is raised only after the checks above, because the pool task alone
    // lowers it: a return after raising it would end the backups of this work for good.
    if (busy->exchange(true)) {
        return;
    }
    const std::shared_ptr<Work> copy = CloneWork(work);
    const QString path = GetAutoBackupPath(copy->work_id());
    RunTask([copy, path, busy] {
        // A failed write is retried at the next timeout; the writer logs it.
        ProjectFileManager::Save(copy, path);
        busy->store(false);
    });
}

// Loads the backup, writes its bytes over the project where that is possible and makes the result
// the current work. Only a backup that cannot be read or parsed ends in failure; an obstacle on
// the project's side merely clears project_path, and the work opens unsaved.
void UserWorkCenter::RestoreAutoBackup(int id) {
    const QString backup_path = GetAutoBackupPath(id);
    QFile backup(backup_path);
    if (!backup.exists() || !backup.open(QIODevice::ReadOnly)) {
        emit SnOpenWorkFailByWorkCenter(backup_path, RestoreFailText(backup_path));
        return;
    }
    // The bytes are kept as read, so the project becomes an exact copy of the backup and not a
    // fresh serialisation of the parsed work.
    const QByteArray backup_bytes = backup.readAll();
    backup.close();
    // The backup is read and checked before anything touches the project file.
    const std::shared_ptr<Work> work = ParseWorkFile(backup_path);
    if (work == nullptr) {
        emit SnOpenWorkFailByWorkCenter(backup_path, RestoreFailText(backup_path));
        return;
    }
    QString project_path;
    {
        QMutexLocker locker(&mutex_);
        if (const std::shared_ptr<UserWorkInfo> info = FindWorkInfoLocked(id)) {
            project_path = info->path;
        }
    }
    // A project whose folder is gone (moved, or a drive not there) has nowhere to
    // take the backup: the recovered edits open as an unsaved work instead of
    // being left behind, and saving asks where they go.
    if (!project_path.isEmpty() && !QFileInfo(project_path).absoluteDir().exists()) {
        project_path.clear();
    }
    // A work listed under the score or older project it was imported from was
    // never saved there: the backup's project bytes would replace the person's file.
    if (IsScorePath(project_path) || IsOlderProjectPath(project_path)) {
        project_path.clear();
    }
    // A project that cannot be replaced (a folder only readable, a full disk)
    // stays as it is, and the edits open unsaved: refused, they would be lost, as
    // the crash is not offered again.
    if (!project_path.isEmpty() && !FileUtil::WriteWhole(project_path, backup_bytes)) {
        QV_WARNING(LOG_CAT_WORK) << "恢复工程未能写回：" << project_path;
        project_path.clear();
    }
    // Ties the work to its project and not to the backup it was read from. An empty path makes
    // IsUnsavedWork true.
    work->set_project_file_path(project_path);
    SetCurrentWork(id, work);
}

}  // namespace quorvel
