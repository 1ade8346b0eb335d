/*
 * Carries out the opening, saving and closing of works for the main window. A request is recorded
 * in pending_action_, with a path and id where needed, and runs at once or after the save prompt.
 * Saving and opening are finished by replies from the work centre, so a save started from the
 * prompt resumes the recorded action in its success reply and drops it on failure. Closing takes
 * the same route, then asks the rendering side to release and tears the services down only when
 * that is confirmed. The path and id must be set before the request is made, because the action
 * may run immediately.
 */
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "models/database/user_work_info.h"
#include "models/log/log_line.h"
#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/rendering/work_rendering_response_event.h"
#include "models/resource/template_work_info.h"
#include "models/service/piano_module_service.h"
#include "models/service/undo_module_service.h"
#include "models/startup/startup_seams.h"
#include "models/works/user_work_center.h"
#include "platform/platform_integration.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/common/work_texts.h"
#include "view/create/create_main_presenter.h"
#include "view/create/create_main_window.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/export_folder.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/audio_control.h"
#include "view/piano/edit_word_manager.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

UserWorkCenter* WorkCenter() { return Singleton<UserWorkCenter>::Instance(); }

void ForcePause() { emit Singleton<AudioControl>::Instance()->ForcePause(); }

// The save copies the work at once; an edit still open in the roll would commit
// only after it and be missing from a file that counts as saved.
void SaveWork(int id, const QString& path, bool is_save_as) {
    emit Singleton<PianoModuleService>::Instance()->FinishOpenEdits();
    WorkCenter()->SaveWork2File(id, path, is_save_as);
}

// Gives null for kClose, kNone and other values, and CheckSaveState then logs nothing.
const char* CheckSaveLogText(int action) {
    switch (action) {
    case CreateMainWindow::kOpenFile:
        return "save works for open works: ";
    case CreateMainWindow::kNewWork:
        return "save works for new works: ";
    case CreateMainWindow::kOpenPath:
        return "save works for open drop: ";
    case CreateMainWindow::kOpenRecent:
        return "save works for open recent: ";
    case CreateMainWindow::kOpenExample:
        return "save works for open example: ";
    default:
        return nullptr;
    }
}

}  // namespace

// A path ending in "song.qvp3" gives the product title, " - " and "song.qvp3"; an empty path, as
// for a work without a file, gives the unnamed-work text instead.
QString CreateMainWindow::TitleFor(const QString& file_path) {
    const QString product = QString::fromUtf8(kProductTitle);
    if (file_path.isEmpty()) {
        return product + QStringLiteral(" - ") + QString::fromUtf8(kUnnamedWork);
    }
    return product + QStringLiteral(" - ") + QFileInfo(file_path).fileName();
}

// Cuts at the first dot, so "song.v2.qvp3" becomes "song". Without a dot indexOf gives -1, and
// left(-1) returns the whole name.
QString CreateMainWindow::MenuNameFor(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.left(name.indexOf(QLatin1Char('.')));
}

// The flag lives in the presenter; the window keeps no copy that could differ from it.
bool CreateMainWindow::IsModified() const { return presenter_->is_modified(); }

void CreateMainWindow::SetModified(bool modified) { presenter_->set_modified(modified); }

void CreateMainWindow::RefreshTitle() {
    const std::shared_ptr<Work> work = WorkCenter()->CurrentWork();
    setWindowTitle(TitleFor(work != nullptr ? work->project_file_path() : QString()));
}

// --- Open requests ---

// Every open request stops playback, records what it wants and, with unsaved
// edits, asks first; the answer carries the recorded action out.
void CreateMainWindow::RequestAction(int action) {
    ForcePause();
    // Must be set before the prompt: "don't save" runs the recorded action from inside
    // ShowSaveDialog.
    pending_action_ = action;
    if (IsModified()) {
        ShowSaveDialog();
    } else {
        RunPendingAction();
    }
}

void CreateMainWindow::RequestNewWork() { RequestAction(kNewWork); }

void CreateMainWindow::RequestOpenFile() { RequestAction(kOpenFile); }

