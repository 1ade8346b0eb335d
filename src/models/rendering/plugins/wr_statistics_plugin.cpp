/*
 * Measures the time between Start and Stop and sums it over repeated runs.
 */
#include "models/rendering/plugins/wr_statistics_plugin.h"

namespace quorvel {

void WRStatisticsPlugin::Start() {
    std::lock_guard lock(mutex_);
    // When already running, the earlier start time stays, so a second Start does not shorten the
    // measured span.
    if (running_.exchange(true)) {
        return;
    }
    start_ = QDateTime::currentDateTime();
}

bool WRStatisticsPlugin::Stop() {
    std::lock_guard lock(mutex_);
    if (!running_.exchange(false)) {
        return false;
    }
    total_ms_ += start_.msecsTo(QDateTime::currentDateTime());
    return true;
}

bool WRStatisticsPlugin::StopAndReset() {
    // Stop locks the non-recursive mutex itself, so it has to return before the lock is taken
    // here.
    const bool was_running = Stop();
    std::lock_guard lock(mutex_);
    total_ms_ = 0;
    return was_running;
}

std::int64_t WRStatisticsPlugin::TotalMs() const {
    std::lock_guard lock(mutex_);
    return total_ms_;
}

}  // namespace quorvel
