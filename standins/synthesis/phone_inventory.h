#pragma once

#include <map>

#include "phone_sound.h"

namespace quorvel::standin {

// The phone ids of the built-in inventory (":/dict/phone_set.xml", the one the
// lyrics code loads), each as the singer sounds it.
class PhoneInventory {
public:
    // Read once, on first use, from whichever thread comes first.
    static const PhoneInventory& BuiltIn();

    // An id the inventory lacks (0 included) sounds as the neutral vowel; 3 is
    // silence and 4 breath whatever the file says.
    const PhoneSound& SoundOf(int id) const;
    int size() const { return static_cast<int>(sounds_.size()); }

    static constexpr int kSilenceId = 3;
    static constexpr int kBreathId = 4;

private:
    PhoneInventory();

    std::map<int, PhoneSound> sounds_;
    PhoneSound neutral_ = PhoneSound::NeutralVowel();
};

}  // namespace quorvel::standin
