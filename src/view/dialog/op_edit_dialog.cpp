#include "view/dialog/op_edit_dialog.h"

#include "ui_op_edit_dialog.h"

namespace quorvel {

OpEditDialog::OpEditDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_OpEditDialog>()) {
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->confirm_bt, &QPushButton::clicked, this,
            [this] { emit ConfirmContent(ui_->content_line_edit->toPlainText()); });
    connect(ui_->confirm_bt, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &QDialog::reject);
}

OpEditDialog::~OpEditDialog() = default;

QLabel* OpEditDialog::op_title() const { return ui_->op_title; }

QTextEdit* OpEditDialog::content_line_edit() const { return ui_->content_line_edit; }

QLabel* OpEditDialog::hint_label() const { return ui_->hint_label; }

QPushButton* OpEditDialog::confirm_bt() const { return ui_->confirm_bt; }

QPushButton* OpEditDialog::cancel_bt() const { return ui_->cancel_bt; }

void OpEditDialog::SetTitle(const QString& title) { ui_->op_title->setText(title); }

void OpEditDialog::SetHint(const QString& hint) { ui_->hint_label->setText(hint); }

void OpEditDialog::SetContent(const QString& content) {
    ui_->content_line_edit->setPlainText(content);
    ui_->content_line_edit->selectAll();
    ui_->content_line_edit->setFocus(Qt::OtherFocusReason);
}

}  // namespace quorvel
