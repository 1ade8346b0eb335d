/*
 * Runs a two-button notice in which onPost saves a preference and accepts, while onCancel just
 * rejects. The dialog deletes itself after closing, so the choice outlives it only in the
 * settings.
 */
#include "view/dialog/import_bgm_dialog.h"

#include "models/provider/model_provider.h"
#include "resources/img/image_resources.h"
#include "ui_import_bgm_dialog.h"
#include "util/singleton.h"

namespace quorvel {

ImportBgmDialog::ImportBgmDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_ImportBgmDialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->post_bt, &QPushButton::clicked, this, &ImportBgmDialog::onPost);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &ImportBgmDialog::onCancel);
}

ImportBgmDialog::~ImportBgmDialog() = default;

void ImportBgmDialog::onPost() {
    // The box is stored inverted: ticked writes false, unticked writes true. It is read before
    // accept, while the form is surely still there.
    Singleton<ModelProvider>::Instance()->SetSetting("preferences", "preferences_material_set_bpm_1",
                                                     !ui_->impot_lrc_cb->isChecked());
    accept();
}

void ImportBgmDialog::onCancel() { reject(); }

}  // namespace quorvel
