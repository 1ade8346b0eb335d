/*
 * Takes lyric and pronunciation from the same side, old or new, never mixing them.
 */
#include "view/undo/command/note/note_lyric_cmd.h"

#include "works/bean/note.h"

namespace quorvel {

void NoteLyricCmd::Write(Note& note, bool new_value) {
    note.set_lyric(new_value ? new_lyric_ : old_lyric_);
    note.set_pronouncing(new_value ? new_pronouncing_ : old_pronouncing_);
}

}  // namespace quorvel
