#pragma once

class QCoreApplication;

namespace quorvel {

// Qt's own texts (file choosers, message-box buttons, the line edits' context
// menus) in Chinese, like the editor's own: Debian's qtbase catalogue, looked up
// where this Qt keeps its translations.
class QtTranslations {
public:
    static constexpr char kCatalogue[] = "qtbase_zh_CN";

    // Installs the catalogue on the application; false, with a log line, when it
    // is not there (Qt's English texts stay).
    static bool Install(QCoreApplication* application);
};

}  // namespace quorvel
