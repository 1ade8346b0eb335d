#pragma once

#include <QtGlobal>

namespace quorvel {

// The bounds every online call and download runs under, so a server that answers
// without end, or stops answering, costs a bounded amount of memory and time.
class HttpLimits {
public:
    // An API reply larger than this fails its call (a parameter of each request).
    static constexpr qint64 kMaxReplyBytes = qint64(8) * 1024 * 1024;
    // The deadline of a call that sets none.
    static constexpr int kCallTimeoutMs = 30000;
    // An upload streams a whole recording: its deadline is far longer.
    static constexpr int kUploadTimeoutMs = 10 * 60 * 1000;
    // A download fails when no byte arrives for this long.
    static constexpr int kStallTimeoutMs = 30000;

    // A time-out as it applies now: `ms`, or the test cap when that is shorter.
    static int Effective(int ms);
    // Test-only: every deadline and stall time-out started from now on is at most
    // `ms`; 0 lifts the cap.
    static void CapTimeoutsForTests(int ms);
};

}  // namespace quorvel