void CreateMainWindow::RequestRecentWork(int work_id, const QString& path) {
    // As on the start page: a work moved or deleted since is named as such,
    // before any question about the open work's edits.
    if (!QFileInfo::exists(path)) {
        ShowToast(MissingWorkFileText(), kToastError);
        return;
    }
    // Written only after the file check, so a refused request leaves the recorded path and id as
    // they were.
    pending_path_ = path;
    pending_work_id_ = work_id;
    RequestAction(kOpenRecent);
}

void CreateMainWindow::RequestExampleWork(const QString& path) {
    pending_path_ = path;
    RequestAction(kOpenExample);
}

void CreateMainWindow::SlOpenProgramWorkPath(const QString& path) {
    // A second start hands its path over whatever the window shows: under the
    // export settings it switched the work they would export.
    after_dialogs_->Run([this, path] {
        // Set inside the deferred call, not before it: the wait may be long, and an earlier write
        // would change the path under a request still in progress.
        pending_path_ = path;
        RequestAction(kOpenPath);
    });
}

void CreateMainWindow::OpenWithLoading(int type, int work_id, const QString& path) {
    // The loading state ends in OpenWorkSuccess or OpenWorkFail, whichever reply arrives.
    ShowLoading();
    WorkCenter()->OpenWork(static_cast<WorkOpenType>(type), work_id, path);
}

// The stored folder, else the Desktop or home (a missing folder would land in
// the chooser's name field).
QString CreateMainWindow::ChooserFolder(const QByteArray& key) const {
    return ExportFolder::StoredOr(Singleton<ModelProvider>::Instance()->GetStringSetting("preferences", key, QString()));
}

QString CreateMainWindow::ProposedSaveName() {
    const std::shared_ptr<Work> work = WorkCenter()->CurrentWork();
    const QString path = work != nullptr ? work->project_file_path() : QString();
    // Drops only the last suffix: "song.v2.qvp3" proposes "song.v2", whereas MenuNameFor would
    // give "song".
    return path.isEmpty() ? QString::fromUtf8(kUnnamedWork) : QFileInfo(path).completeBaseName();
}

void CreateMainWindow::StoreChooserFolder(const QByteArray& key, const QString& file_path) {
    Singleton<ModelProvider>::Instance()->SetSetting("preferences", key, QFileInfo(file_path).absolutePath());
}

void CreateMainWindow::OpenExistWorks() {
    const QString filter = QStringLiteral("%1 (*.qvp3 *.qvp)").arg(QStringLiteral("Corvane Vireon·Quorvel Project"));
    const QString path = PlatformIntegration::Instance().GetOpenFileName(
        this, tr("打开工程"), ChooserFolder("preferences_import_work_path"), filter);
    QV_DEBUG(LOG_CAT_CREATE) << "open works file path: " << path;
    // An empty path means the chooser was cancelled; the open work and the remembered folder both
    // stay unchanged.
    if (path.isEmpty()) {
        return;
    }
    StoreChooserFolder("preferences_import_work_path", path);
    OpenWithLoading(WorkOpenType::File, -1, path);
}

// --- The save prompt and saving ---

void CreateMainWindow::ShowSaveDialog() {
    const auto& ask = DialogSeams::Get().ask_save;
    // With no prompt available the answer counts as cancel, so edits are never discarded without a
    // question.
    const int result = ask ? ask(this) : DialogSeams::kCancel;
    if (result == DialogSeams::kSave) {
        SaveWorks();
    } else if (result == DialogSeams::kDontSave) {
        // Goes straight on without writing. The modified flag stays set until another work has
        // opened, so cancelling the file chooser that follows still leaves the edits marked as
        // unsaved.
        CheckSaveState(true);
    }
}

// The argument is only logged; the recorded action runs whatever its value, so a failed save must
// not come through here. SaveWorkFail keeps to that.
void CreateMainWindow::CheckSaveState(bool success) {
    if (const char* text = CheckSaveLogText(pending_action_)) {
        QV_DEBUG(LOG_CAT_CREATE) << text << success;
    }
    RunPendingAction();
}

