/*
 * Wires the import question's two buttons to the dialog's result: post accepts, cancel rejects.
 */
#include "view/dialog/import_pre_dialog.h"

#include "resources/img/image_resources.h"
#include "ui_import_pre_dialog.h"

namespace quorvel {

ImportPreDialog::ImportPreDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_ImportPreDialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Either button also ends the dialog's life, so a pointer to it must not be used after it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->post_bt, &QPushButton::clicked, this, &ImportPreDialog::onPost);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &ImportPreDialog::onCancel);
}

ImportPreDialog::~ImportPreDialog() = default;

void ImportPreDialog::onPost() { accept(); }

void ImportPreDialog::onCancel() { reject(); }

}  // namespace quorvel
