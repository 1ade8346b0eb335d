#pragma once

#include <vector>

namespace audio {

// RMS estimate over the last few block starts: one value per block in a fixed ring,
// allocated once, so the audio thread never allocates.
class LevelWindow {
public:
    explicit LevelWindow(int capacity);

    void Push(float value);
    // Zero while empty.
    float Rms() const;
    int Size() const { return size_; }

private:
    std::vector<float> values_;
    int next_ = 0;
    int size_ = 0;
};

}  // namespace audio