void CreateMainWindow::RunPendingAction() {
    // kNone falls to the default and does nothing. The value is not cleared here, which is why the
    // menu's save entries reset it before they start.
    switch (pending_action_) {
    case kClose:
        StartClose();
        break;
    case kOpenFile:
        OpenExistWorks();
        break;
    case kNewWork:
        WorkCenter()->OpenWork(WorkOpenType::New, -1, QString());
        break;
    case kOpenPath:
        OpenWithLoading(WorkOpenType::File, -1, pending_path_);
        break;
    case kOpenRecent:
        OpenWithLoading(WorkOpenType::Recent, pending_work_id_, pending_path_);
        break;
    case kOpenExample:
        OpenWithLoading(WorkOpenType::Template, -1, pending_path_);
        break;
    default:
        break;
    }
}

void CreateMainWindow::SaveWorks() {
    UserWorkCenter* center = WorkCenter();
    const std::shared_ptr<Work> work = center->CurrentWork();
    if (work == nullptr) {
        return;
    }
    const int id = center->current_work_id();
    const QString path = center->GetWorkFilePath(id);
    // A work without a file yet needs a path from the user. It is passed as a plain save, not
    // "save as", so that its success clears the modified flag and continues the recorded action.
    if (path.isEmpty()) {
        SaveWorksToLocal(false);
        return;
    }
    ShowLoading();
    SaveWork(id, path, false);
}

void CreateMainWindow::SaveWorksToLocal(bool is_save_as) {
    ForcePause();
    const QString path = PlatformIntegration::Instance().GetSaveFileName(
        this, is_save_as ? tr("工程另存为") : tr("工程保存"),
        QDir(ChooserFolder("preferences_export_work_path")).filePath(ProposedSaveName()),
        QStringLiteral("Corvane Vireon·Quorvel Project (*.qvp3)"), QStringLiteral(".qvp3"));
    if (path.isEmpty()) {
        // A cancelled chooser drops whatever waited for the save.
        pending_action_ = kNone;
        return;
    }
    StoreChooserFolder("preferences_export_work_path", path);
    ShowLoading();
    SaveWork(WorkCenter()->current_work_id(), path, is_save_as);
}

// --- Replies of the work centre ---

void CreateMainWindow::OpenWorkSuccess(const std::shared_ptr<Work>&) {
    HideLoading();
    // From now on a failed open leaves this work in place instead of starting a new one.
    shown_work_ = true;
    RefreshTitle();
    Singleton<AudioBridge>::Instance()->InitWorks();
    // Comes after InitWorks, so a modified mark set while the work is being installed does not
    // remain on a freshly opened work.
    SetModified(false);
}

void CreateMainWindow::OpenWorkFail(const QString& tips) {
    HideLoading();
    ShowToast(tips, kToastError);
    // The start page's work did not open: the window has no work in its views
    // to fall back on, and edits made there would reach none it shows.
    if (!shown_work_) {
        WorkCenter()->OpenWork(WorkOpenType::New, -1, QString());
    }
}

void CreateMainWindow::SaveWorkSuccess(bool is_save_as) {
    HideLoading();
    // Saving under another name leaves the modified flag as it was, so unsaved edits still bring
    // up the prompt later.
    if (!is_save_as) {
        SetModified(false);
    }
    // A save asked for by itself ends with a toast. One started from the prompt goes on instead:
    // with kClose recorded, CheckSaveState leads to StartClose.
    if (pending_action_ == kNone) {
        ShowToast(is_save_as ? QStringLiteral("工程另存成功") : QStringLiteral("工程保存成功"), 0);
    } else {
        CheckSaveState(true);
    }
    RefreshTitle();
}

void CreateMainWindow::SaveWorkFail(const QString&, const QString& tips) {
    HideLoading();
    if (pending_action_ == kNone) {
        ShowToast(tips, kToastError);
        return;
    }
    // The edits were not written: whatever waited for the save would close or
    // replace them, so it is dropped and the work stays open.
    QV_DEBUG(LOG_CAT_CREATE) << "save failed, dropping pending action " << pending_action_;
    pending_action_ = kNone;
    ShowToast(tips, kToastError);
}

