#include "view/dialog/save_tips_dialog.h"

#include "ui_save_tips_dialog.h"

namespace quorvel {

SaveTipsDialog::SaveTipsDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_SaveTipsDialog>()) {
    ui_->setupUi(this);
    ui_->not_save_bt->setDefault(false);
    // Return saves: without a default of its own the shown prompt would make its
    // first auto-default button, "不保存", the default, and Return would drop the edits.
    ui_->save_bt->setDefault(true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->save_bt, &QPushButton::clicked, this, [this] { done(kSave); });
    connect(ui_->not_save_bt, &QPushButton::clicked, this, [this] { done(kDontSave); });
    connect(ui_->cancel_bt, &QPushButton::clicked, this, [this] { done(kCancel); });
}

SaveTipsDialog::~SaveTipsDialog() = default;

void SaveTipsDialog::reject() { done(kCancel); }

}  // namespace quorvel
