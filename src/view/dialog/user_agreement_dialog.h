#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_UserAgreementDialog;

// Asks for the user agreement and the privacy policy before a login. It stores
// nothing: "同意并继续" accepts only with the box ticked; "不同意并退出" and Escape
// reject. The two pages open from the addresses in group "server" of the
// settings (user_agreement_url, privacy_policy_url); an empty address opens
// nothing.
class UserAgreementDialog : public QDialog {
    Q_OBJECT
public:
    explicit UserAgreementDialog(QWidget* parent = nullptr);
    ~UserAgreementDialog() override;

public slots:
    void onBt1Click();
    void onBt2Click();
    void onAgreementClick();
    void onPrivacyClick();
    void onCb1Check();

private:
    std::unique_ptr<Ui_UserAgreementDialog> ui_;
};

}  // namespace quorvel
