/*
 * Binds the form's two buttons to the dialog result and leaves the check box to be read through
 * IsDeleteLocalFiles.
 */
#include "view/dialog/delete_work_dialog.h"

#include "resources/img/image_resources.h"
#include "ui_delete_work_dialog.h"

namespace quorvel {

DeleteWorkDialog::DeleteWorkDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_DeleteWorkDialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    // On Windows a translucent background works only on a frameless window, so this flag and
    // WA_TranslucentBackground belong together.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->ok_btn_, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cancel_btn_, &QPushButton::clicked, this, &QDialog::reject);
}

DeleteWorkDialog::~DeleteWorkDialog() = default;

bool DeleteWorkDialog::IsDeleteLocalFiles() const { return ui_->delete_cbx_->isChecked(); }

void DeleteWorkDialog::OnMakeSure() { accept(); }

void DeleteWorkDialog::OnCancel() { reject(); }

}  // namespace quorvel
