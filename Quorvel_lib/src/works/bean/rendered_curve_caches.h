#pragma once

#include <QHash>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "works/bean/pattern_id.h"

namespace quorvel {

class FragmentFeature;
class SingPattern;
class Work;

// What the synthesis service predicted for the singing patterns of one work: the
// pitch and energy per tick of each pattern's content (index j is tick
// real_pos + j), and per note the automatic consonant length (ticks) and, for
// rap, the left and right pitch (key numbers). Not stored in the project.
//
// Rendering threads write, the GUI thread reads while painting. One lock guards
// all four caches and is held only for the copy in or out: the values are
// computed before it is taken. Writers run under the rendering provider's lock
// and take this one inside it, never the other way round; readers take only this.
class RenderedCurveCaches {
public:
    static constexpr int kPitch = 0;
    static constexpr int kEnergy = 1;

    // Fits the caches to the work's patterns: drops patterns that are gone or whose
    // identity changed, rebuilds the per-note tables and resizes the per-tick
    // lists of patterns whose extent changed.
    void ResetParams(const Work& work);
    void MergeFragmentPitch(const Work& work, const FragmentFeature& fragment);
    void MergeFragmentEnergy(const Work& work, const FragmentFeature& fragment);
    void ClearFragmentPitchTail(const Work& work, const FragmentFeature& fragment);
    void ClearFragmentEnergyTail(const Work& work, const FragmentFeature& fragment);
    void ResetPitchCache(const PatternID& id);

    // The pitch as a curve value (semitones, 57.5 = 220 Hz) or the energy at a list
    // index; -1 where nothing is known.
    float CachedCurveValue(const PatternID& id, int type, int index) const;
    // Length of a pattern's pitch or energy list; 0 without one.
    int CachedCurveLength(const PatternID& id, int type) const;
    void ApplyCachedConsonants(SingPattern& pattern) const;
    void ApplyCachedNoteValues(SingPattern& pattern) const;

private:
    using NoteValues = QHash<std::int64_t, int>;
    using NotePitches = QHash<std::int64_t, std::pair<float, float>>;

    const std::vector<float>* FindList(const PatternID& id, int type) const;
    static void WriteRange(std::vector<float>& list, int first, const std::vector<float>& values);

    mutable std::mutex mutex_;
    std::map<std::int64_t, NoteValues> consonant_cache_;
    std::map<std::int64_t, NotePitches> rap_pitch_cache_;
    std::map<PatternID, std::vector<float>> pitch_cache_;
    std::map<PatternID, std::vector<float>> energy_cache_;
};

}  // namespace quorvel
