#include "view/dialog/save_tips_dialog.h"

#include "ui_save_tips_dialog.h"

namespace quorvel {

SaveTipsDialog::SaveTipsDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_SaveTipsDialog>()) {
    ui_->setupUi(this);
    // Return saves, whichever button has the focus: the shown prompt gives it to
    // its first button, "不保存", and an auto-default button takes Return while it
    // is focused, which would drop the edits. Space still presses the focused one.
    for (QPushButton* button : {ui_->not_save_bt, ui_->cancel_bt}) {
        button->setDefault(false);
        button->setAutoDefault(false);
    }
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
