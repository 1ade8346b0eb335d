/*
 * Adds up note durations and answers for the whole syllable through its first note, which carries
 * the consonant and breath; without notes both lengths are 0.
 */
#include "ai/engine/quantified_syllable.h"

namespace quorvel {

double QuantifiedSyllable::Duration() const {
    double sum = 0.0;
    for (const auto& note : notes) {
        sum += note->duration;
    }
    return sum;
}

bool QuantifiedSyllable::IsRest() const {
    return notes.empty() || notes.front()->IsRest();
}

double QuantifiedSyllable::consonant_length() const {
    return notes.empty() ? 0.0 : notes.front()->consonant_length();
}

double QuantifiedSyllable::breath_length() const {
    return notes.empty() ? 0.0 : notes.front()->breath_length();
}

}  // namespace quorvel
