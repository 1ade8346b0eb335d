/*
 * Computes the chained ids of a fragment. One running hash takes in the base inputs, then the
 * pitch curve, then the energy curve, and its value after each stage becomes an id. A changed
 * input therefore alters the id of its own stage and the later ones: a new pitch value leaves
 * base_id alone but changes addition_id, wave_id and hash_id.
 */
#include "models/rendering/plugins/fragment_hashes.h"

#include <cstring>

#include "ai/engine/fragment_feature.h"

namespace quorvel {

namespace {

constexpr std::uint64_t kMultiplier = 0xc6a4a7935bd1e995ULL;
constexpr std::uint64_t kBaseSeed = 31;

// Sign extension comes first, so -1 becomes a key with all 64 bits set.
std::uint64_t IntKey(std::int32_t value) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(value)); }

std::uint64_t FloatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// +0 and -0 share the key 0.
std::uint64_t FloatKey(float value) { return value == 0.0f ? 0 : FloatBits(value); }

}  // namespace

// The result depends on the order of the calls, so reordering the inputs of a hash changes the
// ids. Unsigned overflow wraps by definition and is part of the mixing.
std::uint64_t HashCombine(std::uint64_t h, std::uint64_t k) {
    k *= kMultiplier;
    k ^= k >> 47;
    k *= kMultiplier;
    h ^= k;
    h *= kMultiplier;
    return h + 0xe6546b64ULL;
}

// The bytes are folded into a hash of their own first, so the border between two strings counts:
// "ab" then "c" differs from "a" then "bc". The cast to signed char gives the same keys where
// plain char is unsigned.
std::uint64_t HashCombineBytes(std::uint64_t h, const std::string& bytes) {
    std::uint64_t s = 0;
    for (char byte : bytes) {
        s = HashCombine(s, static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(byte))));
    }
    return HashCombine(h, s);
}

// Starts the chain: the incoming h is overwritten, whereas the two later stages continue from it.
void HashBaseInputs(const FragmentFeature& fragment, std::uint64_t& h, int sample_rate) {
    h = HashCombine(kBaseSeed, IntKey(sample_rate));
    h = HashCombineBytes(h, fragment.font_slots[FragmentFeature::kPhoneAlignFontSlot]);
    h = HashCombineBytes(h, fragment.font_slots[FragmentFeature::kPitchFontSlot]);
    h = HashCombine(h, fragment.using_note_pitch ? 1 : 0);
    for (const auto& syllable : fragment.syllables) {
        h = HashCombine(h, IntKey(syllable->consonant_frames));
        for (const auto& note : syllable->notes) {
            h = HashCombine(h, IntKey(note->start_frame));
            h = HashCombine(h, IntKey(note->pitch));
            h = HashCombine(h, IntKey(note->tone));
            h = HashCombine(h, FloatKey(note->left_pitch));
            h = HashCombine(h, FloatKey(note->right_pitch));
        }
        for (int phone : syllable->phone_ids) {
            h = HashCombine(h, IntKey(phone));
        }
    }
}

void HashAdditionInputs(const FragmentFeature& fragment, std::uint64_t& h) {
    h = HashCombineBytes(h, fragment.font_slots[FragmentFeature::kEnergyFontSlot]);
    if (const QList<float>* pitch = fragment.Curve(0)) {
        for (float v : *pitch) {
            // Zero, negative and NaN values are left out, so plain FloatBits is enough here.
            if (v > 0.0f) {
                h = HashCombine(h, FloatBits(v));
            }
        }
    }
}

void HashWaveInputs(const FragmentFeature& fragment, std::uint64_t& h) {
    if (const QList<float>* energy = fragment.Curve(1)) {
        for (float v : *energy) {
            // Zero counts here, and -0 passes the test too, which is why FloatKey is used. Without
            // an energy curve h stays unchanged and wave_id equals addition_id.
            if (v >= 0.0f) {
                h = HashCombine(h, FloatKey(v));
            }
        }
    }
}

// Equal content in two patterns shares a wave_id, while the pattern and track ids mixed in here
// set the hash_id apart.
std::uint64_t HashPatternIdentity(std::uint64_t wave_id, const PatternID& pattern) {
    std::uint64_t h = HashCombine(wave_id, static_cast<std::uint64_t>(pattern.pattern_id));
    h = HashCombine(h, static_cast<std::uint64_t>(pattern.audio_pattern_id));
    return HashCombine(h, IntKey(pattern.audio_track_id));
}

FragmentIds ComputeFragmentIds(const FragmentFeature& fragment, int sample_rate) {
    FragmentIds ids;
    std::uint64_t h = 0;
    HashBaseInputs(fragment, h, sample_rate);
    ids.base_id = h;
    HashAdditionInputs(fragment, h);
    ids.addition_id = h;
    HashWaveInputs(fragment, h);
    ids.wave_id = h;
    ids.hash_id = HashPatternIdentity(h, fragment.PatternId());
    // h was passed by value to HashPatternIdentity, so content_hash equals wave_id and holds no
    // pattern identity.
    ids.content_hash = h;
    return ids;
}

void StoreFragmentIds(FragmentFeature& fragment, const FragmentIds& ids) {
    fragment.SetBaseId(ids.base_id);
    fragment.SetAdditionId(ids.addition_id);
    fragment.SetWaveId(ids.wave_id);
    fragment.SetHashId(ids.hash_id);
    fragment.SetContentHash(ids.content_hash);
}

}  // namespace quorvel
