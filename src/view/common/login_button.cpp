/*
 * Keeps an avatar, a name label and a logout icon in step with the UserAccount singleton.
 * UpdateUserInfo() does the whole refresh: the avatar, then the measured and possibly cut name,
 * then the icon's place in the layout and the fixed size of the parent widget. Nothing here
 * listens to the account, so code that changes it has to call UpdateUserInfo() afterwards. The
 * hover handlers ask IsLoggedIn() again on their own, and eventFilter() turns a left press on the
 * icon into SnLogoutClickedByLoginBt().
 */
#include "view/common/login_button.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>

#include "models/account/user_account.h"
#include "resources/img/image_resources.h"
#include "util/singleton.h"

namespace quorvel {

LoginButton::LoginButton(QWidget* parent)
    : QPushButton(parent),
      logged_out_text_(QStringLiteral("点击登录账户")),
      logout_label_style_(QStringLiteral("background-color:transparent;")),
      name_label_style_(QStringLiteral("background-color:transparent;border:none;border-radius:0px;"
                                       "color:rgba(255, 255, 255, 0.64);font-size:12px;")) {
    InitImageResources();
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(18, 0, 10, 0);
    layout_->setSpacing(0);

    // The avatar and the labels are members as well as child widgets. They are destroyed before
    // the QWidget base, so they have left its child list by the time it deletes what remains
    // there.
    avatar_.setParent(this);
    avatar_.setFixedSize(32, 32);
    avatar_.set_border_width(1);
    avatar_.set_border_color(QColor(83, 86, 89));
    default_avatar_ = QPixmap(QStringLiteral(":/img/home/login_default"));

    logout_label_.setParent(this);
    logout_label_.setFixedSize(30, 30);
    logout_pixmap_ = QIcon(QStringLiteral(":/img/home/%1").arg(QStringLiteral("login_out"))).pixmap(QSize(30, 30));
    logout_label_.setPixmap(logout_pixmap_);
    logout_label_.setStyleSheet(logout_label_style_);
    logout_label_.hide();
    // A QLabel has no clicked signal, so presses on the icon are caught in eventFilter().
    logout_label_.installEventFilter(this);

    name_label_.setParent(this);
    name_label_.setStyleSheet(name_label_style_);
    name_label_.setText(logged_out_text_);

    layout_->addWidget(&avatar_, 0, Qt::AlignVCenter);
    layout_->addSpacing(5);
    layout_->addWidget(&name_label_, 0, Qt::AlignVCenter);
    layout_->addSpacing(2);
    UpdateUserInfo();
}

bool LoginButton::IsLoggedIn() {
    const UserAccount* account = Singleton<UserAccount>::Instance();
    return !account->access_token().isEmpty() && !account->refresh_token().isEmpty() &&
           !account->union_id().isEmpty();
}

void LoginButton::UpdateAvatar() {
    if (!IsLoggedIn()) {
        avatar_.setPixmap(default_avatar_);
        return;
    }
    // The account answers with the stock avatars' and missing files' fallback itself.
    const QPixmap picture(Singleton<UserAccount>::Instance()->GetAvatarImagePath());
    avatar_.setPixmap(picture.isNull() ? default_avatar_ : picture);
}

QString LoginButton::ElidedName(const QString& name, const QFontMetrics& metrics, int max_width) {
    if (metrics.boundingRect(name).width() <= max_width) {
        return name;
    }
    const QString ellipsis = QStringLiteral("...");
    // With max_width 97 and an ellipsis 9 px wide, limit is 88: characters are added until the
    // text measures 88 or more, then the last one goes. If limit is 0 or less the loop never runs,
    // chop() leaves the empty string alone and the result is just "...".
    const int limit = max_width - metrics.boundingRect(ellipsis).width();
    QString built;
    int i = 0;
    // The test comes before each append, so the character that reaches the limit
    // is still taken, then dropped below.
    while (i < name.size() && metrics.boundingRect(built).width() < limit) {
        built += name[i];
        // Keep a surrogate pair whole.
        if (name[i].isHighSurrogate() && i + 1 < name.size()) {
            built += name[++i];
        }
        ++i;
    }
    built.chop(built.size() >= 2 && built.back().isLowSurrogate() ? 2 : 1);
    return built + ellipsis;
}

void LoginButton::UpdateUserInfo() {
    UpdateAvatar();
    const bool logged_in = IsLoggedIn();
    const QString text = logged_in ? Singleton<UserAccount>::Instance()->name() : logged_out_text_;
    const QFontMetrics metrics(name_label_.font());
    const int width = metrics.boundingRect(text).width();
    if (logged_in) {
        if (layout_->indexOf(&logout_label_) < 0) {
            layout_->addWidget(&logout_label_, 0, Qt::AlignVCenter);
        }
        const bool cut = width > max_name_width_;
        name_label_.setText(ElidedName(text, metrics, max_name_width_));
        name_label_.setFixedWidth(cut ? max_name_width_ : width);
        name_label_.adjustSize();
        if (parentWidget() != nullptr) {
            // The width counts the icon's room even while it is hidden, so hovering does not
            // resize the parent: a 60 px name gives 160 by 50, a cut one 197 by 50.
            parentWidget()->setFixedSize(name_label_.width() + 100, 50);
        }
        return;
    }
    // Leaving a layout does not hide a widget, hence the separate hide(). If the icon was never
    // added, the removal does nothing.
    layout_->removeWidget(&logout_label_);
    logout_label_.hide();
    name_label_.setText(text);
    name_label_.setFixedWidth(width);
    name_label_.adjustSize();
    if (parentWidget() != nullptr) {
        parentWidget()->setFixedSize(name_label_.width() + 80, 50);
    }
}

void LoginButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    if (IsLoggedIn()) {
        logout_label_.show();
        logout_label_.setEnabled(true);
    }
}

void LoginButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    if (IsLoggedIn() && logout_label_.isVisible()) {
        logout_label_.setEnabled(false);
        logout_label_.hide();
    }
}

bool LoginButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &logout_label_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit SnLogoutClickedByLoginBt();
        // Consuming the press keeps it from going on to the button, which would otherwise start a
        // click of its own.
        return true;
    }
    return QPushButton::eventFilter(watched, event);
}

}  // namespace quorvel
