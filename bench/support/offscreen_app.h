#pragma once

#include <QApplication>
#include <QByteArray>

namespace quorvel::bench {

// The application object of a widget benchmark, made on first use with its
// windows offscreen, living until the program ends.
inline QApplication& OffscreenApp() {
    static int argc = 1;
    static char name[] = "quorvel_bench";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    static_cast<void>(offscreen);
    return app;
}

}  // namespace quorvel::bench
