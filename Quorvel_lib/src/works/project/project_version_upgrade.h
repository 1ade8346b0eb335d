#pragma once

#include <memory>

namespace quorvel {

class Note;
class SingPattern;
class Work;

// Brings a work read from a file of an older format version up to date, in place:
// below 3.0.3 a lone "C大调" key means no key and rap mode 2 becomes 1; files of
// 3.0.0 (or of no version) store volumes on a 0..100 scale and keep vibrato only in
// the notes, so volumes are rescaled and each vibrato is folded into the pitch curve.
class ProjectVersionUpgrade {
public:
    static void Apply(const std::shared_ptr<Work>& work);

    // Adds the note's vibrato to the set values of the pattern's pitch curve.
    static void FoldVibrato(const Work& work, const SingPattern& pattern, const Note& note, float* pitch,
                            int pitch_size);
};

}  // namespace quorvel
