#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <QString>
#include <QStringList>

namespace quorvel::dictgen {

// Counts, character by character, how often our syllables agree with a
// reference's, and which disagreements come up most.
class AgreementTally {
public:
    struct Disagreement {
        QString character;
        std::string ours;
        std::string reference;
        int count = 0;
    };

    // `ours` and `reference` hold one syllable per code point of `text`; only the
    // characters the reference reads ("" elsewhere) count. False, and nothing
    // counted, when a list's length differs from the text's.
    bool AddLine(const QString& text, const std::vector<std::string>& ours, const QStringList& reference);

    int compared() const { return compared_; }
    int agreed() const { return agreed_; }
    double AgreementPercent() const { return compared_ == 0 ? 100.0 : 100.0 * agreed_ / compared_; }
    // The most frequent disagreements first; ties in character order.
    std::vector<Disagreement> Top(std::size_t count) const;

private:
    int compared_ = 0;
    int agreed_ = 0;
    std::map<std::tuple<uint, std::string, std::string>, int> disagreements_;
};

}  // namespace quorvel::dictgen
