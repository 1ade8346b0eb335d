/*
 * Limits the pitch to kMaxPitch at construction, and takes a leading hyphen in either of the two
 * texts as the mark of a slur.
 */
#include "ai/engine/quantified_note.h"

#include <algorithm>
#include <utility>

namespace quorvel {

QuantifiedNote::QuantifiedNote(int pitch, double duration, QString lyric, QString pronouncing)
    : pitch(std::min(pitch, kMaxPitch)),
      duration(duration),
      lyric_(std::move(lyric)),
      pronouncing_(std::move(pronouncing)) {}

bool QuantifiedNote::IsSlur() const {
    return lyric_.startsWith(QLatin1Char('-')) || pronouncing_.startsWith(QLatin1Char('-'));
}

}  // namespace quorvel
