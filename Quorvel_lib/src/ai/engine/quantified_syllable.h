#pragma once

#include <memory>
#include <vector>

#include "ai/engine/quantified_note.h"

namespace quorvel {

// A sung note with the slur notes right after it, or exactly one rest note.
class QuantifiedSyllable {
public:
    double Duration() const;
    // An empty syllable counts as a rest: it sings nothing.
    bool IsRest() const;
    double consonant_length() const;
    double breath_length() const;
    const std::shared_ptr<QuantifiedNote>& FirstNote() const { return notes.front(); }

    std::vector<std::shared_ptr<QuantifiedNote>> notes;
};

}  // namespace quorvel
