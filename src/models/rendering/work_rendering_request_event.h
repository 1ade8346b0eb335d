#pragma once

#include <QMetaType>
#include <QVariantMap>

namespace quorvel {

// The request types (3 carries the service addresses).
inline constexpr int kSingingRequest = 0;
inline constexpr int kParametersRequest = 1;
inline constexpr int kSeekRequest = 2;
inline constexpr int kInterruptRequest = 4;
inline constexpr int kReleaseRequest = 5;

// A request to the rendering pipeline: its type and its parameters by key.
struct WorkRenderingRequestEvent {
    int type = 0;
    QVariantMap params;
};

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::WorkRenderingRequestEvent)
