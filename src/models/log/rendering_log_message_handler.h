#pragma once

#include <QtGlobal>

namespace quorvel {

// The message handler installed at start-up: forwards messages that mention the
// rendering category to the tools hub, then hands every message on.
void RenderingLogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Switches the default category off (fatal stays on) and installs the handler,
// keeping the one it replaces.
void InstallRenderingLogMessageHandler();

}  // namespace quorvel
