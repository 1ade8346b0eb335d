/*
 * Moving a key bumps the Tone edit counter, so Work stops trusting its sorted key list.
 */
#include "works/bean/tone.h"

#include "works/bean/edit_counter.h"

namespace quorvel {

void Tone::set_pos(int pos) {
    pos_ = pos;
    EditCounter<Tone>::Bump();
}

}  // namespace quorvel
