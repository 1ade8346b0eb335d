/*
 * Merges hand-built service replies into a song's pitch, energy, consonant and rap pitch caches
 * and reads them back by tick. A fragment places its syllables in 5 ms frames from the pattern's
 * content start. A second is 960 ticks in this song, so frame 200 lands on tick 960, where the
 * fixture's note starts. Merging fills the caches, clearing undoes part of that, and ResetParams
 * fits them to the current patterns and notes. Notes receive their values through separate
 * ApplyCached calls, so a test merges first and applies afterwards.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "../works/log_capture.h"
#include "cache_fixture.h"

namespace quorvel {
namespace {

using namespace quorvel::testing;

TEST(RenderedCurveCachesTest, CachedCurveValueAnswersMinusOneOutsideTheList) {
    CacheFixture song;
    auto fragment = FragmentOf(*song.pattern, 0, {{200, song.note->identity()}}, 300);
    fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
    // 400 frames cover 2 s, the whole pattern. 220 Hz is semitone 57, and the curve holds it half
    // a semitone higher, as 57.5.
    for (int i = 0; i < 400; ++i) {
        fragment->base_reply->add_f0s(220.0f);
    }
    song.work->MergeFragmentPitch(fragment);
    const PatternID& id = song.pattern->id;
    // Both ends count: 1920 ticks give the indices 0 to 1920.
    ASSERT_EQ(song.work->CachedCurveLength(id, kPitch), 1921);
    EXPECT_FLOAT_EQ(song.work->CachedCurveValue(id, kPitch, 500), 57.5f);
    PatternID other = id;
    other.pattern_id += 1000;
    // In turn: a negative index, one past the end, a type that is neither pitch nor energy, an
    // unknown pattern, and one past the end of the energy list.
    for (const auto& [pid, type, index] : std::vector<std::tuple<PatternID, int, int>>{
             {id, kPitch, -1}, {id, kPitch, 1921}, {id, 2, 500}, {other, kPitch, 500}, {id, kEnergy, 1921}}) {
        EXPECT_EQ(song.work->CachedCurveValue(pid, type, index), -1.0f) << type << " " << index;
    }
    // A reset puts the values back to -1 but keeps the list at its length.
    song.work->ResetPitchCache(id);
    EXPECT_EQ(song.work->CachedCurveValue(id, kPitch, 500), -1.0f);
    EXPECT_EQ(song.work->CachedCurveLength(id, kPitch), 1921);
}

TEST(RenderedCurveCachesTest, EnergyIsSampledBetweenFramesAtEveryTick) {
    CacheFixture song;
    // First syllable at 0.5 s, fade-in from 0.4 s, last syllable at 3.0 s: past the
    // pattern's end (2 s), so the merge runs up to index real_dur.
    auto fragment = FragmentOf(*song.pattern, 100, {}, 600);
    fragment->SetFadeIn(0.4, 0.45);
    fragment->addition_reply = std::make_shared<QV::Singing::MetadataReply>();
    for (int k = 0; k < 300; ++k) {
        fragment->addition_reply->add_energy(k * 0.001f);
    }
    song.work->MergeFragmentEnergy(fragment);
    const PatternID& id = song.pattern->id;
    // The fade-in at 0.4 s falls on tick 384, so tick 383 stays untouched.
    EXPECT_EQ(song.work->CachedCurveValue(id, kEnergy, 383), -1.0f);
    EXPECT_FLOAT_EQ(song.work->CachedCurveValue(id, kEnergy, 384), 0.0f);  // before S: the first value
    EXPECT_FLOAT_EQ(song.work->CachedCurveValue(id, kEnergy, 480), 0.0f);
    // The reply's frame 0 sits at 0.5 s and frame 10 at 0.55 s, which is tick 528. Tick 529 lies
    // about 0.208 of a frame later, giving roughly 0.01021.
    const double w = (529 / 960.0 - 0.5 - 10 / 200.0) * 200;
    EXPECT_NEAR(song.work->CachedCurveValue(id, kEnergy, 529), 0.010f + 0.001f * w, 1e-6);
    EXPECT_FLOAT_EQ(song.work->CachedCurveValue(id, kEnergy, 1920), 0.299f);  // past the reply: the last

    song.work->ClearFragmentEnergyTail(fragment);
    EXPECT_EQ(song.work->CachedCurveValue(id, kEnergy, 529), -1.0f);
    EXPECT_FLOAT_EQ(song.work->CachedCurveValue(id, kEnergy, 384), 0.0f);  // the fade-in is not cleared
}

TEST(RenderedCurveCachesTest, ConsonantsAndRapPitchesReachTheNotes) {
    CacheFixture song;
    song.work->ApplyCachedConsonants(song.pattern);
    EXPECT_EQ(song.note->consonant_len(), 0);
    // The syllable starts 1.0 s after the content start, its first phone 0.1 s
    // earlier; the reply has no pitch frames.
    auto fragment = FragmentOf(*song.pattern, 40, {{200, song.note->identity()}}, 300);
    fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
    AddPredictedPhone(*fragment->base_reply, 0.0f);
    AddPredictedPhone(*fragment->base_reply, 0.7f);
    song.work->MergeFragmentPitch(fragment);
    song.work->ApplyCachedConsonants(song.pattern);
    // The head starts at 0.2 s and the second phone 0.7 s later, at 0.9 s. The note starts at 1.0
    // s, and the 0.1 s between them is 96 ticks.
    EXPECT_EQ(song.note->consonant_len(), 96);

    song.work->ClearFragmentPitchTail(fragment);
    song.work->ApplyCachedConsonants(song.pattern);
    EXPECT_EQ(song.note->consonant_len(), 0);

    fragment->is_rap = true;
    fragment->rap_reply = std::make_shared<QV::Singing::RapMetadataReply>();
    fragment->rap_reply->add_ctrlinfos();  // the head silence's entry is not used
    auto* info = fragment->rap_reply->add_ctrlinfos();
    info->set_leftpitch(440.0f);
    info->set_rightpitch(466.16f);
    GlogCapture log;
    song.work->MergeFragmentPitch(fragment);
    song.work->ApplyCachedNoteValues(song.pattern);
    // 466.16 Hz lies just below semitone 70, so the exact comparison relies on rounding. These
    // values lack the extra half semitone of the pitch curve.
    EXPECT_EQ(song.note->predicted_left_pitch, 69.0f);
    EXPECT_EQ(song.note->predicted_right_pitch, 70.0f);
    EXPECT_EQ(log.Count(google::GLOG_INFO, "Left pitch 69"), 1);
}

TEST(RenderedCurveCachesTest, PitchTailClearsToZeroUpToTheLastSyllable) {
    CacheFixture song;
    auto fragment = FragmentOf(*song.pattern, 100, {{200, song.note->identity()}}, 300);
    fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
    fragment->base_reply->add_f0s(440.0f);
    song.work->MergeFragmentPitch(fragment);
    const PatternID& id = song.pattern->id;
    // The single pitch frame is held up to the last syllable at frame 300, which is tick 1440.
    EXPECT_FLOAT_EQ(song.work->CachedCurveValue(id, kPitch, 1440), 69.5f);
    EXPECT_EQ(song.work->CachedCurveValue(id, kPitch, 1441), -1.0f);
    song.work->ClearFragmentPitchTail(fragment);
    EXPECT_EQ(song.work->CachedCurveValue(id, kPitch, 1000), -1.0f);  // 0 Hz reads as no pitch
}

TEST(RenderedCurveCachesTest, ResetParamsFollowsThePatterns) {
    GlogCapture log;
    CacheFixture song;
    const PatternID id = song.pattern->id;
    // The tail silence at 2.5 s lies beyond the pattern's 2 s, so the energy merge reaches the
    // last index, 1920, which is checked again after the pattern grows.
    auto fragment = FragmentOf(*song.pattern, 0, {{200, song.note->identity()}}, 500);
    fragment->addition_reply = std::make_shared<QV::Singing::MetadataReply>();
    fragment->addition_reply->add_energy(0.5f);
    fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
    AddPredictedPhone(*fragment->base_reply, 0.0f);
    AddPredictedPhone(*fragment->base_reply, 0.9f);
    fragment->is_rap = false;
    song.work->MergeFragmentEnergy(fragment);
    song.work->MergeFragmentPitch(fragment);

    song.pattern->set_real_dur(3840);
    auto added = AddNote(song.pattern, 1500, 1900, "b");
    song.work->ResetParams();
    EXPECT_EQ(log.Count(google::GLOG_INFO, "Old size 1921, new size 3841"), 1);
    EXPECT_EQ(song.work->CachedCurveLength(id, kEnergy), 3841);
    EXPECT_FLOAT_EQ(song.work->CachedCurveValue(id, kEnergy, 1920), 0.5f);
    EXPECT_EQ(song.work->CachedCurveValue(id, kEnergy, 1921), -1.0f);
    song.work->ApplyCachedConsonants(song.pattern);
    EXPECT_EQ(song.note->consonant_len(), 96);
    EXPECT_EQ(added->consonant_len(), 0);

    song.track->RemovePattern(song.pattern);
    song.work->ResetParams();
    // The first call drops the removed pattern's caches and logs it; the second finds nothing
    // left, so the line appears once.
    song.work->ResetParams();
    int removed = 0;
    for (const auto& [severity, line] : log.lines()) {
        // rfind with position 0 matches only at the start of the line, and the comparison adds 1
        // or 0.
        removed += line.rfind("Remove pattern ", 0) == 0;
    }
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(song.work->CachedCurveLength(id, kEnergy), 0);
    song.work->ApplyCachedConsonants(song.pattern);
    EXPECT_EQ(song.note->consonant_len(), 96);  // no table: the notes keep their values
}

TEST(RenderedCurveCachesTest, ANewNoteGetsZeroRapPitchesOnceTheTableHasEntries) {
    CacheFixture song;
    song.work->ApplyCachedNoteValues(song.pattern);
    EXPECT_EQ(song.note->predicted_left_pitch, -1.0f);  // (-1, -1) before any reply
    auto added = AddNote(song.pattern, 1500, 1900, "b");
    song.work->ResetParams();
    song.work->ApplyCachedNoteValues(song.pattern);
    EXPECT_EQ(added->predicted_left_pitch, 0.0f);
    EXPECT_EQ(song.note->predicted_right_pitch, -1.0f);
}

TEST(RenderedCurveCachesTest, AFragmentIsPlacedWithTheTempoItWasSplitWith) {
    CacheFixture song;
    auto fragment = FragmentOf(*song.pattern, 100, {}, 600);
    fragment->SetFadeIn(0.4, 0.45);
    fragment->addition_reply = std::make_shared<QV::Singing::MetadataReply>();
    for (int k = 0; k < 300; ++k) {
        fragment->addition_reply->add_energy(k * 0.001f);
    }
    // The clone must be taken before the tempo changes, since it keeps the timing that puts 0.4 s
    // on tick 384.
    fragment->timebase = song.work->Clone();
    ASSERT_TRUE(song.work->ModifyTempo(0, 60.0f));  // the editor changes the tempo meanwhile

    song.work->MergeFragmentEnergy(fragment);
    const PatternID& id = song.pattern->id;
    EXPECT_EQ(song.work->CachedCurveValue(id, kEnergy, 383), -1.0f);
    EXPECT_FLOAT_EQ(song.work->CachedCurveValue(id, kEnergy, 384), 0.0f);
}

}  // namespace
}  // namespace quorvel
