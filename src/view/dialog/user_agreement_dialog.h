#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <memory>

namespace quorvel {

class Ui_UserAgreementDialog;

// Asks for the user agreement and the privacy policy before a login. It stores
// nothing: "同意并继续" accepts only with the box ticked; "不同意并退出" and Escape
// reject. The two pages open from the addresses in group "server" of the
// settings (user_agreement_url, privacy_policy_url); an empty address opens
// nothing. A press in the double-click time after it shows is the second press
// of the double click that opened it (a row of the start page): it ticks, agrees
// or quits nothing.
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

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui_UserAgreementDialog> ui_;
    QElapsedTimer shown_;
};

}  // namespace quorvel
