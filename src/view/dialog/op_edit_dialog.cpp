/*
 * Asks for a piece of text and hands it out through ConfirmContent. Return in the edit and the
 * confirm button take the same path into Confirm, where an optional refusal function set by the
 * caller can hold the text back. Only an accepted text is emitted, and the dialog closes after
 * that, deleting itself; the cancel button rejects without a signal.
 */
#include "view/dialog/op_edit_dialog.h"

#include "ui_op_edit_dialog.h"
#include "view/common/command_keys.h"

#include <QKeyEvent>

namespace quorvel {

OpEditDialog::OpEditDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_OpEditDialog>()) {
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->confirm_bt, &QPushButton::clicked, this, &OpEditDialog::Confirm);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &QDialog::reject);
    // Every text typed here is one line (a name, an address, a row of lyrics), so
    // Return confirms instead of breaking the line; a pasted break still arrives.
    ui_->content_line_edit->installEventFilter(this);
}

OpEditDialog::~OpEditDialog() = default;

void OpEditDialog::Confirm() {
    const QString content = ui_->content_line_edit->toPlainText();
    // An empty answer from the refusal function means the text is accepted. With no function set,
    // every text passes, an empty one included.
    const QString refused = refusal_ ? refusal_(content) : QString();
    if (!refused.isEmpty()) {
        SetHint(refused);
        ui_->content_line_edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    emit ConfirmContent(content);
    accept();
}

void OpEditDialog::SetRefusal(std::function<QString(const QString&)> refusal) { refusal_ = std::move(refusal); }

bool OpEditDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->content_line_edit && event->type() == QEvent::KeyPress) {
        // Only the key is looked at, not its modifiers, so Shift+Return confirms too. Going
        // through click() means a disabled confirm button also stops Return, and returning true
        // keeps the line break out of the text.
        if (IsReturnKey(static_cast<QKeyEvent*>(event)->key())) {
            ui_->confirm_bt->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QLabel* OpEditDialog::op_title() const { return ui_->op_title; }

QTextEdit* OpEditDialog::content_line_edit() const { return ui_->content_line_edit; }

QLabel* OpEditDialog::hint_label() const { return ui_->hint_label; }

QPushButton* OpEditDialog::confirm_bt() const { return ui_->confirm_bt; }

QPushButton* OpEditDialog::cancel_bt() const { return ui_->cancel_bt; }

void OpEditDialog::SetTitle(const QString& title) { ui_->op_title->setText(title); }

void OpEditDialog::SetHint(const QString& hint) { ui_->hint_label->setText(hint); }

void OpEditDialog::SetContent(const QString& content) {
    ui_->content_line_edit->setPlainText(content);
    // Selected in full, so that typing replaces the given text at once.
    ui_->content_line_edit->selectAll();
    ui_->content_line_edit->setFocus(Qt::OtherFocusReason);
}

}  // namespace quorvel
