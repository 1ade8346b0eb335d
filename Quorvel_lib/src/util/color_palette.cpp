/*
 * Holds the track colours and hands them out in turn, remembering for each key the index it gave
 * last.
 */
#include "util/color_palette.h"

namespace quorvel {

ColorPalette::ColorPalette()
    : scheme1_colors_{QStringLiteral("#4E7985"), QStringLiteral("#7F97AE"), QStringLiteral("#75819C"),
                      QStringLiteral("#978E80"), QStringLiteral("#717D66"), QStringLiteral("#88494E"),
                      QStringLiteral("#976F72"), QStringLiteral("#706975"), QStringLiteral("#A19BAB"),
                      QStringLiteral("#8C9882")} {}

const QStringList& ColorPalette::Colors(bool second_scheme) const {
    return second_scheme ? scheme2_colors_ : scheme1_colors_;
}

QString ColorPalette::NextColor(int key) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = last_index_.find(key);
    if (found == last_index_.end()) {
        // A new key starts at index 0 and gets that colour at once; only later calls advance.
        found = last_index_.insert(key, 0);
    } else if (found.value() == scheme1_colors_.size() - 1) {
        // After index 9, the last of ten, the eleventh call for a key returns the first colour
        // again.
        found.value() = 0;
    } else {
        ++found.value();
    }
    return scheme1_colors_.at(found.value());
}

}  // namespace quorvel
