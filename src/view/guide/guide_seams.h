#pragma once

namespace quorvel {

struct DialogSeams;

// The guide overlays as the editor window opens them.
void FillGuideSeams(DialogSeams& seams);

}  // namespace quorvel
