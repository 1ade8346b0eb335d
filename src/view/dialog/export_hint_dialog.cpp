/*
 * Shows a frameless choice whose buttons end exec with different codes.
 */
#include "view/dialog/export_hint_dialog.h"

#include "ui_export_hint_dialog.h"

namespace quorvel {

ExportHintDialog::ExportHintDialog() : ui_(std::make_unique<Ui_ExportHintDialog>()) {
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // 2 is neither Accepted nor Rejected, so QDialog emits finished but neither accepted nor
    // rejected.
    connect(ui_->btn_1, &QPushButton::clicked, this, [this] { done(kWithoutLabel); });
    connect(ui_->btn_2, &QPushButton::clicked, this, &QDialog::accept);
}

ExportHintDialog::~ExportHintDialog() = default;

}  // namespace quorvel
