/*
 * Shows the QR login dialog and passes user actions on to its presenter, which calls back through
 * SetQrState(), ShowQrCode() and LoginSuccess(). The constructor creates the presenter and
 * connects its signals. InitView() must run before InitData() or any of those callbacks, as it
 * creates the code label, overlay, spinner and refresh icon they use. Each way out handled here
 * stops the poll before it finishes the dialog.
 */
#include "view/login/login_dialog.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "resources/img/image_resources.h"
#include "ui_login_dialog.h"
#include "view/common/card_layout.h"
#include "view/common/qv_loading1.h"
#include "view/login/login_dialog_presenter.h"
#include "view/login/qr_code_image.h"

namespace quorvel {

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_LoginDialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    ui_->app_icon->setPixmap(QIcon(QStringLiteral(":/img/tips/corvane_icon")).pixmap(12, 12));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Finishing the dialog through accept() or reject() also deletes it, so a caller must not use
    // its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    presenter_ = std::make_unique<LoginDialogPresenter>(this);
    presenter_->InitSn();
    connect(ui_->phone_login_button, &QPushButton::clicked, this, [this] {
        // reject() stays last: the signal goes out while the dialog is still open, and the poll
        // has stopped by then.
        presenter_->StopQueryQr();
        emit PhoneLoginButtonClicked();
        reject();
    });
}

// Defaulted here and not in the header, because the unique_ptr members need the complete types to
// delete them. The presenter goes before ui_, in reverse order of declaration.
LoginDialog::~LoginDialog() = default;

QLabel* LoginDialog::tips_label() const { return ui_->tips_lb_; }

void LoginDialog::InitView() {
    auto* cards = new CardLayout();
    cards->setSpacing(0);
    qr_label_ = new QLabel();
    qr_label_->setObjectName(QStringLiteral("qr_label_"));
    qr_label_->setAlignment(Qt::AlignCenter);
    qr_label_->setStyleSheet(QStringLiteral("border:4px solid white;"));
    // Fills the code's place until ShowQrCode() replaces it with a real one.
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
    ui_->qr_layout_->setLayout(cards);
    // A QLabel has no clicked signal, so presses on the icon are caught in eventFilter().
    refresh_icon_->installEventFilter(this);
    connect(ui_->close_bt, &QPushButton::clicked, this, [this] {
        presenter_->StopQueryQr();
        reject();
    });
}

void LoginDialog::InitData() { presenter_->LoadData(); }

// The only switch for the QR area: overlay, spinner, refresh icon and status text change together.
// A state outside 0 to 3 changes nothing and emits no signal.
void LoginDialog::SetQrState(int state) {
    struct Look {
        bool overlay;
        bool spinner;
        bool refresh;
        const char* tips;
    };
    // Indexed by state, so the order of the entries is part of the contract. Only state 1 takes
    // the overlay off the code.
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
    ui_->tips_lb_->setText(QString::fromUtf8(look.tips));
    emit SnQrStateChanged(state);
}

// On failure the label keeps the picture it had; the caller has to set the failed state.
bool LoginDialog::ShowQrCode(const QString& url) {
    const QImage code = QrCodeImage(url);
    if (code.isNull()) {
        return false;
    }
    // Fast scaling mixes no greys into the module edges. A 37 module code at 100 px gets about 2.7
    // px per module, so modules come out 2 or 3 px wide.
    qr_label_->setPixmap(QPixmap::fromImage(
        code.scaled(kQrSide, kQrSide, Qt::KeepAspectRatio, Qt::FastTransformation)));
    return true;
}

void LoginDialog::LoginSuccess() {
    presenter_->StopQueryQr();
    accept();
}

// A left press on the refresh icon starts a new load and is consumed; everything else goes to the
// base class.
bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == refresh_icon_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        InitData();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quorvel
