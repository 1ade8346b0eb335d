#include "view/login/login_dialog.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "resources/img/image_resources.h"
#include "view/common/card_layout.h"
#include "view/common/qv_loading1.h"
#include "view/dialog/dialog_form_parts.h"
#include "view/login/login_dialog_presenter.h"
#include "view/login/qr_code_image.h"

namespace quorvel {

namespace {

QLabel* HintText(QWidget* parent, const QString& text, const char* color = "#BCBEBF") {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:12px;background:transparent;").arg(QLatin1String(color)));
    return label;
}

}  // namespace

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent) {
    InitImageResources();
    BuildForm();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    presenter_ = std::make_unique<LoginDialogPresenter>(this);
    presenter_->InitSn();
    connect(findChild<QPushButton*>(QStringLiteral("phone_login_button")), &QPushButton::clicked, this, [this] {
        presenter_->StopQueryQr();
        emit PhoneLoginButtonClicked();
        reject();
    });
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::BuildForm() {
    using namespace dialog_form;
    setObjectName(QStringLiteral("quorvel__LoginDialog"));
    setFixedSize(360, 256);
    QVBoxLayout* outer = Column(this, "verticalLayout", 0, {});
    QWidget* strip = StyledWidget(this, "widget_2",
                                  QStringLiteral("#widget_2{background-color:#1C1F22;border-top-left-radius:4px;"
                                                 "border-top-right-radius:4px;}"));
    strip->setFixedHeight(30);
    QHBoxLayout* strip_layout = Row(strip, "horizontalLayout", 0, {16, 0, 10, 0});
    strip_layout->addStretch();
    auto* title = new QLabel(QStringLiteral("扫码登录"), strip);
    title->setStyleSheet(QStringLiteral("color:white;font-size:12px;"));
    strip_layout->addWidget(title);
    strip_layout->addStretch();
    QPushButton* close = Button(strip, "close_bt", QString(), {16, 16}, QStringLiteral("border:none;"));
    close->setIcon(QIcon(QStringLiteral(":/img/tips/close")));
    strip_layout->addWidget(close);
    outer->addWidget(strip);

    QWidget* body = StyledWidget(this, "parent_layout",
                                 QStringLiteral("#parent_layout{background-color:#24282C;"
                                                "border-bottom-left-radius:4px;border-bottom-right-radius:4px;}"));
    QVBoxLayout* body_layout = Column(body, "verticalLayout_2", 10, {0, 14, 0, 6});
    auto* hint = new QWidget(body);
    QHBoxLayout* hint_layout = Row(hint, "horizontalLayout_2", 4, {});
    hint_layout->addStretch();
    hint_layout->addWidget(HintText(hint, QStringLiteral("请使用")));
    auto* icon = new QLabel(hint);
    icon->setFixedSize(12, 12);
    icon->setPixmap(QIcon(QStringLiteral(":/img/tips/corvane_icon")).pixmap(12, 12));
    hint_layout->addWidget(icon);
    hint_layout->addWidget(HintText(hint, QStringLiteral("Corvane VireonAPP"), "#FF3A3A"));
    hint_layout->addWidget(HintText(hint, QStringLiteral("扫码登录")));
    hint_layout->addStretch();
    body_layout->addWidget(hint);
    qr_layout_ = new QWidget(body);
    qr_layout_->setObjectName(QStringLiteral("qr_layout_"));
    qr_layout_->setFixedSize(108, 108);
    body_layout->addWidget(qr_layout_, 0, Qt::AlignHCenter);
    QPushButton* phone = Button(body, "phone_login_button", QStringLiteral("手机号登录/注册"), {134, 30},
                                QStringLiteral("color:white;font-size:14px;background-color:#FF3A3A;border-radius:4px;"));
    body_layout->addWidget(phone, 0, Qt::AlignHCenter);
    tips_lb_ = new QLabel(QStringLiteral("二维码加载中"), body);
    tips_lb_->setObjectName(QStringLiteral("tips_lb_"));
    tips_lb_->setFixedHeight(20);
    tips_lb_->setAlignment(Qt::AlignCenter);
    tips_lb_->setStyleSheet(QStringLiteral("color:white;font-size:10px;background:transparent;"));
    body_layout->addWidget(tips_lb_);
    outer->addWidget(body);
}

void LoginDialog::InitView() {
    auto* cards = new CardLayout();
    cards->setSpacing(0);
    qr_label_ = new QLabel();
    qr_label_->setObjectName(QStringLiteral("qr_label_"));
    qr_label_->setAlignment(Qt::AlignCenter);
    qr_label_->setStyleSheet(QStringLiteral("border:4px solid white;"));
    qr_label_->setPixmap(QIcon(QStringLiteral(":/img/tips/fade_qr_code")).pixmap(QSize(108, 108), devicePixelRatioF()));
    cards->addWidget(qr_label_);
    overlay_ = new QWidget();
    overlay_->setObjectName(QStringLiteral("qr_overlay_"));
    overlay_->setFixedSize(108, 108);
    overlay_->setAttribute(Qt::WA_StyledBackground);
    overlay_->setAutoFillBackground(true);
    overlay_->setStyleSheet(QStringLiteral("background-color:#99000000"));
    auto* overlay_layout = new QVBoxLayout(overlay_);
    overlay_layout->setSpacing(0);
    overlay_layout->setContentsMargins(0, 0, 0, 0);
    overlay_layout->setAlignment(Qt::AlignCenter);
    refresh_icon_ = new QLabel(overlay_);
    refresh_icon_->setObjectName(QStringLiteral("refresh_icon_"));
    refresh_icon_->setFixedSize(40, 40);
    refresh_icon_->setStyleSheet(QStringLiteral("background:#00000000;"));
    refresh_icon_->setPixmap(QIcon(QStringLiteral(":/img/tips/refresh_static")).pixmap(40, 40));
    refresh_icon_->hide();
    spinner_ = new QvLoading1(overlay_);
    spinner_->setFixedSize(80, 80);
    overlay_layout->addWidget(refresh_icon_, 0, Qt::AlignCenter);
    overlay_layout->addWidget(spinner_, 0, Qt::AlignCenter);
    cards->addWidget(overlay_);
    qr_layout_->setLayout(cards);
    refresh_icon_->installEventFilter(this);
    connect(findChild<QPushButton*>(QStringLiteral("close_bt")), &QPushButton::clicked, this, [this] {
        presenter_->StopQueryQr();
        reject();
    });
}

void LoginDialog::InitData() { presenter_->LoadData(); }

void LoginDialog::SetQrState(int state) {
    struct Look {
        bool overlay;
        bool spinner;
        bool refresh;
        const char* tips;
    };
    static const Look kLooks[] = {
        {true, true, false, "二维码加载中"},
        {false, false, false, ""},
        {true, false, true, "获取二维码失败，请轻触刷新后重试"},
        {true, false, true, "二维码已失效，请轻触刷新后重试"},
    };
    if (state < 0 || state > 3) {
        return;
    }
    const Look& look = kLooks[state];
    overlay_->setVisible(look.overlay);
    spinner_->setVisible(look.spinner);
    refresh_icon_->setVisible(look.refresh);
    refresh_icon_->setEnabled(look.refresh);
    tips_lb_->setText(QString::fromUtf8(look.tips));
    emit SnQrStateChanged(state);
}

bool LoginDialog::ShowQrCode(const QString& url) {
    const QImage code = QrCodeImage(url);
    if (code.isNull()) {
        return false;
    }
    qr_label_->setPixmap(QPixmap::fromImage(
        code.scaled(kQrSide, kQrSide, Qt::KeepAspectRatio, Qt::FastTransformation)));
    return true;
}

void LoginDialog::LoginSuccess() {
    presenter_->StopQueryQr();
    accept();
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == refresh_icon_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        InitData();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quorvel
