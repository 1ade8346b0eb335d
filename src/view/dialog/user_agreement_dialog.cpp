/*
 * Ties the confirming button to a tick box and turns clicks into accept, reject or the opening of
 * a page. Toggling the box restyles the button and enables or disables it, and the click handler
 * checks the box once more before accepting.
 */
#include "view/dialog/user_agreement_dialog.h"

#include "resources/img/image_resources.h"
#include "ui_user_agreement_dialog.h"
#include "view/util/server_page.h"

namespace quorvel {

namespace {

// The form starts with the unticked look; the box's changes restyle the button.
QString PostStyle(bool active) {
    // setStyleSheet replaces the button's whole previous sheet, so the unchanged rules are
    // repeated and only the background varies.
    return QStringLiteral("QPushButton{color:white;font-size:10px;border-radius:4px;padding:5px 20px;"
                          "background-color:%1;}")
        .arg(active ? QLatin1String("#FF3A3A") : QLatin1String("#535659"));
}

}  // namespace

UserAgreementDialog::UserAgreementDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_UserAgreementDialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->post_bt, &QPushButton::clicked, this, &UserAgreementDialog::onBt1Click);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->user_agreement_bt, &QPushButton::clicked, this, &UserAgreementDialog::onAgreementClick);
    connect(ui_->privacy_policy_bt, &QPushButton::clicked, this, &UserAgreementDialog::onPrivacyClick);
    // toggled also fires when code changes the box, which clicked would not.
    connect(ui_->agree_cb, &QCheckBox::toggled, this, &UserAgreementDialog::onCb1Check);
}

UserAgreementDialog::~UserAgreementDialog() = default;

void UserAgreementDialog::onBt1Click() {
    // The slot is public and the button's state is only updated on a toggle, so an unticked box is
    // refused here too.
    if (ui_->agree_cb->isChecked()) {
        accept();
    }
}

void UserAgreementDialog::onBt2Click() { reject(); }

void UserAgreementDialog::onAgreementClick() { OpenServerPage("user_agreement_url"); }

void UserAgreementDialog::onPrivacyClick() { OpenServerPage("privacy_policy_url"); }

void UserAgreementDialog::onCb1Check() {
    const bool agreed = ui_->agree_cb->isChecked();
    ui_->post_bt->setStyleSheet(PostStyle(agreed));
    // The style changes only the look; this is what blocks the click.
    ui_->post_bt->setEnabled(agreed);
}

}  // namespace quorvel
