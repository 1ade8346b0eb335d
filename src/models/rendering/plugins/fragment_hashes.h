#pragma once

#include <cstdint>
#include <string>

#include "works/bean/pattern_id.h"

namespace quorvel {

class FragmentFeature;

// Chained identities of a fragment: each id extends the previous one with the
// inputs of the next synthesis step (base, addition, wave), so an edit only
// invalidates its own step and the later ones.
std::uint64_t HashCombine(std::uint64_t h, std::uint64_t k);
// Folds the bytes (as signed chars) into one key, then combines that key into h.
std::uint64_t HashCombineBytes(std::uint64_t h, const std::string& bytes);

// Sets h to the Base id; `sample_rate` is the engine's output rate, 0 while closed.
void HashBaseInputs(const FragmentFeature& fragment, std::uint64_t& h, int sample_rate);
// Extends a Base id to the Addition id (energy font, pitch curve values above 0).
void HashAdditionInputs(const FragmentFeature& fragment, std::uint64_t& h);
// Extends an Addition id to the Wave id (energy curve values of 0 and above).
void HashWaveInputs(const FragmentFeature& fragment, std::uint64_t& h);
// Extends a Wave id to the HashId with the pattern identity (track id excluded).
std::uint64_t HashPatternIdentity(std::uint64_t wave_id, const PatternID& pattern);

struct FragmentIds {
    std::uint64_t base_id = 0;
    std::uint64_t addition_id = 0;
    std::uint64_t wave_id = 0;
    std::uint64_t hash_id = 0;
    std::uint64_t content_hash = 0;
};

FragmentIds ComputeFragmentIds(const FragmentFeature& fragment, int sample_rate);
// Stores the ids in the order Base, Addition, Wave, HashId, content hash.
void StoreFragmentIds(FragmentFeature& fragment, const FragmentIds& ids);

}  // namespace quorvel
