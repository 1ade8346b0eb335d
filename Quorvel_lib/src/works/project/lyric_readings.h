#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace quorvel {

// The two pronunciation look-ups the imports use: per code point of a text, the
// toneless reading read in context (empty for an unknown character), and the
// reading of a text's first character. Tests give a small dictionary of their own.
struct LyricReadings {
    std::function<std::vector<std::string>(const QString&)> text_to_pinyin_list;
    std::function<std::string(const QString&)> hanzi_to_pinyin;

    // The program's pinyin dictionary.
    static LyricReadings Dictionary();
};

}  // namespace quorvel
