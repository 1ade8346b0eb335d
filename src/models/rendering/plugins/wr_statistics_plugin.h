#pragma once

#include <QDateTime>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

// Stopwatch over rendering activity: started by the rendering thread, stopped
// by pool threads, so it guards its start time and total with its own lock.
class WRStatisticsPlugin : public WRPluginInterface {
public:
    static constexpr const char* kName = "wr_statistics_plugin";
    WRStatisticsPlugin() : WRPluginInterface(kName) {}

    void Start();
    // Adds the elapsed time to the total; returns whether it was running.
    bool Stop();
    bool StopAndReset();

    bool IsRunning() const { return running_.load(); }
    std::int64_t TotalMs() const;

private:
    std::atomic_bool running_{false};
    mutable std::mutex mutex_;
    std::int64_t total_ms_ = 0;
    QDateTime start_;
};

}  // namespace quorvel
