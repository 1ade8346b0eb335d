#pragma once

namespace quorvel {

// Registers the built-in piano samples (":piano/24.mp3" .. ":piano/95.mp3"). They
// live in a static library that nothing else references, so the loader registers
// them before the first read; repeated calls are harmless.
void InitPianoResources();

}  // namespace quorvel
