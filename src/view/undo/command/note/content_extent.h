#pragma once

#include "works/bean/pattern.h"

namespace quorvel {

// A note reaching past the pattern's content lengthens the content to the note's
// end (the curves grow with unset values); nothing ever shrinks it back.
inline void ExtendContentTo(Pattern& pattern, int end_tick) {
    if (pattern.real_dur() < end_tick) {
        pattern.set_real_dur(end_tick);
    }
}

}  // namespace quorvel
