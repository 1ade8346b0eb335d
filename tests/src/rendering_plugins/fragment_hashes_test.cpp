/*
 * Pins down the ids that decide whether rendered results can be used again. The ids form a chain:
 * base_id covers fonts, phones, notes and the sample rate, addition_id adds the pitch curve and
 * the energy font, wave_id adds the energy curve, and hash_id adds the pattern. A change at one
 * step therefore alters that id and the ones after it, and leaves the earlier ones alone. The
 * tests check exact values, the treatment of unset and zero curve values, and which edits reach
 * which id.
 */
#include "models/rendering/plugins/fragment_hashes.h"

#include <gtest/gtest.h>

#include "ai/engine/fragment_feature.h"

namespace quorvel {
namespace {

// The common starting point: one syllable with one note, and curves without a set value. The font
// slots hold their roles as text, so a test can fold the expected name by hand.
std::shared_ptr<FragmentFeature> MakeFragment(int frames = 4) {
    auto fragment = std::make_shared<FragmentFeature>();
    fragment->font_slots = {"align", "pitch", "energy", "", "wave"};
    auto syllable = MakeSyllableFeature();
    syllable->consonant_frames = 7;
    syllable->phone_ids = {11, 12, 13};
    auto note = std::make_shared<NoteFeature>(20, 60);
    note->lyric = "啊";
    syllable->notes.push_back(note);
    fragment->syllables.push_back(syllable);
    fragment->curves = std::make_shared<CurveContainer>(frames);
    for (int type = 0; type < CurveContainer::kCurveCount; ++type) {
        fragment->curves->GetCurve(type)->fill(-1.0f);
    }
    fragment->SetPatternId(PatternID{5, 2, 1, 9});
    return fragment;
}

TEST(FragmentHashes, KnownValues) {
    // Folding a zero into a zero seed doesn't give zero, so even a zero input leaves its mark.
    // These constants are fixed on purpose: a changed hash would no longer match ids computed
    // before.
    EXPECT_EQ(HashCombine(0, 0), 0xe6546b64ULL);
    EXPECT_EQ(HashCombineBytes(0, "abc"), 0x8cf0f83f1f7fe9c3ULL);
    // An empty text folds to 0 before it is combined with the seed, which gives the same value as
    // HashCombine(0, 0).
    EXPECT_EQ(HashCombineBytes(0, ""), 0xe6546b64ULL);

    FragmentFeature empty;
    std::uint64_t h = 0;
    // The function folds into the `h` passed by reference, so the caller chooses the seed.
    HashBaseInputs(empty, h, 48000);
    EXPECT_EQ(h, 0xe3cfd5ed54fdda87ULL);
}

TEST(FragmentHashes, MultiByteCharactersAreSignExtended) {
    // "中" starts with 0xe4, which must fold as 0xffffffffffffffe4.
    const std::string text = "\xe4\xb8\xad";
    // The text is folded byte by byte into a hash of its own that starts at 0, and that result
    // then goes into the seed 7 in a single step. Treating bytes as unsigned would alter the
    // result for any text with bytes from 0x80 up.
    std::uint64_t s = 0;
    s = HashCombine(s, 0xffffffffffffffe4ULL);
    s = HashCombine(s, 0xffffffffffffffb8ULL);
    s = HashCombine(s, 0xffffffffffffffadULL);
    EXPECT_EQ(HashCombineBytes(7, text), HashCombine(7, s));
}

TEST(FragmentHashes, EmptyOrUnsetCurvesOnlyAddTheEnergyFont) {
    auto fragment = MakeFragment();
    const FragmentIds ids = ComputeFragmentIds(*fragment, 44100);
    // The unset pitch curve adds nothing, so the energy font is all that separates the two ids.
    // With the energy curve unset as well, wave_id equals addition_id.
    EXPECT_EQ(ids.addition_id, HashCombineBytes(ids.base_id, "energy"));
    EXPECT_EQ(ids.wave_id, ids.addition_id);
    EXPECT_EQ(ids.content_hash, ids.wave_id);

    // A missing curve container must hash like one whose values are all unset.
    fragment->curves.reset();
    const FragmentIds no_curves = ComputeFragmentIds(*fragment, 44100);
    EXPECT_EQ(no_curves.wave_id, ids.wave_id);
}

TEST(FragmentHashes, ZeroCountsInEnergyButNotInPitch) {
    auto fragment = MakeFragment();
    const FragmentIds before = ComputeFragmentIds(*fragment, 48000);
    (*fragment->curves->GetCurve(0))[1] = 0.0f;
    // In the pitch curve a 0 is skipped like an unset value, so no id moves.
    EXPECT_EQ(ComputeFragmentIds(*fragment, 48000).wave_id, before.wave_id);
    (*fragment->curves->GetCurve(1))[1] = -0.0f;
    const FragmentIds with_zero = ComputeFragmentIds(*fragment, 48000);
    EXPECT_NE(with_zero.wave_id, before.wave_id);
    // The energy curve enters the chain after addition_id, so the new value can't reach back to
    // it.
    EXPECT_EQ(with_zero.addition_id, before.addition_id);
    (*fragment->curves->GetCurve(1))[1] = 0.0f;
    // 0.0 and -0.0 compare equal but differ in their sign bit. Hashing the raw bits would give two
    // ids for the same sound.
    EXPECT_EQ(ComputeFragmentIds(*fragment, 48000).wave_id, with_zero.wave_id);
}

// Which ids an edit changes: each case edits one input of a fresh fragment.
TEST(FragmentHashes, EditsInvalidateTheirStepAndLaterOnes) {
    // The four flags tell whether the edit must change the id of that name. For the energy curve
    // they read false, false, true, true: base and addition can be kept, the wave can't.
    struct Case {
        const char* name;
        void (*edit)(FragmentFeature&);
        bool base, addition, wave, hash_id;
    };
    const Case cases[] = {
        {"pitch font", [](FragmentFeature& f) { f.font_slots[1] = "other"; }, true, true, true, true},
        {"phone id", [](FragmentFeature& f) { f.syllables[0]->phone_ids[1] = 40; }, true, true, true, true},
        {"note tone", [](FragmentFeature& f) { f.syllables[0]->notes[0]->tone = 3; }, true, true, true, true},
        {"pitch curve", [](FragmentFeature& f) { (*f.curves->GetCurve(0))[0] = 61.0f; }, false, true, true, true},
        {"energy font", [](FragmentFeature& f) { f.font_slots[2] = "e2"; }, false, true, true, true},
        {"energy curve", [](FragmentFeature& f) { (*f.curves->GetCurve(1))[2] = 0.5f; }, false, false, true, true},
        {"pattern", [](FragmentFeature& f) { f.SetPatternId(PatternID{6, 2, 1, 9}); }, false, false, false, true},
        {"track only", [](FragmentFeature& f) { f.SetPatternId(PatternID{5, 3, 1, 9}); }, false, false, false, false},
        {"lyric", [](FragmentFeature& f) { f.syllables[0]->notes[0]->lyric = "哦"; }, false, false, false, false},
        {"rap times", [](FragmentFeature& f) { f.syllables[0]->notes[0]->rap_end = 2.0f; }, false, false, false, false},
        {"volume curve", [](FragmentFeature& f) { (*f.curves->GetCurve(2))[0] = 1.0f; }, false, false, false, false},
        {"wave font", [](FragmentFeature& f) { f.font_slots[4] = "w2"; }, false, false, false, false},
        {"rap flag", [](FragmentFeature& f) { f.is_rap = true; }, false, false, false, false},
    };
    const FragmentIds before = ComputeFragmentIds(*MakeFragment(), 48000);
    for (const Case& c : cases) {
        // A new fragment for each case keeps edits from piling up, so a difference from `before`
        // comes from this edit alone.
        auto fragment = MakeFragment();
        c.edit(*fragment);
        const FragmentIds after = ComputeFragmentIds(*fragment, 48000);
        // Comparing "has changed" with the flag catches both an id that should have moved and one
        // that should have stayed.
        EXPECT_EQ(after.base_id != before.base_id, c.base) << c.name;
        EXPECT_EQ(after.addition_id != before.addition_id, c.addition) << c.name;
        EXPECT_EQ(after.wave_id != before.wave_id, c.wave) << c.name;
        EXPECT_EQ(after.hash_id != before.hash_id, c.hash_id) << c.name;
    }
}

TEST(FragmentHashes, SampleRateChangesEveryId) {
    auto fragment = MakeFragment();
    const FragmentIds at48 = ComputeFragmentIds(*fragment, 48000);
    const FragmentIds at44 = ComputeFragmentIds(*fragment, 44100);
    // The rate goes into the first step of the chain; checking the first and the last id shows
    // that it carries through.
    EXPECT_NE(at48.base_id, at44.base_id);
    EXPECT_NE(at48.hash_id, at44.hash_id);
}

TEST(FragmentHashes, StoreKeepsTheComputedValues) {
    auto fragment = MakeFragment();
    const FragmentIds ids = ComputeFragmentIds(*fragment, 48000);
    StoreFragmentIds(*fragment, ids);
    EXPECT_EQ(fragment->BaseId(), ids.base_id);
    EXPECT_EQ(fragment->AdditionId(), ids.addition_id);
    EXPECT_EQ(fragment->WaveId(), ids.wave_id);
    EXPECT_EQ(fragment->HashId(), ids.hash_id);
    // The content hash leaves the pattern out, so equal content in two patterns shares cached
    // replies, while hash_id tells the two fragments apart.
    EXPECT_EQ(fragment->ContentHash(), ids.wave_id);
    EXPECT_EQ(ids.hash_id, HashPatternIdentity(ids.wave_id, fragment->PatternId()));
}

}  // namespace
}  // namespace quorvel
