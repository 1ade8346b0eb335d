#include "view/dialog/create_agreement1_dialog.h"

#include "resources/img/image_resources.h"
#include "ui_create_agreement1_dialog.h"

namespace quorvel {

CreateAgreement1Dialog::CreateAgreement1Dialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_CreateAgreement1Dialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->post_bt, &QPushButton::clicked, this, &CreateAgreement1Dialog::OnPost);
}

CreateAgreement1Dialog::~CreateAgreement1Dialog() = default;

void CreateAgreement1Dialog::OnPost() {
    // Accept first: the flag is recorded while the dialog still exists, and the
    // caller's exec has its result either way.
    accept();
    if (ui_->not_show_cb->isChecked()) {
        emit haveShowClick();
    }
}

}  // namespace quorvel
