/*
 * Compares two syllable lists for the same text position by position, adding to totals and a map
 * of mismatches that last across calls; Top ranks that map.
 */
#include "agreement_tally.h"

#include <algorithm>

namespace quorvel::dictgen {

bool AgreementTally::AddLine(const QString& text, const std::vector<std::string>& ours, const QStringList& reference) {
    const QList<uint> characters = text.toUcs4();
    // Checked before any counter changes, so a rejected line leaves the tally untouched. Lengths
    // are in code points: a character outside the BMP counts once, though it takes two QChars.
    if (ours.size() != static_cast<std::size_t>(characters.size()) || reference.size() != characters.size()) {
        return false;
    }
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const std::string expected = reference[i].toStdString();
        if (expected.empty()) {
            continue;
        }
        ++compared_;
        const std::string& got = ours[static_cast<std::size_t>(i)];
        if (got == expected) {
            ++agreed_;
        } else {
            ++disagreements_[{characters[i], got, expected}];
        }
    }
    return true;
}

std::vector<AgreementTally::Disagreement> AgreementTally::Top(std::size_t count) const {
    std::vector<Disagreement> all;
    for (const auto& [key, times] : disagreements_) {
        const uint character = std::get<0>(key);
        all.push_back({QString::fromUcs4(reinterpret_cast<const char32_t*>(&character), 1), std::get<1>(key),
                       std::get<2>(key), times});
    }
    // The map yields its entries by code point, then by the two syllables; a stable sort keeps
    // that order among equal counts.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
    // A count above the number of mismatches returns them all.
    all.resize(std::min(all.size(), count));
    return all;
}

}  // namespace quorvel::dictgen
