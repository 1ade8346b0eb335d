#pragma once

#include <QString>

namespace quorvel {

// Answers on the provider bus with a response that names no fragment.
void SendRenderingResponse(int type, const QString& message = QString(), int escalated = 0);

}  // namespace quorvel
