#include "view/home/home_widget.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "models/service/home_module_service.h"
#include "quorvel_application.h"
#include "util/app_identity.h"
#include "util/singleton.h"
#include "view/util/screen_util.h"

namespace quorvel {

HomeWidget::HomeWidget() {
    setObjectName(QStringLiteral("quorvel__HomeWidget"));
    setWindowTitle(QStringLiteral("Quorvel %1").arg(QString::fromUtf8(app_identity::kApplicationVersion)));
    resize(1280, 800);
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(QStringLiteral("Quorvel"), this);
    status_->setAlignment(Qt::AlignCenter);
    layout->addWidget(status_);
    Singleton<ScreenUtil>::Instance()->SetReferenceWindow(this);
    connect(Singleton<HomeModuleService>::Instance(), &HomeModuleService::SnOpenProgramWorkPath, this,
            &HomeWidget::SlOpenProgramWorkPath);
}

void HomeWidget::SlOpenProgramWorkPath(QString path) {
    pending_path_ = path;
    disconnect(Singleton<HomeModuleService>::Instance(), &HomeModuleService::SnOpenProgramWorkPath, this,
               &HomeWidget::SlOpenProgramWorkPath);
    status_->setText(path);
}

void HomeWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        emit SnFirstShown();
    }
}

void HomeWidget::closeEvent(QCloseEvent* event) {
    event->accept();
    QuorvelApplication::QuitApplication();
    deleteLater();
}

}  // namespace quorvel
