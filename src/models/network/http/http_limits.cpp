/*
 * Applies two process-wide test overrides to the time-outs and rate windows that callers pass in;
 * both are atomic, so one thread may set them while another reads.
 */
#include "models/network/http/http_limits.h"

#include <QtGlobal>

#include <atomic>

namespace quorvel {

namespace {

std::atomic<int> g_timeout_cap_ms{0};
std::atomic<int> g_rate_window_ms{0};

}  // namespace

int HttpLimits::Effective(int ms) {
    const int cap = g_timeout_cap_ms.load();
    // Zero or less counts as no limit, so with a cap of 50 both 0 and 30000 give 50, while 20
    // stays 20.
    return cap > 0 && (ms <= 0 || ms > cap) ? cap : ms;
}

void HttpLimits::CapTimeoutsForTests(int ms) {
    g_timeout_cap_ms.store(qMax(0, ms));
}

int HttpLimits::EffectiveRateWindow(int ms) {
    const int window = g_rate_window_ms.load();
    return window > 0 ? window : ms;
}

void HttpLimits::SetRateWindowForTests(int ms) {
    g_rate_window_ms.store(qMax(0, ms));
}

}  // namespace quorvel
