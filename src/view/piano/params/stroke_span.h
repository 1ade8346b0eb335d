#pragma once

#include <algorithm>

namespace quorvel {

// The curve indices a pen or eraser stroke has written so far. A hand that goes
// back over itself writes beyond the line from the press to the release, and
// the undo step has to hold all of it.
struct StrokeSpan {
    int low = 0;
    int high = 0;

    void Start(int index) { low = high = index; }
    void Include(int a, int b) {
        low = std::min({low, a, b});
        high = std::max({high, a, b});
    }
    int count() const { return high - low + 1; }
};

}  // namespace quorvel
