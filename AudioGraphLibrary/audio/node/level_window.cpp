/*
 * Keeps the latest values in a ring, overwriting the oldest once full, and computes their root
 * mean square on demand.
 */
#include "audio/node/level_window.h"

#include <algorithm>
#include <cmath>

namespace audio {

// A capacity below 1 becomes 1, so that the modulo in Push cannot divide by zero.
LevelWindow::LevelWindow(int capacity) : values_(static_cast<size_t>(std::max(capacity, 1)), 0.0f) {}

void LevelWindow::Push(float value) {
    values_[static_cast<size_t>(next_)] = value;
    next_ = (next_ + 1) % static_cast<int>(values_.size());
    size_ = std::min(size_ + 1, static_cast<int>(values_.size()));
}

float LevelWindow::Rms() const {
    if (size_ == 0) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (int i = 0; i < size_; ++i) {
        sum += values_[static_cast<size_t>(i)] * values_[static_cast<size_t>(i)];
    }
    return std::sqrt(sum / static_cast<float>(size_));
}

}  // namespace audio
