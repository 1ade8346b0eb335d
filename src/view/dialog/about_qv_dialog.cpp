#include "view/dialog/about_qv_dialog.h"

#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>

#include "models/provider/model_provider.h"
#include "resources/img/image_resources.h"
#include "ui_about_qv_dialog.h"
#include "util/singleton.h"
#include "view/common/command_keys.h"
#include "view/common/qv_toast.h"
#include "view/common/dialog_seams.h"
#include "view/util/server_page.h"

namespace quorvel {

AboutQvDialog::AboutQvDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_AboutQvDialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowTitle(tr("关于Corvane Vireon · Quorvel"));
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->bt1, &QPushButton::clicked, this, &AboutQvDialog::onBt1Click);
    connect(ui_->bt2, &QPushButton::clicked, this, &AboutQvDialog::onBt2Click);
    connect(ui_->bt3, &QPushButton::clicked, this, &AboutQvDialog::onBt3Click);
    ui_->bt3->hide();
    // The page links are no answer to the notice: Return closes it (keyPressEvent)
    // instead of opening the first link in the browser.
    for (QPushButton* link : {ui_->bt1, ui_->bt2, ui_->bt3}) {
        link->setAutoDefault(false);
    }
    ui_->version_name_text_label->setText(tr("当前版本：") + QCoreApplication::applicationVersion() +
                                          QStringLiteral("    build：") + QString::number(kBuildNumber));
    const qreal ratio = devicePixelRatioF();
    ui_->logo_img->setPixmap(QIcon(QStringLiteral(":/img/home/%1").arg(QStringLiteral("app_logo")))
                                 .pixmap(ui_->logo_img->size(), ratio));
    ui_->app_name_logo_lb_->setPixmap(
        QIcon(QStringLiteral(":/img/home/app_name_logo_small")).pixmap(QSize(120, 12), ratio));
}

AboutQvDialog::~AboutQvDialog() = default;

// The page opens in the browser; the dialog ends either way.
void AboutQvDialog::onBt1Click() {
    OpenServerPage("user_agreement_url");
    accept();
}

void AboutQvDialog::onBt2Click() {
    OpenServerPage("privacy_policy_url");
    accept();
}

void AboutQvDialog::onBt3Click() {}

void AboutQvDialog::keyPressEvent(QKeyEvent* event) {
    if (IsReturnKey(event->key())) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
    if (event->key() != Qt::Key_1 || event->isAutoRepeat()) {
        return;
    }
    DialogSeams::Get().toast(kToastSuccess, QStringLiteral("已开启limiter"));
    // Read when the audio engine is created, so it takes effect on the next run.
    Singleton<ModelProvider>::Instance()->SetSetting("preferences", "preferences peak limiter", true);
}

}  // namespace quorvel
