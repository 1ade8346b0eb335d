#include "models/network/http/http_limits.h"

#include <QtGlobal>

#include <atomic>

namespace quorvel {

namespace {

std::atomic<int> g_timeout_cap_ms{0};

}  // namespace

int HttpLimits::Effective(int ms) {
    const int cap = g_timeout_cap_ms.load();
    return cap > 0 && (ms <= 0 || ms > cap) ? cap : ms;
}

void HttpLimits::CapTimeoutsForTests(int ms) {
    g_timeout_cap_ms.store(qMax(0, ms));
}

}  // namespace quorvel
