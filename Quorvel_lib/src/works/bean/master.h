#pragma once

namespace quorvel {

// The master section of a work.
class Master {
public:
    float volume() const { return volume_; }  // dB
    void set_volume(float volume) { volume_ = volume; }

private:
    float volume_ = 1.0f;
};

}  // namespace quorvel
