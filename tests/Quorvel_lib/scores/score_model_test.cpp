/*
 * Pins down the small value types that carry a song from score to synthesis, without building a
 * work. Seconds become frames at 200 per second, quantified notes make up syllables and fragments,
 * and a fragment feature takes its times from the silences at its ends. The helpers below build
 * one-note syllables, so each expected number can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <QMetaType>

#include "ai/engine/fragment_feature.h"
#include "ai/engine/frame_conversion.h"
#include "ai/engine/quantified_fragment.h"
#include "ai/engine/quantified_score.h"
#include "works/bean/unset_curve.h"

namespace quorvel {
namespace {

// The pitch is 60 even when both texts are empty; such a syllable still counts as a rest in the
// end-time test, so the text decides.
std::shared_ptr<QuantifiedSyllable> Syllable(const QString& lyric, double duration,
                                             const QString& pronouncing = QString()) {
    auto syllable = std::make_shared<QuantifiedSyllable>();
    syllable->notes.push_back(std::make_shared<QuantifiedNote>(60, duration, lyric, pronouncing));
    return syllable;
}

// One note at the given frame with a single phone id. The tests rely on 3 being a silence and 4 a
// breath.
std::shared_ptr<SyllableFeature> SyllableAt(int frame, int phone_id) {
    auto syllable = MakeSyllableFeature();
    syllable->notes.push_back(std::make_shared<NoteFeature>(frame, 0));
    syllable->phone_ids = {phone_id};
    return syllable;
}

// A frame lasts 0.005 s. 0.0025 s is half a frame and rounds away from zero on both sides, to 1
// and -1, while floor takes -0.02 frames down to -1.
TEST(FrameConversionTest, RoundsAsTheServiceDoes) {
    EXPECT_EQ(SecondsToFrameRound(0.0025), 1);
    EXPECT_EQ(SecondsToFrameRound(-0.0025), -1);
    EXPECT_EQ(SecondsToFrameFloor(0.0049), 0);
    EXPECT_EQ(SecondsToFrameFloor(-0.0001), -1);
    EXPECT_EQ(SecondsToFrameCeil(0.0001), 1);
    EXPECT_DOUBLE_EQ(FrameToSeconds(300), 1.5);
}

// Pitches above 95 are stored as 95. A dash as lyric, or at the start of the pronouncing, makes a
// slur even if the other text is a normal one.
TEST(QuantifiedNoteTest, CapsPitchAndKnowsRestsAndSlurs) {
    EXPECT_EQ(QuantifiedNote(100, 1.0, "a", "").pitch, 95);
    EXPECT_EQ(QuantifiedNote(0, 1.0, "", "").pitch, 0);
    EXPECT_TRUE(QuantifiedNote(0, 1.0, "", "").IsRest());
    EXPECT_TRUE(QuantifiedNote(60, 1.0, "-", "").IsSlur());
    EXPECT_TRUE(QuantifiedNote(60, 1.0, "a", "-la").IsSlur());
    EXPECT_FALSE(QuantifiedNote(60, 1.0, "a", "la").IsSlur());
}

TEST(QuantifiedFragmentTest, EndTimesLeaveOutATrailingRest) {
    QuantifiedFragment fragment;
    fragment.start = 2.0;
    fragment.syllables = {Syllable("a", 1.0), Syllable("", 0.5)};
    EXPECT_DOUBLE_EQ(fragment.EndTimeWithoutTrailingRest(), 3.0);
    // EndTime adds 0.3 s to the end of the last sung syllable, 2.0 + 1.0 + 0.3, and the 0.5 s rest
    // has no part in it.
    EXPECT_DOUBLE_EQ(fragment.EndTime(), 3.3);
    fragment.lead_in = 0.8;
    EXPECT_DOUBLE_EQ(fragment.LeadInStart(), 1.2);
}

TEST(QuantifiedFragmentTest, TextDropsTheTwoCrossFadedSyllables) {
    QuantifiedFragment two;
    two.syllables = {Syllable("a", 1.0), Syllable("", 1.0, "la")};
    // Two syllables are too few to drop any, so both stay. The second has no lyric and gives its
    // pronouncing instead, hence "a" + "la".
    EXPECT_EQ(two.Text(true), "ala");
    QuantifiedFragment three;
    three.syllables = {Syllable("a", 1.0), Syllable("b", 1.0), Syllable("c", 1.0)};
    EXPECT_EQ(three.Text(true), "a");
    EXPECT_EQ(three.Text(false), "abc");
}

TEST(QuantifiedFragmentTest, CurveSliceKeepsUnsetPastTheScore) {
    QuantifiedScore score;
    score.SetCurves(std::make_shared<CurveContainer>(10));
    for (int i = 0; i < 10; ++i) {
        (*score.curves->GetCurve(1))[i] = i / 10.0f;
    }
    QuantifiedFragment fragment;
    // Five frames from frame 7: 7, 8 and 9 exist in the score, 10 and 11 lie past its ten frames
    // and stay at -1.
    fragment.SliceCurves(score, 7, 5);
    const QList<float>& energy = *fragment.curves->GetCurve(1);
    ASSERT_EQ(energy.size(), 5);
    EXPECT_FLOAT_EQ(energy[0], 0.7f);
    EXPECT_FLOAT_EQ(energy[2], 0.9f);
    EXPECT_EQ(energy[3], -1.0f);
    EXPECT_EQ(energy[4], -1.0f);
    // The curves never drawn read -1 and hold no storage of their own.
    const QList<float>& pitch = *fragment.curves->GetCurve(0);
    ASSERT_EQ(pitch.size(), 5);
    EXPECT_EQ(pitch[4], -1.0f);
    EXPECT_TRUE(unset_curve::IsUnset(pitch));
    // Taking the curves hands them over and leaves the fragment's own pointer null, so the slice
    // can't be read from the fragment afterwards.
    const auto taken = fragment.TakeCurves();
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(fragment.curves, nullptr);
}

TEST(FragmentFeatureTest, TimesAndFrameCountFromTheSilences) {
    FragmentFeature feature;
    feature.syllables = {SyllableAt(100, 3), SyllableAt(150, 4), SyllableAt(300, 3)};
    // Start is 100 / 200 = 0.5 s. End is the last silence at 1.5 s plus 0.3 s. The 1.3 s between
    // them are 260 frames, and one more closes the range, giving 261.
    EXPECT_DOUBLE_EQ(feature.StartTime(), 0.5);
    EXPECT_DOUBLE_EQ(feature.EndTime(), 1.8);
    EXPECT_EQ(feature.FrameCount(), 261);
    EXPECT_TRUE(feature.syllables[0]->IsSilence());
    EXPECT_FALSE(feature.syllables[1]->IsSilence());
    EXPECT_TRUE(feature.syllables[1]->IsSilenceOrBreath());
    EXPECT_EQ(feature.LastSyllable(), feature.syllables[2]);
}

TEST(FragmentFeatureTest, FadesAreCheckedAndCapped) {
    struct Case {
        double start, end;
        double stored_start, stored_end;
    };
    // A fade whose end is not after its start is refused and stays 0 to 0. A longer one is cut to
    // 0.05 s, and 0.03 s is kept. The comparison is exact, so the expected end has to widen the
    // same float constant.
    const Case cases[] = {
        {1.0, 1.0, 0.0, 0.0},
        {1.2, 1.0, 0.0, 0.0},
        {1.0, 1.2, 1.0, 1.0 + static_cast<double>(0.05f)},
        {1.0, 1.03, 1.0, 1.03},
    };
    for (const Case& c : cases) {
        FragmentFeature feature;
        feature.SetFadeIn(c.start, c.end);
        feature.SetFadeOut(c.start, c.end);
        EXPECT_EQ(feature.fade_in_start(), c.stored_start) << c.start << " " << c.end;
        EXPECT_EQ(feature.fade_in_end(), c.stored_end) << c.start << " " << c.end;
        EXPECT_EQ(feature.fade_out_end(), c.stored_end) << c.start << " " << c.end;
    }
}

TEST(FragmentFeatureTest, DefaultsAndSharingCopies) {
    FragmentFeature feature;
    EXPECT_EQ(feature.AudioFragmentId(), -1);
    EXPECT_EQ(feature.PatternId(), PatternID());
    EXPECT_FLOAT_EQ(feature.head_silence, 0.8f);
    EXPECT_FLOAT_EQ(feature.tail_silence, 0.18f);
    EXPECT_FALSE(feature.IsBaseReady() || feature.IsAdditionReady() || feature.IsWaveReady());

    feature.syllables = {SyllableAt(0, 3)};
    feature.base_reply = std::make_shared<QV::Singing::MetadataReply>();
    feature.SetWaveId(7);
    // A copy has its own wave id but points to the same reply and syllables, so a change made
    // through a shared syllable shows in both features.
    FragmentFeature copy = feature;
    copy.SetWaveId(8);
    EXPECT_EQ(feature.WaveId(), 7u);
    EXPECT_EQ(copy.base_reply, feature.base_reply);
    EXPECT_EQ(copy.syllables[0], feature.syllables[0]);
}

TEST(FragmentFeatureTest, RegisteredForQueuedSignals) {
    // Qt finds a custom type by name only once it is registered, so this call has to precede the
    // lookups.
    RegisterFragmentFeatureMetaTypes();
    const QMetaType type = QMetaType::fromName("quorvel::FragmentFeature");
    ASSERT_TRUE(type.isValid());
    EXPECT_EQ(type, QMetaType::fromType<FragmentFeature>());
    EXPECT_TRUE(QMetaType::fromName("std::shared_ptr<quorvel::FragmentFeature>").isValid());
}

}  // namespace
}  // namespace quorvel