// --- Recent and example menus ---

QAction* CreateMainWindow::AddWorkAction(QMenu* menu, const QString& path) {
    QAction* action = menu->addAction(MenuNameFor(path));
    action->setObjectName(action->text());
    // The full path travels with the action because its text is shortened and cannot be turned
    // back into a path.
    action->setData(path);
    return action;
}

void CreateMainWindow::SetRecentWorks(const QList<std::shared_ptr<UserWorkInfo>>& works) {
    // Clearing deletes the entries the menu owns, and their connections with them, so each call
    // replaces the list.
    recent_menu_->clear();
    constexpr int kMaxRecent = 15;
    // With 20 works only indexes 0 to 14 become entries, in the order given.
    for (int i = 0; i < works.size() && i < kMaxRecent; ++i) {
        AddRecentWork(works.at(i));
    }
}

void CreateMainWindow::AddRecentWork(const std::shared_ptr<UserWorkInfo>& info) {
    QAction* action = AddWorkAction(recent_menu_, info->path);
    const int work_id = info->id;
    connect(action, &QAction::triggered, this,
            [this, action, work_id] { RequestRecentWork(work_id, action->data().toString()); });
}

void CreateMainWindow::SetExampleWorks(const QList<std::shared_ptr<TemplateWorkInfo>>& works) {
    for (const std::shared_ptr<TemplateWorkInfo>& info : works) {
        QAction* action = AddWorkAction(example_menu_, info->path);
        connect(action, &QAction::triggered, this,
                [this, action] { RequestExampleWork(action->data().toString()); });
    }
}

// --- Closing ---

void CreateMainWindow::closeEvent(QCloseEvent* event) {
    // Qt never closes the window itself: the close sequence deletes it.
    event->ignore();
    // The window stays alive while the release is awaited, so further close requests can arrive
    // and must not raise the prompt again.
    if (closing_) {
        return;
    }
    pending_action_ = kClose;
    if (IsModified()) {
        ShowSaveDialog();
    } else {
        StartClose();
    }
}

void CreateMainWindow::StartClose() {
    // Guards this path too, since it is also reached through RunPendingAction; a second run would
    // connect FinishClose twice.
    if (closing_) {
        return;
    }
    closing_ = true;
    ShowLoading();
    Singleton<ModelProvider>::Instance()->SetSetting("preferences", "preferences_geometry_1_2_1_4", saveGeometry());
    emit Singleton<UndoModuleService>::Instance()->ClearUndoStack();
    ForcePause();
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    // Connected before the request is emitted, so a reply delivered during the emit is not missed.
    connect(bus, &ModelProvider::SnRepRenderingByWorkRendering, this, &CreateMainWindow::FinishClose);
    WorkRenderingRequestEvent request;
    request.type = kReleaseRequest;
    emit bus->SnReqRenderingByWorkRendering(request);
}

void CreateMainWindow::FinishClose(const WorkRenderingResponseEvent& event) {
    // The signal also carries ordinary rendering replies, which may still arrive while closing;
    // only the release confirmation continues.
    if (event.type != kReleasedResponse) {
        return;
    }
    // Disconnected first, so a second confirmation cannot run the teardown again.
    disconnect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnRepRenderingByWorkRendering, this,
               &CreateMainWindow::FinishClose);
    HideLoading();
    Singleton<QvToast>::Instance()->Release();
    Singleton<AudioControl>::Instance()->Release();
    Singleton<AudioBridge>::Instance()->ReleaseAudioBridge();
    QV_DEBUG(LOG_CAT_CREATE) << "release edit word manager";
    Singleton<EditWordManager>::Instance()->Release();
    // Sent after the individual releases above and before the audio engine stops, so its direct
    // receivers still run with the engine up.
    emit Singleton<ModelProvider>::Instance()->SnRelease();
    StartupSeams::Get().stop_audio_engine();
    // Deferred because this runs in a slot of the window itself; deleting it here would destroy
    // the object whose method is still executing.
    deleteLater();
    QCoreApplication::exit(0);
}

}  // namespace quorvel
