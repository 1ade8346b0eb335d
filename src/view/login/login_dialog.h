#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "view/login/login_dialog_contract.h"

class QLabel;

namespace quorvel {

class LoginDialogPresenter;
class QvLoading1;
class Ui_LoginDialog;

// Login by scanning a QR code with the music app: the code, a status line, an
// overlay with a spinner while loading and a refresh icon once the code failed
// or expired. Finishes with 1 after a confirmed login, 0 otherwise.
class LoginDialog : public QDialog, public LoginDialogContract::ViewInterface {
    Q_OBJECT
public:
    static constexpr int kQrSide = 100;

    explicit LoginDialog(QWidget* parent = nullptr);
    ~LoginDialog() override;

    void InitView() override;
    void InitData() override;
    void SetQrState(int state) override;
    bool ShowQrCode(const QString& url) override;
    void LoginSuccess() override;

    LoginDialogPresenter* presenter() const { return presenter_.get(); }
    QLabel* qr_label() const { return qr_label_; }
    QLabel* refresh_icon() const { return refresh_icon_; }
    QWidget* overlay() const { return overlay_; }
    QvLoading1* spinner() const { return spinner_; }
    QLabel* tips_label() const;

signals:
    void PhoneLoginButtonClicked();
    // After every change of the QR area's state (0 to 3), for whoever watches the login.
    void SnQrStateChanged(int state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui_LoginDialog> ui_;
    std::unique_ptr<LoginDialogPresenter> presenter_;
    QLabel* qr_label_ = nullptr;
    QWidget* overlay_ = nullptr;
    QLabel* refresh_icon_ = nullptr;
    QvLoading1* spinner_ = nullptr;
};

}  // namespace quorvel
