#pragma once

namespace quorvel {

// Registers the built-in dictionary resources (":/dict/..."). The library is
// static, so nothing else would pull the compiled resources into the program.
// Safe to call from any thread, any number of times.
void EnsurePinyinResources();

}  // namespace quorvel
