#pragma once

#include <cstdint>

namespace quorvel {

// Tracks, patterns and notes are named across threads by a 64-bit identity. An
// address could be reused by a new object while a render still holds the old one,
// so identities come from one process-wide counter instead and are never reused.
// 0 is never handed out: it stands for "no object".
std::int64_t NextObjectIdentity();

}  // namespace quorvel
