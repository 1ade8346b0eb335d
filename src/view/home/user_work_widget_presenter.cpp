#include "view/home/user_work_widget_presenter.h"

#include <QDir>
#include <QFileInfo>
#include <QPair>

#include <algorithm>

#include "models/works/user_work_center.h"
#include "platform/platform_integration.h"
#include "util/file_util.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/common/work_texts.h"

namespace quorvel {

namespace {

UserWorkCenter* Center() { return Singleton<UserWorkCenter>::Instance(); }

const QString kRenameFailed = QStringLiteral("重命名失败，请重新尝试更换名称～");

// A typed name becomes one path element: separators and the dot names would
// move the project elsewhere.
bool IsPlainName(const QString& name) {
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

}  // namespace

UserWorkWidgetPresenter::UserWorkWidgetPresenter(UserWorkWidgetContract::ViewInterface* view) : view_(view) {}

void UserWorkWidgetPresenter::InitSn() {
    UserWorkCenter* center = Center();
    connect(center, &UserWorkCenter::SnLoadUserWorkInfosSuccessByWorkCenter, this,
            &UserWorkWidgetPresenter::SlLoadUserWorkSuccess);
    connect(center, &UserWorkCenter::SnAddNewWorkInfoByWorkCenter, this, &UserWorkWidgetPresenter::SlAddNewWork);
    connect(center, &UserWorkCenter::SnWorkModifyTimeChanged, this, &UserWorkWidgetPresenter::SlModifyTimeChanged);
}

void UserWorkWidgetPresenter::LoadData() {
    view_->ShowLoading();
    Center()->LoadUserWorkInfos(true);
}

void UserWorkWidgetPresenter::SlLoadUserWorkSuccess(QList<std::shared_ptr<UserWorkInfo>> user_work_list) {
    view_->ShowWorks(user_work_list);
    view_->SortWorks();
    view_->HideLoading();
}

void UserWorkWidgetPresenter::SlAddNewWork(int, std::shared_ptr<UserWorkInfo> new_work) {
    view_->AddWork(new_work);
    view_->SortWorks();
}

void UserWorkWidgetPresenter::SlModifyTimeChanged() { view_->SortWorks(); }

void UserWorkWidgetPresenter::Fail(const QString& text) { view_->ShowToast(text, kToastError); }

void UserWorkWidgetPresenter::RenameWork(int id, const QString& new_name) {
    const std::shared_ptr<UserWorkInfo> info = Center()->FindWorkInfo(id);
    if (info == nullptr) {
        Fail(QStringLiteral("工程不存在，重命名失败"));
        return;
    }
    const QString path = info->path;
    // The name kept (Escape, or nothing typed) is no rename, whatever became of the file.
    if (new_name == FileUtil::FileBaseName(path)) {
        return;
    }
    if (!QFileInfo::exists(path)) {
        Fail(MissingWorkFileText());
        return;
    }
    if (new_name.isEmpty()) {
        Fail(QStringLiteral("名称不能为空"));
        return;
    }
    if (!IsPlainName(new_name)) {
        Fail(kRenameFailed);
        return;
    }
    const QString new_file = RenameProjectFiles(path, new_name);
    if (new_file.isEmpty()) {
        return;
    }
    FollowRename(id, FileUtil::AbsolutePath(path), new_file);
}

void UserWorkWidgetPresenter::FollowRename(int id, const QString& old_folder, const QString& new_file) {
    // One form for comparing: records may hold native separators.
    const auto same_form = [](const QString& path) { return QDir::cleanPath(QDir::fromNativeSeparators(path)); };
    const QString new_folder = same_form(QFileInfo(new_file).absolutePath());
    const QString from = same_form(old_folder) + QLatin1Char('/');
    QList<QPair<int, QString>> moves{{id, new_file}};
    // The folder moved: works saved beside the project moved with it.
    if (from != new_folder + QLatin1Char('/')) {
        for (const std::shared_ptr<UserWorkInfo>& info : Center()->WorkInfos()) {
            const QString current = same_form(info->path);
            if (info->id != id && current.startsWith(from)) {
                moves.append({info->id, QDir::toNativeSeparators(new_folder + QLatin1Char('/') + current.mid(from.size()))});
            }
        }
    }
    // A record of a work removed outside the editor that named one of the new
    // paths now names another work's file: one file, one record. It goes first,
    // as the database takes each path once.
    QList<int> stale;
    for (const std::shared_ptr<UserWorkInfo>& info : Center()->WorkInfos()) {
        const bool moving = std::any_of(moves.begin(), moves.end(), [&](const auto& move) { return move.first == info->id; });
        const bool taken = std::any_of(moves.begin(), moves.end(),
                                       [&](const auto& move) { return same_form(move.second) == same_form(info->path); });
        if (!moving && taken) {
            stale.append(info->id);
        }
    }
    if (!stale.isEmpty()) {
        Center()->DeleteWorkInfos(stale);
        view_->RemoveWorks(stale);
    }
    for (const auto& [moved_id, moved_path] : moves) {
        Center()->UpdateWorkInfoPath(moved_id, moved_path);
        view_->UpdateWorkName(moved_id, moved_path);
    }
}

QString UserWorkWidgetPresenter::RenameProjectFiles(const QString& path, const QString& new_name) {
    const QString old_name = FileUtil::FileBaseName(path);
    const QString suffix = FileUtil::Suffix(path);
    const QString folder = FileUtil::AbsolutePath(path);
    const QString new_file_name = FileUtil::AddSuffix(new_name, suffix);
    // Only a folder named as the project is the project's own; a project saved
    // straight into a shared folder (the Desktop) keeps that folder's name.
    const bool own_folder = QFileInfo(folder).fileName() == old_name;
    if (!own_folder) {
        const QString new_file = QDir::toNativeSeparators(QDir(folder).filePath(new_file_name));
        if (QFileInfo::exists(new_file)) {
            Fail(new_name + QStringLiteral("文件已存在，请更换名称。"));
            return QString();
        }
        if (!FileUtil::ReplaceFile(path, new_file, false)) {
            Fail(kRenameFailed);
            return QString();
        }
        return new_file;
    }
    const QString new_folder = QDir(FileUtil::ParentDir(path)).filePath(new_name);
    if (QFileInfo::exists(new_folder)) {
        Fail(new_name + QStringLiteral("目录已存在，请更换名称。"));
        return QString();
    }
    // Checked before the folder moves, so a refusal leaves everything in place.
    if (QFileInfo::exists(QDir(folder).filePath(new_file_name))) {
        Fail(new_name + QStringLiteral("文件已存在，请更换名称。"));
        return QString();
    }
    if (!QDir().rename(folder, new_folder)) {
        Fail(new_name + QStringLiteral("目录已存在，请更换名称。"));
        return QString();
    }
    const QString moved_file = QDir(new_folder).filePath(FileUtil::AddSuffix(old_name, suffix));
    const QString new_file = QDir::toNativeSeparators(QDir(new_folder).filePath(new_file_name));
    if (!FileUtil::ReplaceFile(moved_file, new_file, false)) {
        // The entry and the database still name the old place: put the folder back.
        QDir().rename(new_folder, folder);
        Fail(kRenameFailed);
        return QString();
    }
    return new_file;
}

void UserWorkWidgetPresenter::DeleteWorks(const QList<int>& ids, bool delete_local_files) {
    if (delete_local_files) {
        for (int id : ids) {
            // Only a project file: a record naming a folder must not take the
            // folder and everything in it along.
            const std::shared_ptr<UserWorkInfo> info = Center()->FindWorkInfo(id);
            if (info != nullptr && QFileInfo(info->path).isFile()) {
                FileUtil::MoveToTrash(info->path);
            }
        }
    }
    Center()->DeleteWorkInfos(ids);
    view_->RemoveWorks(ids);
}

void UserWorkWidgetPresenter::ExploreWork(int id) {
    const std::shared_ptr<UserWorkInfo> info = Center()->FindWorkInfo(id);
    if (info == nullptr) {
        return;
    }
    if (QFileInfo::exists(info->path)) {
        PlatformIntegration::Instance().ShowInFileManager(info->path);
    } else {
        Fail(QStringLiteral("文件不存在，无法查看"));
    }
}

}  // namespace quorvel
