#pragma once

#include <QDialog>

#include <memory>

#include "view/dialog/login_callback_server.h"

namespace quorvel {

class Ui_LoginNewDialog;

// The browser login: opens the account service's login page in the system
// browser with a redirect to the local callback server, stores the token pair
// the redirect brings and closes with 1. "设置" opens the preferences, "取消"
// stops the server and closes with 0. Frameless, deleted when closed.
class LoginNewDialog : public QDialog {
    Q_OBJECT
public:
    // `ports` picks the ports the callback server tries (tests); by default random.
    explicit LoginNewDialog(QWidget* parent = nullptr, LoginCallbackServer::PortSource ports = {});
    ~LoginNewDialog() override;

    // The callback server; null until started.
    LoginCallbackServer* callback_server() const { return server_; }

public slots:
    void cancel();
    void openSettings();

private:
    void StartCallbackServer(LoginCallbackServer::PortSource ports);

    std::unique_ptr<Ui_LoginNewDialog> ui_;
    LoginCallbackServer* server_ = nullptr;
};

}  // namespace quorvel
