/*
 * Collects a file name and a folder for a MIDI export. The constructor fills them in from the
 * current work's path and the stored setting, ChooseFolder may replace the folder, and onPost
 * reads both back, checks them and emits them. The folder is read from folder_ and not from the
 * label, whose visible text may be shortened.
 */
#include "view/dialog/export_midi_dialog.h"

#include <QDir>
#include <QFileInfo>

#include "models/provider/model_provider.h"
#include "models/works/user_work_center.h"
#include "resources/img/image_resources.h"
#include "ui_export_midi_dialog.h"
#include "util/singleton.h"
#include "view/common/elided_label_text.h"
#include "view/common/qv_toast.h"
#include "view/dialog/audio_export_job.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/export_folder.h"

namespace quorvel {

namespace {

constexpr char kMidiFolderKey[] = "preferences_export_midi_path";

}  // namespace

QString MidiExportStartName(const QString& work_path) {
    // The later of the two wins, so a path mixing '/' with the platform's own separator is still
    // cut at its last one.
    const int separator = std::max(work_path.lastIndexOf(QLatin1Char('/')), work_path.lastIndexOf(QDir::separator()));
    if (separator < 0 || separator == work_path.size() - 1) {
        return work_path;
    }
    const int dot = work_path.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last separator. "/songs/demo.v2.mid" has its separator at 6 and
    // last dot at 14, giving "demo.v2"; in "/a.b/song" the dot belongs to the folder and the name
    // stays "song".
    const int end = dot > separator ? dot : work_path.size();
    return work_path.mid(separator + 1, end - separator - 1);
}

QString MidiExportPath(const QString& folder, const QString& file_name) {
    return folder + QDir::separator() + ExportFileName(file_name, QStringLiteral(".mid"));
}

ExportMidiDialog::ExportMidiDialog() : QDialog(nullptr), ui_(std::make_unique<Ui_ExportMidiDialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The dialog deletes itself after closing, so it must be created with new and not used once
    // exec has returned.
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->file_save_bt->setIcon(QIcon(QStringLiteral(":/img/tips/open_file")));
    ui_->post_bt->setShortcut(QKeySequence(Qt::Key_Return));

    // A deep folder is longer than its box: the label shows it shortened in the
    // middle, so the folder's own name stays readable, and whole as its tooltip.
    folder_ = new ElidedLabelText(ui_->file_path_label, Qt::ElideMiddle);
    folder_->SetText(ExportFolder::StoredOr(
        Singleton<ModelProvider>::Instance()->GetStringSetting("preferences", kMidiFolderKey, QString())));
    const UserWorkCenter* works = Singleton<UserWorkCenter>::Instance();
    ui_->file_name_edit->setText(MidiExportStartName(works->GetWorkFilePath(works->current_work_id())));

    connect(ui_->file_save_bt, &QPushButton::clicked, this, &ExportMidiDialog::ChooseFolder);
    connect(ui_->post_bt, &QPushButton::clicked, this, &ExportMidiDialog::onPost);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &ExportMidiDialog::onCancel);
}

ExportMidiDialog::~ExportMidiDialog() = default;

void ExportMidiDialog::ChooseFolder() {
    const QString folder = DialogSeams::Get().choose_export_folder(this, tr("选择导出目录"), folder_->text());
    // An empty answer leaves the current folder in place.
    if (!folder.isEmpty()) {
        folder_->SetText(folder);
    }
}

void ExportMidiDialog::onPost() {
    const QString name = ui_->file_name_edit->text();
    const QString folder = folder_->text();
    if (name.isEmpty() || folder.isEmpty()) {
        DialogSeams::Get().toast(kToastError, tr("路径或文件名不能为空哦"));
        return;
    }
    if (const QString problem = ExportFolder::Problem(folder); !problem.isEmpty()) {
        DialogSeams::Get().toast(kToastError, problem);
        return;
    }
    // Asks about the path MidiExportPath builds, not the name as typed, since the two can differ.
    // An answer of 0 returns to the open dialog with nothing stored.
    if (QFileInfo::exists(MidiExportPath(folder, name)) && DialogSeams::Get().confirm_overwrite(this) == 0) {
        return;
    }
    accept();
    Singleton<ModelProvider>::Instance()->SetSetting("preferences", kMidiFolderKey, folder);
    // The name goes out as typed; a receiver gets the path checked above by passing both values to
    // MidiExportPath.
    emit postSettingResult(name, folder);
}

void ExportMidiDialog::onCancel() { reject(); }

}  // namespace quorvel
