/*
 * Connects the editor window to the services behind it: signals of the work centre, the create
 * service, the undo service and the model bus become calls on the view. A request to open a work
 * shows the window, marks the editor open and passes the request to the work centre, whose success
 * or failure signal then finishes it. Along the way the presenter keeps two marks, one for unsaved
 * edits and one for a restore in progress. InitSn has to run before LoadData, which delivers its
 * lists through the signals connected there.
 */
#include "view/create/create_main_presenter.h"

#include <utility>

#include "models/log/log_line.h"
#include "models/provider/model_provider.h"
#include "models/resource/template_work_info.h"
#include "models/service/create_module_service.h"
#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "works/bean/work.h"

namespace quorvel {

CreateMainPresenter::CreateMainPresenter(CreateMainContract::ViewInterface* view) : view_(view) {}

// The editor's works are backed up while it is shown, and no longer once it is gone.
CreateMainPresenter::~CreateMainPresenter() {
    if (UserWorkCenter* works = Singleton<UserWorkCenter>::Instance()) {
        works->SetEditorOpen(false);
    }
}

// A null string means there is nothing to leave out of the recent works; both list handlers test
// for it with isNull(), so an empty path must not be put in its place.
QString CreateMainPresenter::CurrentWorkPath() const {
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    return work != nullptr ? work->project_file_path() : QString();
}

void CreateMainPresenter::InitSn() {
    auto* create = Singleton<CreateModuleService>::Instance();
    auto* center = Singleton<UserWorkCenter>::Instance();
    auto* bus = Singleton<ModelProvider>::Instance();
    // The lambdas hold this pointer by value. They are disconnected when the presenter is
    // destroyed, so the view has to live at least as long as the presenter.
    CreateMainContract::ViewInterface* view = view_;

    connect(create, &CreateModuleService::SnOpenDropWorks, this,
            [view](const QString& file_path) { view->SlOpenProgramWorkPath(file_path); });
    connect(create, &CreateModuleService::SnOpenProjectByCreateService, this,
            [this, view](WorkOpenType type, int work_id, const QString& path) {
                // Set before OpenWork, because the success handler reads it and the outcome may
                // arrive before that call returns. Every request through this signal sets it anew,
                // so an ordinary open also clears it.
                restoring_ = type == WorkOpenType::Restore;
                view->ShowWindow();
                UserWorkCenter* works = Singleton<UserWorkCenter>::Instance();
                works->SetEditorOpen(true);
                works->OpenWork(type, work_id, path);
            });
    connect(center, &UserWorkCenter::SnOpenWorkSuccessByWorkCenter, this,
            [this, view](int, const std::shared_ptr<Work>&, bool is_opened) {
                // Nothing was replaced in this case, so the handler leaves before it touches the
                // view's work, the unsaved mark or the recent list.
                if (is_opened) {
                    view->OpenWorkFail(QStringLiteral("当前工程已打开"));
                    return;
                }
                UserWorkCenter* works = Singleton<UserWorkCenter>::Instance();
                // The view gets the centre's current work rather than the one the signal carried.
                // CurrentWorkPath reads the same source, so the window and the filtered list below
                // agree on which work is open.
                view->OpenWorkSuccess(works->CurrentWork());
                // A restored work without a file has its edits only in the backup:
                // leaving it must ask, or they are lost again.
                if (std::exchange(restoring_, false) && works->IsUnsavedWork(works->current_work_id())) {
                    // The restore mark has been cleared by now, whether or not the work has a
                    // file, so it cannot count for a later work.
                    is_modified_ = true;
                }
                // The menu leaves out the open work: the one it replaced, saved
                // while it was open, belongs in it now.
                SlLoadUserWorkInfosSuccess(works->WorkInfos());
            });
    connect(center, &UserWorkCenter::SnOpenWorkFailByWorkCenter, this,
            [this, view](const QString& work_path, const QString& tips) {
                // A failed restore must not leave its mark behind for the next work that opens.
                restoring_ = false;
                QV_DEBUG(LOG_CAT_CREATE) << " open exist works fail path: " << work_path << " reason: " << tips;
                view->OpenWorkFail(tips);
            });
    connect(center, &UserWorkCenter::SnSaveWork2FileSuccessByWorkCenter, this, [this, view](bool is_save_as) {
        QV_DEBUG(LOG_CAT_CREATE) << "save works success: " << CurrentWorkPath();
        view->SaveWorkSuccess(is_save_as);
    });
    connect(center, &UserWorkCenter::SnSaveWork2FileFailByWorkCenter, this,
            [view](const QString& file_path, const QString& tips, bool) {
                QV_DEBUG(LOG_CAT_CREATE) << "save works fail: " << file_path << " error: " << tips;
                view->SaveWorkFail(file_path, tips);
            });
    connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::OccursChanged, this, [this](int index) {
        QV_DEBUG(LOG_CAT_CREATE) << "undo stack occurs changed: " << index;
        // Index 0 is passed over rather than taken as unmodified: a restored work marked above
        // would otherwise lose its mark although its edits are in no file.
        if (index != 0) {
            is_modified_ = true;
        }
    });
    connect(center, &UserWorkCenter::SnLoadUserWorkInfosSuccessByWorkCenter, this,
            &CreateMainPresenter::SlLoadUserWorkInfosSuccess);
    connect(center, &UserWorkCenter::SnAddNewWorkInfoByWorkCenter, this, &CreateMainPresenter::SlAddNewWorkInfo);
    connect(create, &CreateModuleService::SnMaxPianoArea, this, [view] { view->MaxPianoArea(); });
    connect(bus, &ModelProvider::SnRepLoadTemplateWorksSuccessByResource, this,
            [view](const QList<std::shared_ptr<TemplateWorkInfo>>& works) { view->SetExampleWorks(works); });
    connect(create, &CreateModuleService::SnAddA2MTask, this,
            [view](const QString& task, const std::shared_ptr<AudioPattern>& audio_pattern) {
                view->AddA2MTask(task, audio_pattern);
            });
    connect(create, &CreateModuleService::SnAddWaveSplitTask, this,
            [view](const QString& task, const QString& name) { view->AddWaveSplitTask(task, name); });
}

