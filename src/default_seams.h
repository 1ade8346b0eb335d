#pragma once

namespace quorvel {

// The host's choices for the seams the views open dialogs through: the real
// dialogs, the guide overlays, the system's browser and process start, the
// application's quit. Every program that links the root's wiring has them from
// its start; tests replace single entries.
void WireDefaultSeams();

}  // namespace quorvel
