/*
 * Fills a designer form with the keyboard notice and its shortcut, and ties all three buttons to
 * reject, so the dialog's result does not tell which one was pressed.
 */
#include "view/guide/function_update_dialog.h"

#include <QKeySequence>

#include "ui_function_update_dialog.h"

namespace quorvel {

FunctionUpdateDialog::FunctionUpdateDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_FunctionUpdateDialog>()) {
    ui_->setupUi(this);
    setFixedSize(520, 210);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    ui_->content_label->setText(
        QStringLiteral("  Midi键盘已上线！\n\n  您可选择插入外接midi键盘或点击「视图」-「虚拟键盘」体验（快捷键 %1）")
            .arg(KeyboardShortcutText()));
    for (QPushButton* button : {ui_->close_btn, ui_->cancel_btn, ui_->try_btn}) {
        connect(button, &QPushButton::clicked, this, &QDialog::reject);
    }
}

// Defined here, where the form's type is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
FunctionUpdateDialog::~FunctionUpdateDialog() = default;

QString FunctionUpdateDialog::KeyboardShortcutText() {
    return QKeySequence(Qt::CTRL | Qt::Key_K).toString(QKeySequence::NativeText);
}

}  // namespace quorvel
