#pragma once

#include <QString>
#include <memory>

#include "ai/engine/quantified_note.h"
#include "ai/engine/quantified_score.h"

namespace quorvel {

class Note;
class Pattern;
class Work;

// The score of one singing pattern: its valid notes from the first sung note of
// the audible part on, in seconds through the work's tempo map, cleaned of notes
// that are too short or overlap, joined without gaps (small gaps go to the note
// before them, larger ones become rests), as syllables of a sung note and its
// slurs of at most 6.1 s each, with the singer's font ids and the pattern's curves
// sampled every 5 ms.
//
// Null when the pattern yields no syllable (or is not a singing pattern); a score
// without syllables and curves when it has no usable first note.
std::shared_ptr<QuantifiedScore> BuildQuantifiedScore(const std::shared_ptr<Work>& work,
                                                      const std::shared_ptr<Pattern>& pattern);

// use_rap_pitch sings the key's rap reference pitch instead of the note's key.
std::shared_ptr<QuantifiedNote> MakeQuantifiedNote(const Note& note, double duration, double consonant_length,
                                                   double breath_length, bool use_rap_pitch);
std::shared_ptr<QuantifiedNote> MakeRestNote(int pitch, double duration, const QString& lyric);

}  // namespace quorvel
