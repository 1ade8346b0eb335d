#include "view/home/home_manager.h"

#include <QMessageBox>

#include "models/service/home_module_service.h"
#include "models/startup/startup_seams.h"
#include "quorvel_application.h"
#include "util/singleton.h"
#include "view/home/home_widget.h"

namespace quorvel {

HomeManager::HomeManager() {
    connect(Singleton<HomeModuleService>::Instance(), &HomeModuleService::SnShowHomePageByHomeService, this,
            &HomeManager::SlShowHomePage);
}

void HomeManager::SetWidget(QWidget* widget) {
    widget_ = qobject_cast<HomeWidget*>(widget);
}

void HomeManager::SlShowHomePage() {
    if (widget_.isNull()) {
        return;
    }
    widget_->show();
    if (engine_started_) {
        return;
    }
    engine_started_ = true;
    if (!StartupSeams::Get().start_audio_engine()) {
        QMessageBox::critical(widget_, QStringLiteral("错误信息"),
                              QStringLiteral("AudioSDK加载失败！请检查是否接入音频输出设备"));
        QuorvelApplication::QuitApplication();
    }
}

}  // namespace quorvel
