#pragma once

#include <QFont>

namespace quorvel {

// The program's text face: the CJK interface font it is installed with
// (scripts/install-deps), for Latin and Chinese text alike, as the forms'
// fixed sizes expect. Without it the platform's font stays.
class ProgramFont {
public:
    static constexpr char kFamily[] = "WenQuanYi Micro Hei";

    // The application font with the program's face when that is installed.
    static QFont Font();
    // Makes it the application font; call once the application exists.
    static void Apply();
};

}  // namespace quorvel
