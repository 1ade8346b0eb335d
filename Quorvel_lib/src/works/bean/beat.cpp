/*
 * Each setter stores its value and then bumps the shared Beat edit counter, by which
 * BeatStartIndex notices stale starts.
 */
#include "works/bean/beat.h"

#include "works/bean/edit_counter.h"

namespace quorvel {

void Beat::set_pos(int pos) {
    pos_ = pos;
    EditCounter<Beat>::Bump();
}

void Beat::set_numerator(int numerator) {
    numerator_ = numerator;
    EditCounter<Beat>::Bump();
}

void Beat::set_denominator(int denominator) {
    denominator_ = denominator;
    EditCounter<Beat>::Bump();
}

}  // namespace quorvel
