#include "view/dialog/vocal_bgm_separate_dialog.h"

#include <QIcon>

#include "models/provider/model_provider.h"
#include "ui_vocal_bgm_separate_dialog.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/export_folder.h"

namespace quorvel {

namespace {

constexpr char kSeparateFolderKey[] = "preferences_export_bgm_split_path";

}  // namespace

VocalBgmSeparateDialog::VocalBgmSeparateDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_VocalBgmSeparateDialog>()) {
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->file_save_bt->setIcon(QIcon(QStringLiteral(":/img/tips/open_file")));
    ui_->file_save_bt->setIconSize(QSize(14, 14));
    ui_->file_save_bt->setStyleSheet(QStringLiteral("border:none;"));
    connect(ui_->file_save_bt, &QPushButton::clicked, this, &VocalBgmSeparateDialog::ChooseFolder);
    connect(ui_->post_bt, &QPushButton::clicked, this, &VocalBgmSeparateDialog::onPost);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &VocalBgmSeparateDialog::onCancel);
    // Return confirms wherever the focus is: as the shortcut while the window is
    // active, and as the default button of the dialog's own key handling.
    ui_->post_bt->setShortcut(Qt::Key_Return);
    ui_->post_bt->setDefault(true);
    ui_->cancel_bt->setAutoDefault(false);

    ui_->file_path_label->setText(ExportFolder::StoredOr(
        Singleton<ModelProvider>::Instance()->GetStringSetting("preferences", kSeparateFolderKey, QString())));
}

VocalBgmSeparateDialog::~VocalBgmSeparateDialog() = default;

QString VocalBgmSeparateDialog::folder() const { return ui_->file_path_label->text(); }

void VocalBgmSeparateDialog::ChooseFolder() {
    const auto& choose = DialogSeams::Get().choose_export_folder;
    const QString chosen = choose ? choose(this, QStringLiteral("选择导出目录"), folder()) : QString();
    if (!chosen.isEmpty()) {
        ui_->file_path_label->setText(chosen);
    }
}

void VocalBgmSeparateDialog::onPost() {
    const QString path = folder();
    if (path.isEmpty()) {
        if (const auto& toast = DialogSeams::Get().toast) {
            toast(kToastError, QStringLiteral("路径不能为空哦"));
        }
        return;
    }
    // The job's results are written here when it ends: a folder that cannot take
    // them is refused now, by name, not after the upload and the wait.
    if (const QString problem = ExportFolder::Problem(path); !problem.isEmpty()) {
        if (const auto& toast = DialogSeams::Get().toast) {
            toast(kToastError, problem);
        }
        return;
    }
    Singleton<ModelProvider>::Instance()->SetSetting("preferences", kSeparateFolderKey, path);
    emit postSettingResult(path, ui_->radioButton_2->isChecked() ? QStringLiteral("mp3") : QStringLiteral("wav"));
    accept();
}

void VocalBgmSeparateDialog::onCancel() { reject(); }

}  // namespace quorvel
