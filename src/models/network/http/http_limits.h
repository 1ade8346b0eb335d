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
    // A download fails when less than this arrives on average over one window, so
    // a trickle ends as surely as a stall.
    static constexpr qint64 kMinDownloadBytesPerS = 1024;
    static constexpr int kDownloadRateWindowMs = 30000;
    // Bytes a reply may hold before the file takes them; the rest waits in the socket.
    static constexpr qint64 kDownloadBufferBytes = qint64(1) * 1024 * 1024;

    // A time-out as it applies now: `ms`, or the test cap when that is shorter.
    static int Effective(int ms);
    // Test-only: every deadline and stall time-out started from now on is at most
    // `ms`; 0 lifts the cap.
    static void CapTimeoutsForTests(int ms);
    // The rate window as it applies now: `ms`, or the one a test set.
    static int EffectiveRateWindow(int ms);
    // Test-only: every download started from now on checks its rate over `ms`;
    // 0 goes back to each download's own window.
    static void SetRateWindowForTests(int ms);
};

}  // namespace quorvel
