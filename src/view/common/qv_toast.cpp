#include "view/common/qv_toast.h"

#include <QIcon>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWindow>

#include "resources/img/image_resources.h"
#include "util/singleton.h"
#include "ui_qv_toast.h"
#include "view/util/screen_util.h"

namespace quorvel {

namespace {

QFont ToastMeasuringFont() {
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(14);
    return font;
}

}  // namespace

QvToast::QvToast() {
    display_timer_ = new QTimer(this);
    display_timer_->setObjectName(QStringLiteral("display_timer"));
    display_timer_->setSingleShot(true);
    connect(display_timer_, &QTimer::timeout, this, &QvToast::dismiss);

    // The keys stay with the window or dialog the person works in: a toast is
    // never activated, and takes no focus when clicked. Set here, before the
    // window is made (KeepAbove makes it ahead of the first show): set at show
    // time they do not hold.
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

// The form, the icons and the measuring font cost tens of ms and most starts show
// no message for a while: they are made for the first one.
void QvToast::BuildOnce() {
    if (ui_ != nullptr) {
        return;
    }
    InitImageResources();
    ui_ = std::make_unique<Ui_QvToast>();
    ui_->setupUi(this);
    measuring_metrics_ = std::make_unique<QFontMetrics>(ToastMeasuringFont());
    const QSize icon_size = ui_->tips_img->size();
    const qreal ratio = devicePixelRatioF();
    info_icon_ = QIcon(QStringLiteral(":img/tips/info")).pixmap(icon_size, ratio);
    success_icon_ = QIcon(QStringLiteral(":img/tips/right")).pixmap(icon_size, ratio);
    error_icon_ = QIcon(QStringLiteral(":img/tips/error")).pixmap(icon_size, ratio);

    connect(ui_->close_bt, &QPushButton::clicked, this, &QvToast::OnCloseClicked);
}

QvToast::~QvToast() = default;

int QvToast::DisplayMs(int length) {
    if (length <= 9) {
        return 1500;
    }
    return length < 20 ? 2250 : 3000;
}

void QvToast::Show(int level, const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    emit SnToastRequested(level, text);
    if (!showing_) {
        Display(level, text);
        return;
    }
    // The label holds the cleaned text, so a text with "grpc" in it never matches it.
    if (ui_->content_text->text() == text) {
        return;
    }
    for (const QPair<int, QString>& waiting : queue_) {
        if (waiting.second == text) {
            return;
        }
    }
    queue_.append(qMakePair(level, text));
}

void QvToast::Release() {
    if (display_timer_->isActive()) {
        display_timer_->stop();
    }
    emit releaseAnim();
    close();
}

void QvToast::Display(int level, const QString& text) {
    BuildOnce();
    showing_ = true;
    QString cleaned = text;
    cleaned.remove(QStringLiteral("grpc"), Qt::CaseSensitive);
    ui_->content_text->setText(cleaned);
    ui_->tips_img->setPixmap(IconOf(level));

    const int width = measuring_metrics_->boundingRect(cleaned).width();
    ui_->content_text->setFixedWidth(width > max_text_width_ ? max_text_width_ : width + 5);
    ui_->frame->adjustSize();
    setFixedSize(ui_->frame->size());

    move(Singleton<ScreenUtil>::Instance()->LowerCenterPos(this->width(), height()));
    FadeIn();
}

QPropertyAnimation* QvToast::StartFade(double from, double to) {
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(kFadeMs);
    fade->setStartValue(from);
    fade->setEndValue(to);
    connect(this, &QvToast::releaseAnim, fade, &QPropertyAnimation::stop);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    return fade;
}

// A window raised after the toast (the focus keeper raises the editor once the
// dialogs that reported close) would cover it: the window manager keeps a
// transient above the window it belongs to, whatever is raised later.
void QvToast::KeepAbove(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    QWindow* owner = window->window()->windowHandle();
    if (owner == nullptr) {
        return;
    }
    create();
    if (windowHandle()->transientParent() != owner) {
        windowHandle()->setTransientParent(owner);
    }
}

void QvToast::FadeIn() {
    StartFade(0.0, 1.0);
    KeepAbove(Singleton<ScreenUtil>::Instance()->ReferenceWindow());
    show();
    display_timer_->start(DisplayMs(static_cast<int>(ui_->content_text->text().size())));
}

void QvToast::dismiss() {
    connect(StartFade(1.0, 0.0), &QPropertyAnimation::finished, this, [this] {
        hide();
        showing_ = false;
        ShowNext();
    });
}

void QvToast::ShowNext() {
    if (!queue_.isEmpty()) {
        const QPair<int, QString> next = queue_.takeFirst();
        Display(next.first, next.second);
    }
}

void QvToast::OnCloseClicked() {
    if (display_timer_->isActive()) {
        display_timer_->stop();
    }
    showing_ = false;
    hide();
    // A fade-out still running is stopped by the next message's fade-in: Qt runs one
    // animation per property, so it cannot hide that message later.
    ShowNext();
}

QPixmap QvToast::IconOf(int level) const {
    switch (level) {
        case kToastSuccess:
        case kToastSuccessAlt:
            return success_icon_;
        case kToastInfo:
            return info_icon_;
        case kToastError:
            return error_icon_;
        default:
            return QPixmap();
    }
}

void QvToast::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 0));
    painter.drawRect(rect());
}

}  // namespace quorvel
