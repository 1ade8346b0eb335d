#include "view/dialog/user_agreement_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>

#include "resources/img/image_resources.h"
#include "view/dialog/dialog_form_parts.h"
#include "view/util/server_page.h"

namespace quorvel {

namespace {

QString PostStyle(bool active) {
    return QStringLiteral("QPushButton{color:white;font-size:10px;border-radius:4px;padding:5px 20px;"
                          "background-color:%1;}")
        .arg(active ? QLatin1String("#FF3A3A") : QLatin1String("#535659"));
}

const QString kLinkStyle = QStringLiteral("QPushButton{color:#468BF7;font-size:10px;border:none;background:transparent;}");

}  // namespace

UserAgreementDialog::UserAgreementDialog(QWidget* parent) : QDialog(parent) {
    using namespace dialog_form;
    InitImageResources();
    setObjectName(QStringLiteral("quorvel__UserAgreementDialog"));
    setWindowTitle(QStringLiteral("UserAgreementDialog"));
    resize(360, 216);
    setMinimumSize(360, 0);
    setMaximumWidth(360);
    setModal(true);
    QVBoxLayout* outer = Column(this, "verticalLayout", 0, {});
    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("frame_7"));
    strip->setMinimumWidth(200);
    strip->setFixedHeight(30);
    strip->setStyleSheet(QStringLiteral("#frame_7{background-color:#1C1F22;border-top-left-radius:4px;"
                                        "border-top-right-radius:4px;}"));
    QHBoxLayout* strip_layout = Row(strip, "horizontalLayout_4", 0, {17, 0, 0, 0});
    auto* title = new QLabel(QStringLiteral("关于 Corvane Vireon·Quorvel"), strip);
    title->setObjectName(QStringLiteral("label_5"));
    title->setStyleSheet(QStringLiteral("color:white;font-size:12px;"));
    title->setAlignment(Qt::AlignCenter);
    strip_layout->addWidget(title);
    outer->addWidget(strip);

    QWidget* body = StyledWidget(this, "widget",
                                 QStringLiteral("#widget{background-color:#24282C;border-bottom-left-radius:4px;"
                                                "border-bottom-right-radius:4px;}"));
    QVBoxLayout* body_layout = Column(body, "verticalLayout_2", 0, {});
    QWidget* content = StyledWidget(body, "widget_2");
    QVBoxLayout* content_layout = Column(content, "verticalLayout_3", 30, {40, 0, 40, 0});
    auto* text = new QLabel(QStringLiteral("欢迎使用Corvane Vireon·Quorvel！用户协议于2025年8月27日更新，"
                                           "请充分阅读并勾选同意后继续。"),
                            content);
    text->setObjectName(QStringLiteral("label_4"));
    text->setFixedWidth(216);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color:white;font-size:10px;"));
    content_layout->addWidget(text);
    QWidget* consent = StyledWidget(content, "widget_7");
    QHBoxLayout* consent_layout = Row(consent, "horizontalLayout_5", 2, {});
    agree_cb_ = new QCheckBox(QStringLiteral("我已阅读并同意"), consent);
    agree_cb_->setObjectName(QStringLiteral("agree_cb"));
    agree_cb_->setStyleSheet(NoticeCheckBoxStyle());
    auto* agreement = new QPushButton(QStringLiteral("用户协议"), consent);
    agreement->setObjectName(QStringLiteral("user_agreement_bt"));
    agreement->setStyleSheet(kLinkStyle);
    auto* and_label = new QLabel(QStringLiteral("和"), consent);
    and_label->setObjectName(QStringLiteral("label"));
    and_label->setStyleSheet(QStringLiteral("color:white;font-size:10px;"));
    auto* privacy = new QPushButton(QStringLiteral("隐私政策"), consent);
    privacy->setObjectName(QStringLiteral("privacy_policy_bt"));
    privacy->setStyleSheet(kLinkStyle);
    for (QWidget* part : {static_cast<QWidget*>(agree_cb_), static_cast<QWidget*>(agreement),
                          static_cast<QWidget*>(and_label), static_cast<QWidget*>(privacy)}) {
        consent_layout->addWidget(part, 0, Qt::AlignLeft);
    }
    consent_layout->addStretch();
    content_layout->addWidget(consent, 0, Qt::AlignLeft);
    body_layout->addWidget(content, 0, Qt::AlignHCenter);
    QWidget* buttons = StyledWidget(body, "widget_3");
    buttons->setMaximumHeight(60);
    QHBoxLayout* button_layout = Row(buttons, "horizontalLayout_3", 20, {0, 0, 20, 0});
    auto* cancel = new QPushButton(QStringLiteral("不同意并退出"), buttons);
    cancel->setObjectName(QStringLiteral("cancel_bt"));
    cancel->setAutoDefault(false);
    cancel->setStyleSheet(QStringLiteral("QPushButton{color:white;font-size:10px;background-color:#282C30;"
                                         "border-radius:4px;padding:5px 20px;}"));
    post_bt_ = new QPushButton(QStringLiteral("同意并继续"), buttons);
    post_bt_->setObjectName(QStringLiteral("post_bt"));
    post_bt_->setAutoDefault(false);
    post_bt_->setStyleSheet(PostStyle(false));
    button_layout->addWidget(cancel);
    button_layout->addWidget(post_bt_);
    body_layout->addWidget(buttons, 0, Qt::AlignRight);
    outer->addWidget(body);

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(post_bt_, &QPushButton::clicked, this, &UserAgreementDialog::onBt1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(agreement, &QPushButton::clicked, this, &UserAgreementDialog::onAgreementClick);
    connect(privacy, &QPushButton::clicked, this, &UserAgreementDialog::onPrivacyClick);
    connect(agree_cb_, &QCheckBox::toggled, this, &UserAgreementDialog::onCb1Check);
}

void UserAgreementDialog::onBt1Click() {
    if (agree_cb_->isChecked()) {
        accept();
    }
}

void UserAgreementDialog::onBt2Click() { reject(); }

void UserAgreementDialog::onAgreementClick() { OpenServerPage("user_agreement_url"); }

void UserAgreementDialog::onPrivacyClick() { OpenServerPage("privacy_policy_url"); }

void UserAgreementDialog::onCb1Check() {
    const bool agreed = agree_cb_->isChecked();
    post_bt_->setStyleSheet(PostStyle(agreed));
    post_bt_->setEnabled(agreed);
}

}  // namespace quorvel
