#pragma once

// The limiter's look-ahead at the engine's rate: 20 ms at 44.1 kHz.
inline constexpr int kLookAhead = 882;
