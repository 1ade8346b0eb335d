#pragma once

namespace quorvel {

// Registers the editor's images (":/img/..."). They live in a static library, so
// they are registered by hand; calling again does nothing.
void InitImageResources();

}  // namespace quorvel
