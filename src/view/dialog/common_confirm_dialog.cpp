/*
 * Loads the form into a dialog without parent and turns its two buttons into the dialog result.
 */
#include "view/dialog/common_confirm_dialog.h"

#include "ui_common_confirm_dialog.h"

namespace quorvel {

CommonConfirmDialog::CommonConfirmDialog() : QDialog(nullptr), ui_(std::make_unique<Ui_CommonConfirmDialog>()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->post_bt, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because unique_ptr needs the complete form class to delete it, and the header only
// declares that class.
CommonConfirmDialog::~CommonConfirmDialog() = default;

QLabel* CommonConfirmDialog::message_label() const { return ui_->label_2; }

QPushButton* CommonConfirmDialog::cancel_button() const { return ui_->cancel_bt; }

}  // namespace quorvel
