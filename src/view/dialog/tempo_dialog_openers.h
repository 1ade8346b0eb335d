#pragma once

namespace quorvel {

struct DialogSeams;

// Puts the tempo, time-signature and tap-tempo dialogs into their entries.
void FillTempoDialogOpeners(DialogSeams& seams);

}  // namespace quorvel
