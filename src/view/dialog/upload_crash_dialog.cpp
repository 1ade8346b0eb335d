/*
 * Records the user's answer about a crash in the settings group crash_with_log and reports it as
 * accept or reject. The dump id and work id play no part in the slots; they are only carried for
 * the caller to read back.
 */
#include "view/dialog/upload_crash_dialog.h"

#include <QDir>
#include <QUrl>

#include "models/provider/model_provider.h"
#include "resources/img/image_resources.h"
#include "ui_upload_crash_dialog.h"
#include "util/data_paths.h"
#include "util/singleton.h"
#include "view/util/web_link.h"

namespace quorvel {

namespace {

constexpr char kCrashGroup[] = "crash_with_log";

}  // namespace

UploadCrashDialog::UploadCrashDialog(const QString& dump_id, int work_id, QWidget* parent)
    : QDialog(parent), dump_id_(dump_id), work_id_(work_id), ui_(std::make_unique<Ui_UploadCrashDialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->open_log_bt, &QPushButton::clicked, this, &UploadCrashDialog::onOpenLog);
    connect(ui_->post_bt, &QPushButton::clicked, this, &UploadCrashDialog::onPost);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &UploadCrashDialog::onCancel);
    connect(ui_->close_bt, &QPushButton::clicked, this, &UploadCrashDialog::onCancel);
}

UploadCrashDialog::~UploadCrashDialog() = default;

void UploadCrashDialog::onOpenLog() {
    // The dialog stays open, so the user can look at the folder before answering.
    const QString folder = DataPaths::SubDir(QStringLiteral("win"));
    OpenWithSystem(QUrl::fromLocalFile(folder), QDir::toNativeSeparators(folder));
}

void UploadCrashDialog::onPost() {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    // Both choices are written before accept(), so a handler of `accepted` already finds them in
    // the settings.
    bus->SetSetting(kCrashGroup, "cl_is_nr_show_upload_crash_tips", ui_->no_rem_cb->isChecked());
    bus->SetSetting(kCrashGroup, "cl_is_upload_crash_pro_file", ui_->upload_project_cb->isChecked());
    accept();
}

void UploadCrashDialog::onCancel() {
    // Only the id is overwritten, with an empty string; the state of the two boxes is dropped.
    Singleton<ModelProvider>::Instance()->SetSetting(kCrashGroup, "cl_latest_crash_dump_id", QString());
    reject();
}

}  // namespace quorvel
