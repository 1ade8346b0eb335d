#include "view/home/home_manager.h"

#include <QMessageBox>
#include <QTimer>
#include <QUuid>

#include "models/provider/model_provider.h"
#include "models/service/home_module_service.h"
#include "models/startup/startup_seams.h"
#include "util/singleton.h"
#include "view/common/after_first_paint.h"
#include "view/home/home_widget.h"

namespace quorvel {

// A work named at start opens from the page after this delay; the engine must be
// on by then even when the page is never painted.
static_assert(HomeWidget::kPendingPathDelayMs > HomeManager::kEngineStartBoundMs,
              "the engine's start bound must end before a pending work opens");

HomeManager::HomeManager() {
    connect(Singleton<HomeModuleService>::Instance(), &HomeModuleService::SnShowHomePageByHomeService, this,
            &HomeManager::SlShowHomePage);
}

void HomeManager::SetWidget(QWidget* widget) {
    widget_ = qobject_cast<HomeWidget*>(widget);
    if (widget_.isNull()) {
        return;
    }
    widget_->InitView();
    widget_->InitData();
}

void HomeManager::SlShowHomePage() {
    if (widget_.isNull()) {
        return;
    }
    if (!engine_asked_) {
        engine_asked_ = true;
        // Opening the sound device takes a few hundred ms: the page paints first.
        // A page that is never painted (a window never exposed) waits no longer
        // than the bound.
        AfterFirstPaint::Run(widget_, [this] { StartAudioEngine(); });
        QTimer::singleShot(kEngineStartBoundMs, this, &HomeManager::StartAudioEngine);
    }
    widget_->show();
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    if (bus->GetStringSetting("app_setting", "app_setting_unique_code", QString()).isEmpty()) {
        // The installation's device id for the online services.
        bus->SetSetting("app_setting", "app_setting_unique_code", QUuid::createUuid().toString(QUuid::WithBraces));
    }
    bus->SetSetting("app_setting", "app_setting_is_first_start", false);
}

void HomeManager::StartAudioEngine() {
    if (engine_started_) {
        return;
    }
    engine_started_ = true;
    if (StartupSeams::Get().start_audio_engine()) {
        return;
    }
    if (!widget_.isNull()) {
        widget_->hide();
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("错误信息"),
                    QStringLiteral("AudioSDK加载失败！请检查是否接入音频输出设备"), QMessageBox::Ok);
    box.exec();
    emit Singleton<HomeModuleService>::Instance()->SnQuitApplicationByHomeService();
}

}  // namespace quorvel
