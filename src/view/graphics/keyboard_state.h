#pragma once

namespace quorvel {

// Whether Ctrl is held right now, from the application's own record of the
// modifiers (key events update it, so tests can hold Ctrl with QTest key events).
bool IsControlHeld();

}  // namespace quorvel
