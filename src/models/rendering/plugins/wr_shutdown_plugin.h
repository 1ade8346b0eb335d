#pragma once

#include <QVariantMap>
#include <atomic>

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

// Interrupts rendering: one track ("target_track_id"), one pattern
// ("target_pattern_id") or everything, which also raises the shutdown flag that
// running tasks watch between their steps.
class WRShutdownPlugin : public WRPluginInterface {
public:
    static constexpr const char* kName = "wr_shutdown_plugin";
    WRShutdownPlugin() : WRPluginInterface(kName) {}

    void Shutdown(const QVariantMap& params, WaitingQueues& waiting, RunningSets& running,
                  std::atomic_bool& shutdown_flag);
};

}  // namespace quorvel
