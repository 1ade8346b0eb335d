#pragma once

namespace quorvel {

struct DialogSeams;

// Puts the prompts and help windows into the seams: the save prompt, the
// singing-method confirmation, the two export label notices, about, feedback,
// the shortcut list and the one-line text entry.
void FillPromptDialogSeams(DialogSeams& seams);

}  // namespace quorvel
