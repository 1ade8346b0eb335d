#include "view/home/home_widget.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "models/service/create_module_service.h"
#include "models/service/home_module_service.h"
#include "models/service/work_open_type.h"
#include "quorvel_application.h"
#include "util/app_identity.h"
#include "util/singleton.h"
#include "view/create/create_main_window.h"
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
        // Queued, so whoever showed the page (and starts the audio engine right
        // after) finishes first.
        QTimer::singleShot(0, this, [this] {
            if (pending_path_.isEmpty()) {
                JumpToCreation(WorkOpenType::New, -1, QString());
            } else {
                JumpToCreation(WorkOpenType::File, -1, pending_path_);
            }
        });
    }
}

void HomeWidget::JumpToCreation(int type, int work_id, const QString& path) {
    disconnect(Singleton<HomeModuleService>::Instance(), &HomeModuleService::SnOpenProgramWorkPath, this,
               &HomeWidget::SlOpenProgramWorkPath);
    auto* window = new CreateMainWindow();
    CreateMainContract::ViewInterface* view = window;
    view->InitView();
    view->InitData();
    emit Singleton<CreateModuleService>::Instance()->SnOpenProjectByCreateService(static_cast<WorkOpenType>(type),
                                                                                   work_id, path);
    hide();
    deleteLater();
}

void HomeWidget::closeEvent(QCloseEvent* event) {
    event->accept();
    QuorvelApplication::QuitApplication();
    deleteLater();
}

}  // namespace quorvel
