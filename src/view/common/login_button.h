#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QString>

#include "view/common/avatar_icon.h"

namespace quorvel {

// The start page's account button: the avatar, the user's name (shortened with
// "..." past 97 px) or "点击登录账户", and for a signed-in user a logout icon that
// shows while the mouse is over the button.
class LoginButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kMaxNameWidth = 97;

    explicit LoginButton(QWidget* parent = nullptr);

    void UpdateUserInfo();
    void UpdateAvatar();

    // Signed in: the account holds both tokens and the union id.
    static bool IsLoggedIn();
    // The name as shown: whole when it fits the width, else cut and ended with "...".
    static QString ElidedName(const QString& name, const QFontMetrics& metrics, int max_width);

    const QLabel& name_label() const { return name_label_; }
    const QLabel& logout_label() const { return logout_label_; }
    const AvatarIcon& avatar() const { return avatar_; }

signals:
    void SnLogoutClickedByLoginBt();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHBoxLayout* layout_ = nullptr;
    AvatarIcon avatar_;
    QPixmap default_avatar_;
    QLabel logout_label_;
    QPixmap logout_pixmap_;
    QLabel name_label_;
    const QString logged_out_text_;
    int max_name_width_ = kMaxNameWidth;
    const QString logout_label_style_;
    const QString name_label_style_;
};

}  // namespace quorvel
