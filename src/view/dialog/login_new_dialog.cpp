#include "view/dialog/login_new_dialog.h"

#include "models/account/user_account.h"
#include "models/network/network_urls.h"
#include "ui_login_new_dialog.h"
#include "util/singleton.h"
#include "view/common/dialog_seams.h"
#include "view/common/qv_toast.h"
#include "view/dialog/preferences_setting_dialog.h"

namespace quorvel {

LoginNewDialog::LoginNewDialog(QWidget* parent, LoginCallbackServer::PortSource ports)
    : QDialog(parent), ui_(std::make_unique<Ui_LoginNewDialog>()) {
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &LoginNewDialog::cancel);
    connect(ui_->settings_bt, &QPushButton::clicked, this, &LoginNewDialog::openSettings);
    // The wait has nothing Return could confirm: neither button answers it, where
    // the first would open the settings over the wait.
    for (QPushButton* button : {ui_->settings_bt, ui_->cancel_bt}) {
        button->setAutoDefault(false);
    }
    StartCallbackServer(std::move(ports));
}

LoginNewDialog::~LoginNewDialog() = default;

void LoginNewDialog::StartCallbackServer(LoginCallbackServer::PortSource ports) {
    server_ = new LoginCallbackServer(this, std::move(ports));
    if (!server_->Start()) {
        // The dialog waits until cancelled; no browser is opened.
        if (const auto& toast = DialogSeams::Get().toast) {
            toast(kToastError, tr("登录失败，请重新尝试～"));
        }
        return;
    }
    connect(server_, &LoginCallbackServer::TokensReceived, this, [this](const QString& access, const QString& refresh) {
        Singleton<UserAccount>::Instance()->SaveLoginTokens(access, refresh);
        accept();
    });
    const auto& open_page = DialogSeams::Get().open_web_page;
    if (open_page && !open_page(UnionLoginUrl() + QStringLiteral("?redirect=") + server_->RedirectAddress())) {
        // No browser will ever call back (the opener has said why): no waiting.
        // Queued, as the opener shows the dialog only after building it.
        QMetaObject::invokeMethod(this, &LoginNewDialog::cancel, Qt::QueuedConnection);
    }
}

void LoginNewDialog::cancel() {
    server_->Close();
    reject();
}

void LoginNewDialog::openSettings() {
    // Normal mode: the general tab.
    (new PreferencesSettingDialog(this, false))->open();
}

}  // namespace quorvel
