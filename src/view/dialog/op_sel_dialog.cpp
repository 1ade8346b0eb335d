/*
 * Shows a question with the caller's title and text and reports the answer as the dialog's result,
 * accepted or rejected. The dialog deletes itself once closed, so callers should take the answer
 * from its signals and not keep the pointer.
 */
#include "view/dialog/op_sel_dialog.h"

#include "ui_op_sel_dialog.h"

namespace quorvel {

OpSelDialog::OpSelDialog(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_OpSelDialog>()) {
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->setupUi(this);
    ui_->op_title->setText(title);
    ui_->op_content->setText(text);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &OpSelDialog::cancel);
    connect(ui_->confirm_bt, &QPushButton::clicked, this, &OpSelDialog::confirm);
}

OpSelDialog::~OpSelDialog() = default;

void OpSelDialog::confirm() { accept(); }

void OpSelDialog::cancel() { reject(); }

}  // namespace quorvel
