#pragma once

#include <QMetaType>
#include <QVariantMap>

namespace quorvel {

// A request to the rendering pipeline: its type (0 singing, 1 parameters, 2 seek,
// 3 service addresses, 4 interrupt, 5 release) and its parameters by key.
struct WorkRenderingRequestEvent {
    int type = 0;
    QVariantMap params;
};

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::WorkRenderingRequestEvent)
