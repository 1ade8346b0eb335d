/*
 * Follows a quantified score through the two steps that prepare it for synthesis.
 * SplitQuantifiedScore cuts it into fragments at rests or, in long singing, with two shared
 * syllables for a cross-fade. BuildFragmentFeatures then takes the score together with those
 * fragments and adds silences, breaths, phone ids and frame positions. Most scores here are made
 * from a plain list of durations, so starts and frames follow by adding them up.
 */
#include <gtest/gtest.h>

#include <gflags/gflags.h>

#include <vector>

#include "ai/engine/split_util.h"
#include "util/pinyin/pinyin.h"

namespace quorvel {
namespace {

// Durations in seconds; a negative one is a rest of that length.
std::shared_ptr<QuantifiedScore> ScoreOf(const std::vector<double>& durations, double head_offset = 0.0,
                                         const QString& pronouncing = QString()) {
    auto score = MakeQuantifiedScore();
    score->head_offset = head_offset;
    int k = 0;
    for (double d : durations) {
        auto syllable = std::make_shared<QuantifiedSyllable>();
        const bool rest = d < 0;
        // The lyric is the last digit of a running number, so the tenth sung note is "0". A rest
        // leaves the number alone, because k is raised only in the sung branch.
        syllable->notes.push_back(std::make_shared<QuantifiedNote>(rest ? 0 : 60, rest ? -d : d,
                                                                   rest ? "" : QString::number(++k % 10),
                                                                   rest ? "" : pronouncing));
        score->syllables.push_back(syllable);
    }
    return score;
}

// Equal syllables in the form ScoreOf reads; a positive length keeps them sung.
std::vector<double> Sung(int count, double each = 1.0) {
    return std::vector<double>(count, each);
}

// Joins the parts in order, so a single rest such as {-0.95} can stand between two runs of sung
// syllables.
std::vector<double> Concat(std::vector<std::vector<double>> parts) {
    std::vector<double> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// syllable_counts and starts run in parallel, one entry per fragment. Syllables shared by a
// cross-fade count in both fragments.
struct SplitCase {
    const char* name;
    std::vector<double> durations;
    std::vector<std::size_t> syllable_counts;
    std::vector<double> starts;
};

TEST(SplitQuantifiedScoreTest, CutsAtLongRestsAndAboutEverySixSeconds) {
    // A rest at a cut belongs to neither fragment: {1, -1.0, 1} gives one syllable each, the
    // second from 2 s. A rest that doesn't split stays as a syllable, hence the count of 3. Ten
    // sung seconds have no rest to cut at, so the first fragment keeps eight syllables and the
    // second starts at 6 s with the last two of them, 8 + 4 for ten.
    const std::vector<SplitCase> cases = {
        {"rest of 1.0 s splits", {1, -1.0, 1}, {1, 1}, {0, 2}},
        {"rest of 0.99 s does not", {1, -0.99, 1}, {3}, {0}},
        {"6.19 s is one fragment", Sung(1, 6.19), {1}, {0}},
        {"eight syllables", Sung(8), {8}, {0}},
        {"ten syllables cross-fade", Sung(10), {8, 4}, {0, 6}},
        {"cut at the rest before the target", Concat({Sung(3), {-0.95}, Sung(6)}), {3, 6}, {0, 3.95}},
        {"target inside a rest", Concat({Sung(6), {-0.5}, Sung(3)}), {6, 3}, {0, 6.5}},
        {"rest right after the target syllable", Concat({Sung(5), {1.5, -0.5}, Sung(3)}), {6, 3}, {0, 7}},
    };
    for (const SplitCase& c : cases) {
        const auto fragments = SplitQuantifiedScore(ScoreOf(c.durations));
        // The loop below indexes the expected lists by fragment, so a differing count has to stop
        // the test here.
        ASSERT_EQ(fragments.size(), c.syllable_counts.size()) << c.name;
        for (std::size_t i = 0; i < fragments.size(); ++i) {
            EXPECT_EQ(fragments[i]->syllables.size(), c.syllable_counts[i]) << c.name << " " << i;
            EXPECT_NEAR(fragments[i]->start, c.starts[i], 1e-9) << c.name << " " << i;
        }
    }
    // A null score and one without syllables both give an empty list.
    EXPECT_TRUE(SplitQuantifiedScore(nullptr).empty());
    EXPECT_TRUE(SplitQuantifiedScore(MakeQuantifiedScore()).empty());
}

TEST(BuildFragmentFeaturesTest, CrossFadedFragmentsOfTenSyllables) {
    // With the head offset of 1.0 s, fragment 0 holds the syllables from 1 to 9 s and fragment 1
    // those from 7 to 11 s.
    const auto score = ScoreOf(Sung(10), 1.0);
    // 3000 frames are 15 s, enough for the last fragment, which ends at 11.3 s.
    score->SetCurves(std::make_shared<CurveContainer>(3000));
    score->font_ids = {"f0", "f1", "", "f3", "f4"};
    auto fragments = SplitQuantifiedScore(score);
    ASSERT_EQ(fragments.size(), 2u);
    const auto features = BuildFragmentFeatures(score, fragments);
    ASSERT_EQ(features.size(), 2u);

    EXPECT_DOUBLE_EQ(fragments[0]->lead_in, 0.8);
    EXPECT_DOUBLE_EQ(fragments[1]->lead_in, 0.8);  // the gap to fragment 1 is negative
    // The fade out of the first and the fade in of the second both begin at 7.0 s, where the
    // shared syllables start.
    EXPECT_DOUBLE_EQ(features[0]->fade_out_start(), 7.0);
    EXPECT_DOUBLE_EQ(features[0]->fade_out_end(), 7.0 + static_cast<double>(0.05f));
    EXPECT_DOUBLE_EQ(features[1]->fade_in_start(), 7.0);
    // The first text leaves out "7" and "8", which the second fragment carries, so no lyric
    // appears twice.
    EXPECT_EQ(features[0]->Text(), "123456");
    EXPECT_EQ(features[1]->Text(), "7890");
    // The slots are in another order than the font ids: id 3 moves to slot 2, slot 3 stays empty
    // and id 4 keeps its place.
    EXPECT_EQ((features[0]->font_slots), (std::array<std::string, 5>{"f0", "f1", "f3", "", "f4"}));

    // Head silence, eight syllables, tail silence; frames from the content start.
    const FragmentFeature& first = *features[0];
    ASSERT_EQ(first.syllables.size(), 10u);
    // Content starts 0.8 s before the first note, at 0.2 s or frame 40. The note itself is at 1.0
    // s, frame 200, and the tail silence at 9.0 s, frame 1800.
    EXPECT_EQ(first.syllables.front()->notes[0]->start_frame, 40);
    EXPECT_EQ(first.syllables[1]->notes[0]->start_frame, 200);
    EXPECT_EQ(first.syllables.back()->notes[0]->start_frame, 1800);
    EXPECT_FLOAT_EQ(first.head_silence, 0.8f);
    EXPECT_EQ(first.curves->size(), static_cast<int>((9.3 - 0.2) * 200) + 1);
    // From 0.2 s to 9.3 s are 1820 frames, plus one.
    EXPECT_EQ(first.FrameCount(), 1821);
    EXPECT_EQ(features[1]->syllables[1]->notes[0]->start_frame, 1400);
    EXPECT_EQ(features[1]->curves->size(), static_cast<int>((11.3 - 6.2) * 200) + 1);
}

TEST(BuildFragmentFeaturesTest, PhoneIdsFromPronouncingOrLyric) {
    auto score = MakeQuantifiedScore();
    const PhoneIds la = PinyinToPhoneIds("la");
    const PhoneIds a = PinyinToPhoneIds("a");
    // The rows can only tell "a" from the "la" fallback if the two differ in their first phone.
    ASSERT_NE(la[0], 0);
    ASSERT_NE(a[0], la[0]);
    struct Case {
        const char* lyric;
        const char* pronouncing;
        std::vector<int> ids;
    };
    const std::vector<Case> cases = {
        {"x", "la", {la[0], la[1], la[2]}},
        {"啦", "", {la[0], la[1], la[2]}},
        {"x", "qqq", {la[0], la[1], la[2]}},  // unknown pinyin sings "la"
        {"-", "", {}},                         // a slur adds nothing
        {"a", "a", {a[0], a[1], a[2]}},        // a syllable without initial is no unknown one
        {"a", "", {a[0], a[1], a[2]}},
        {"啊", "", {a[0], a[1], a[2]}},
    };
    // All rows become notes of a single syllable, 3.5 s in total and so one fragment. Their phone
    // ids end up in one list, in note order.
    auto syllable = std::make_shared<QuantifiedSyllable>();
    for (const Case& c : cases) {
        syllable->notes.push_back(std::make_shared<QuantifiedNote>(60, 0.5, c.lyric, c.pronouncing));
    }
    score->syllables.push_back(syllable);
    const auto features = BuildFragmentFeatures(score, SplitQuantifiedScore(score));
    ASSERT_EQ(features.size(), 1u);
    // Index 0 is the head silence, so the sung syllable is at 1.
    const SyllableFeature& sung = *features[0]->syllables[1];
    std::vector<int> expected;
    for (const Case& c : cases) {
        expected.insert(expected.end(), c.ids.begin(), c.ids.end());
    }
    EXPECT_EQ(sung.phone_ids, expected);
    // The slur adds no phone ids but still has its own note, so notes and ids can't be paired by
    // index. Note 3 starts after three notes of 0.5 s, at frame 300.
    EXPECT_EQ(sung.notes.size(), cases.size());
    EXPECT_EQ(sung.notes[3]->start_frame, 300);
}

// Breath before the first syllable, and after a rest inside the fragment.
TEST(BuildFragmentFeaturesTest, BreathsFromTheLeadInAndFromRests) {
    struct Case {
        const char* name;
        std::vector<double> durations;
        int breath_syllable;  // index of the syllable that carries the breath
        double breath;
        std::vector<int> first_phones;
        float head_silence;
    };
    // Phone 3 is silence, 4 breath and 73 the start of "la". A 0.5 s breath leaves 0.3 s of the
    // 0.8 s lead-in as silence; one of 0.7 s would leave 0.1 s, so the silence goes. Between
    // notes, a 0.5 s rest is used up by the breath, while a 0.9 s rest keeps 0.4 s of silence
    // before it.
    const std::vector<Case> cases = {
        {"breath inside the lead-in", {1}, 0, 0.5, {3, 4, 73, 3}, 0.3f},
        {"lead-in turns into breath", {1}, 0, 0.7, {4, 73, 3}, 0.0f},
        {"breath of 0.3 s is not sung", {1}, 0, 0.3, {3, 73, 3}, 0.8f},
        {"short rest turns into breath", {1, -0.5, 1}, 2, 0.5, {3, 73, 4, 73, 3}, 0.8f},
        {"long rest keeps a silence", {1, -0.9, 1}, 2, 0.5, {3, 73, 3, 4, 73, 3}, 0.8f},
    };
    for (const Case& c : cases) {
        auto score = ScoreOf(c.durations, 1.0, "la");
        // The index counts rests too, so 2 is the second sung note in the rows with a rest.
        score->syllables[c.breath_syllable]->notes[0]->set_breath_length(c.breath);
        const auto features = BuildFragmentFeatures(score, SplitQuantifiedScore(score));
        ASSERT_EQ(features.size(), 1u) << c.name;
        std::vector<int> first_phones;
        for (const auto& syllable : features[0]->syllables) {
            first_phones.push_back(syllable->phone_ids[0]);
        }
        EXPECT_EQ(first_phones, c.first_phones) << c.name;
        EXPECT_FLOAT_EQ(features[0]->head_silence, c.head_silence) << c.name;
    }
}

TEST(BuildFragmentFeaturesTest, BreathThresholdFollowsTheFlagOnlyDownwards) {
    // The breath of 0.25 s is sung with the flag at 0.2, giving head silence, breath, note and
    // tail silence. With 0.5 it is left out and three syllables remain.
    for (double flag : {0.2, 0.5}) {
        FLAGS_min_insert_breath_in_sec = flag;
        auto score = ScoreOf({1}, 1.0);
        score->syllables[0]->notes[0]->set_breath_length(0.25);
        const auto features = BuildFragmentFeatures(score, SplitQuantifiedScore(score));
        EXPECT_EQ(features[0]->syllables.size(), flag < 0.25 ? 4u : 3u) << flag;
    }
    // The flag is global to the process, so it has to be put back for the tests that run later.
    FLAGS_min_insert_breath_in_sec = 0.3;
}

TEST(BuildFragmentFeaturesTest, RapStartsNeverBeforeTheEndBefore) {
    auto score = ScoreOf({1, 1}, 1.0);
    score->is_rap = true;
    score->syllables[0]->notes[0]->rap_start = 1.0f;
    score->syllables[0]->notes[0]->rap_end = 2.2f;
    score->syllables[1]->notes[0]->rap_start = 2.0f;
    score->syllables[1]->notes[0]->rap_end = 3.0f;
    const auto features = BuildFragmentFeatures(score, SplitQuantifiedScore(score));
    // The second syllable asks for 2.0 s, but the first lasts until 2.2 s, so its start moves
    // there. Index 2 is the second sung syllable, after the head silence.
    EXPECT_FLOAT_EQ(features[0]->syllables[2]->notes[0]->rap_start, 2.2f);
    EXPECT_FLOAT_EQ(features[0]->syllables[3]->notes[0]->rap_start, 3.0f);  // tail silence
}

}  // namespace
}  // namespace quorvel
