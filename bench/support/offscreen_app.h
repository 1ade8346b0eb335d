#pragma once

#include <QApplication>

namespace quorvel::bench {

// The application of a widget benchmark, drawing offscreen. Never destroyed:
// process-wide widgets outlive main.
inline QApplication& OffscreenApp(const char* name) {
    static int argc = 3;
    static char platform_flag[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {const_cast<char*>(name), platform_flag, platform, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace quorvel::bench
