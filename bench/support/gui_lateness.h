#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace quorvel::bench {

// How late the GUI event loop runs: the longest gap beyond 5 ms between two ticks
// of a 5 ms timer, in milliseconds, while `busy` holds (the loop running), and
// up to the moment it stops holding.
inline double LatenessWhile(const std::function<bool()>& busy) {
    QElapsedTimer since_tick;
    double lateness = 0.0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        lateness = std::max(lateness, since_tick.nsecsElapsed() / 1e6 - 5.0);
        since_tick.restart();
    });
    tick.start(5);
    since_tick.start();
    while (busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return std::max(lateness, since_tick.nsecsElapsed() / 1e6 - 5.0);
}

}  // namespace quorvel::bench
