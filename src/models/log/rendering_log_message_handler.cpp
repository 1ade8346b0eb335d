/*
 * Copies messages that name the rendering category to ToolsModuleService as a signal and passes
 * each message to the handler that was installed before, or to stderr when there is none.
 */
#include "models/log/rendering_log_message_handler.h"

#include <QLoggingCategory>

#include <atomic>
#include <cstdio>

#include "models/service/tools_module_service.h"
#include "util/singleton.h"

namespace quorvel {

namespace {

// Atomic because other threads may log while the installer is still storing it. Until then it is
// null and the handler takes the stderr path.
std::atomic<QtMessageHandler> g_previous_handler{nullptr};

}  // namespace

void RenderingLogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("LOG_CAT_RENDERING"))) {
        emit Singleton<ToolsModuleService>::Instance()->SnSendRenderingLog(message);
    }
    if (QtMessageHandler previous = g_previous_handler.load()) {
        previous(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

void InstallRenderingLogMessageHandler() {
    QLoggingCategory* category = QLoggingCategory::defaultCategory();
    for (QtMsgType type : {QtDebugMsg, QtWarningMsg, QtCriticalMsg, QtInfoMsg}) {
        category->setEnabled(type, false);
    }
    g_previous_handler.store(qInstallMessageHandler(RenderingLogMessageHandler));
}

}  // namespace quorvel