void CreateMainPresenter::LoadData() {
    UserWorkCenter* center = Singleton<UserWorkCenter>::Instance();
    // Sent as the centre's own signal instead of a direct call, so the list takes the same path as
    // a later reload and reaches other listeners too.
    emit center->SnLoadUserWorkInfosSuccessByWorkCenter(center->WorkInfos());
    // Only asks for the example works; they reach the view through the bus signal connected in
    // InitSn.
    emit Singleton<ModelProvider>::Instance()->SnReqLoadTemplateWorksByResource();
}

// Passes on the entries in their order, without null ones and without the open work: with b open,
// a list of a, b, null and c becomes a and c. The view is called even when nothing is left, so an
// old list does not stay.
void CreateMainPresenter::SlLoadUserWorkInfosSuccess(QList<std::shared_ptr<UserWorkInfo>> user_work_list) {
    const QString current = CurrentWorkPath();
    QList<std::shared_ptr<UserWorkInfo>> kept;
    for (const std::shared_ptr<UserWorkInfo>& info : user_work_list) {
        // Without an open work every entry stays, even one with no path.
        if (info != nullptr && (current.isNull() || info->path != current)) {
            kept.append(info);
        }
    }
    view_->SetRecentWorks(kept);
}

// Applies the same filter to a single entry. A work saved for the first time while open is
// therefore skipped here, and enters the menu when another work opens and the whole list is built
// again.
void CreateMainPresenter::SlAddNewWorkInfo(int, std::shared_ptr<UserWorkInfo> new_work) {
    const QString current = CurrentWorkPath();
    if (new_work != nullptr && (current.isNull() || new_work->path != current)) {
        view_->AddRecentWork(new_work);
    }
}

}  // namespace quorvel
