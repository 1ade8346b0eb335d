/*
 * Exercises the steps that prepare fragments for rendering: taking over replies from the previous
 * split, removing groups of vanished patterns, queueing, sorting by play position and recording
 * pattern spans. The merge tests share a fixture whose table holds three finished fragments; a
 * test edits one fragment of a fresh split, merges, and looks at which replies survive. The
 * queueing step then shows the consequence, since a fragment that kept everything is not queued.
 * The remaining tests build their own small tables and queues. Several results are visible only as
 * log lines, so those tests count captured text.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "fragment_fixture.h"
#include "log_capture.h"
#include "models/rendering/plugins/fragment_hashes.h"
#include "models/rendering/plugins/wr_cleaning_pattern_group_plugin.h"
#include "models/rendering/plugins/wr_enqueue_task_plugin.h"
#include "models/rendering/plugins/wr_merge_fragment_plugin.h"
#include "models/rendering/plugins/wr_pattern_info_plugin.h"
#include "models/rendering/plugins/wr_sort_plugin.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

using testing::FakeEngine;
using testing::FakeModel;
using testing::MakeSpanFragment;

// The four numbers differ, so a removal sent with the wrong audio id would not match the checks
// below.
const PatternID kPattern{7, 3, 2, 5};

// One pattern with three rendered fragments in the table, delivered to the engine.
class MergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            previous.append(Rendered(MakeSpanFragment(i * 6.0, i * 6.0 + 6.0, 60 + i), 200 + i));
        }
        // The table and `previous` hold the same fragment objects, so what the merge drops from an
        // old fragment can be read back through `previous`.
        table[kPattern] = previous;
    }

    FragmentPtr Rendered(FragmentPtr fragment, std::int64_t audio_id) {
        fragment->SetPatternId(kPattern);
        // The stored ids are what a later merge compares with, and they depend on the engine's
        // rate as well as on the fragment's content.
        StoreFragmentIds(*fragment, ComputeFragmentIds(*fragment, engine.rate));
        testing::GiveAllReplies(*fragment, audio_id);
        return fragment;
    }

    // A fresh split of the same pattern, as the handler builds it.
    FragmentList Resplit() const {
        FragmentList list;
        for (int i = 0; i < 3; ++i) {
            auto fragment = MakeSpanFragment(i * 6.0, i * 6.0 + 6.0, 60 + i);
            fragment->SetPatternId(kPattern);
            list.append(fragment);
        }
        return list;
    }

    FakeEngine engine;
    FakeModel model;
    WRMergeFragmentPlugin merge{&engine, &model};
    WREnqueueTaskPlugin enqueue;
    FragmentTable table;
    FragmentList previous;
    WaitingQueues waiting;
    RunningSets running;
};

TEST_F(MergeTest, UnchangedPatternKeepsEveryReplyAndIsComplete) {
    const FragmentList next = Resplit();
    testing::LogCapture log;
    merge.MergeFragment(kPattern, table, next);
    // Replies are compared as pointers: the new fragment has to share the old reply objects, not
    // hold equal copies. The audio id moves over too, so the audio already in the engine stays in
    // use.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(next[i]->base_reply, previous[i]->base_reply);
        EXPECT_EQ(next[i]->wave_reply, previous[i]->wave_reply);
        EXPECT_TRUE(next[i]->IsWaveReady());
        EXPECT_EQ(next[i]->AudioFragmentId(), 200 + i);
        enqueue.EmitFragmentToTaskQueue(0, waiting, running, next[i]);
    }
    EXPECT_EQ(log.Count("寻到相同片，用户参数无改变"), 3);
    EXPECT_EQ(log.Count("已完成：\"歌声合成\""), 3);
    // All three fragments were complete, so the queueing step logged them as done and added none.
    // The entry for task 0 is created by this lookup if it is absent.
    EXPECT_TRUE(waiting[0].isEmpty());
    EXPECT_TRUE(engine.removed.empty());
    EXPECT_EQ(model.pitch_cleared + model.energy_cleared, 0);
}

// Energy feeds the wave alone, so the base and addition replies stay valid. Changing the first
// value of curve 1 in the middle fragment costs it the wave and leads to one engine removal, with
// audio id 200 + 1 = 201.
TEST_F(MergeTest, EnergyEditDropsOnlyTheWave) {
    FragmentList next = Resplit();
    (*next[1]->curves->GetCurve(1))[0] = 0.4f;
    merge.MergeFragment(kPattern, table, next);
    EXPECT_EQ(next[1]->base_reply, previous[1]->base_reply);
    EXPECT_EQ(next[1]->addition_reply, previous[1]->addition_reply);
    EXPECT_EQ(next[1]->wave_reply, nullptr);
    EXPECT_FALSE(next[1]->IsWaveReady());
    ASSERT_EQ(engine.removed.size(), 1u);
    EXPECT_EQ(engine.removed[0].node, kPattern.audio_track_id);
    EXPECT_EQ(engine.removed[0].pattern, kPattern.audio_pattern_id);
    EXPECT_EQ(engine.removed[0].fragment, 201);
    // The cached energy comes from the addition reply, which was kept, so there is nothing to
    // clear.
    EXPECT_EQ(model.energy_cleared, 0);

    // All three are offered, but the two untouched fragments are complete; just the edited one
    // waits for a new wave.
    for (const auto& fragment : next) {
        enqueue.EmitFragmentToTaskQueue(0, waiting, running, fragment);
    }
    ASSERT_EQ(waiting[0].size(), 1);
    EXPECT_EQ(waiting[0][0], next[1]);
}

// One step further up than an energy edit: the base reply survives a change to curve 0, while the
// addition reply and the wave that follow from it do not. Hence the energy cache is cleared once
// and the pitch cache, filled from the base reply, is left alone.
TEST_F(MergeTest, PitchEditKeepsBaseAndDropsAdditionAndWave) {
    FragmentList next = Resplit();
    (*next[0]->curves->GetCurve(0))[2] = 62.0f;
    merge.MergeFragment(kPattern, table, next);
    EXPECT_EQ(next[0]->base_reply, previous[0]->base_reply);
    EXPECT_TRUE(next[0]->IsBaseReady());
    EXPECT_EQ(next[0]->addition_reply, nullptr);
    // The old fragment loses the reply as well, not just the new one.
    EXPECT_EQ(previous[0]->addition_reply, nullptr);
    EXPECT_EQ(model.energy_cleared, 1);
    EXPECT_EQ(model.pitch_cleared, 0);
    EXPECT_EQ(engine.removed.size(), 1u);
}

// A changed note alters the base id, so no old fragment matches and the whole chain of base,
// addition and wave is dropped. Both caches are cleared, and the old fragment's audio, 200 + 2 =
// 202, is removed from the engine.
TEST_F(MergeTest, NoteEditDropsEverything) {
    FragmentList next = Resplit();
    next[2]->syllables[1]->notes[0]->pitch = 70;
    testing::LogCapture log;
    merge.MergeFragment(kPattern, table, next);
    EXPECT_EQ(next[2]->base_reply, nullptr);
    EXPECT_FALSE(next[2]->IsBaseReady());
    EXPECT_EQ(previous[2]->base_reply, nullptr);
    EXPECT_FALSE(previous[2]->IsWaveReady());
    EXPECT_EQ(model.pitch_cleared, 1);
    EXPECT_EQ(model.energy_cleared, 1);
    ASSERT_EQ(engine.removed.size(), 1u);
    EXPECT_EQ(engine.removed[0].fragment, 202);
    // One line, because the two unedited fragments still found their old counterparts.
    EXPECT_EQ(log.Count("未找到老片，删除老片全部数据"), 1);
}

TEST_F(MergeTest, ClosedEngineOrMissingIdsSkipTheEngine) {
    engine.closed = true;
    FragmentList next = Resplit();
    next[0]->syllables[1]->phone_ids[0] = 99;
    // Ids were stored at 48000 Hz; with the engine closed every Base id differs.
    merge.MergeFragment(kPattern, table, next);
    // The fragments lose their waves even though a closed engine gets no removal calls; clearing a
    // fragment must not depend on the engine being open.
    EXPECT_TRUE(engine.removed.empty());
    for (const auto& fragment : previous) {
        EXPECT_FALSE(fragment->IsWaveReady());
        EXPECT_EQ(fragment->wave_reply, nullptr);
    }

    engine.closed = false;
    // With audio id -1 there is nothing in the engine to remove, so the wave is dropped on the
    // fragment alone, although the engine is open again.
    auto orphan = Rendered(MakeSpanFragment(0, 1), -1);
    merge.DropFragmentWave(*orphan);
    EXPECT_TRUE(engine.removed.empty());
    EXPECT_FALSE(orphan->IsWaveReady());
}

// The table is searched with the id passed in, not with the id the fragments carry: these belong
// to kPattern, which has an entry, yet they receive nothing.
TEST_F(MergeTest, PatternWithoutEntryIsLeftAlone) {
    const FragmentList next = Resplit();
    merge.MergeFragment(PatternID{99, 3, 2, 5}, table, next);
    EXPECT_EQ(next[0]->base_reply, nullptr);
}

// A group survives only if its complete PatternID is a key of `current`. Pattern 30 is still in
// the work but under another track, so its old group goes just like that of pattern 20, which has
// vanished.
TEST(CleaningPlugin, RemovesGroupsOfPatternsNoLongerInTheWork) {
    FragmentTable table;
    auto kept = testing::MakeQueuedFragment(1, 10, 1);
    auto gone = testing::MakeQueuedFragment(2, 20, 1);
    auto moved = testing::MakeQueuedFragment(3, 30, 1);
    for (const auto& fragment : {kept, gone, moved}) {
        fragment->SetBaseReady(true);
        fragment->SetWaveReady(true);
        fragment->wave_reply = std::make_shared<QV::Singing::WaveReply>();
        table[fragment->PatternId()] = {fragment};
    }
    FragmentTable current;
    // The lists in `current` are empty because the presence of the key is what counts.
    current[kept->PatternId()] = {};
    current[PatternID{30, 2, 1, 30}] = {};  // moved to another track

    testing::LogCapture log;
    WRCleaningPatternGroupPlugin().CleaningPatternGroup(table, current);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.count(kept->PatternId()), 1u);
    EXPECT_TRUE(kept->IsWaveReady());
    EXPECT_FALSE(gone->IsBaseReady());
    EXPECT_FALSE(moved->IsWaveReady());
    // Cleaning lowers the ready flags but leaves the reply object attached to the fragment.
    EXPECT_NE(gone->wave_reply, nullptr);
    EXPECT_EQ(log.Count("已不存在，开始抹除所有Fragment"), 2);
    // The trailing space ends the number, so a pattern such as 200 would not be counted as 20.
    EXPECT_EQ(log.Count("Pattern 20 "), 1);
}

TEST(EnqueuePlugin, PendingFragmentsAreNotQueuedTwice) {
    WREnqueueTaskPlugin enqueue;
    WaitingQueues waiting;
    RunningSets running;
    auto fragment = testing::MakeQueuedFragment(9, 1, 1);
    auto busy = testing::MakeQueuedFragment(10, 1, 1);
    // Running sets are keyed first by task type, then by the fragment's hash id, here 10.
    running[0][10] = busy;

    testing::LogCapture log;
    enqueue.EmitFragmentToTaskQueue(0, waiting, running, fragment);
    enqueue.EmitFragmentToTaskQueue(0, waiting, running, fragment);
    // The check for duplicates is made per task type: waiting for task 0 does not keep the same
    // fragment out of the queue for task 1.
    enqueue.EmitFragmentToTaskQueue(1, waiting, running, fragment);
    enqueue.EmitFragmentToTaskQueue(0, waiting, running, busy);
    EXPECT_EQ(waiting[0].size(), 1);
    EXPECT_EQ(waiting[1].size(), 1);
    EXPECT_EQ(log.Count("入队：\"歌声合成\""), 1);
    EXPECT_EQ(log.Count("入队：\"请求参数\""), 1);
    // One refusal is the second attempt with `fragment`, found waiting; the other is `busy`, found
    // running.
    EXPECT_EQ(log.Count("已存在任务池中：\"歌声合成\""), 2);

    // A rap fragment is complete with its rap reply, not a base reply.
    auto rap = testing::MakeQueuedFragment(11, 1, 1);
    rap->is_rap = true;
    rap->base_reply = std::make_shared<QV::Singing::MetadataReply>();
    rap->addition_reply = std::make_shared<QV::Singing::MetadataReply>();
    rap->wave_reply = std::make_shared<QV::Singing::WaveReply>();
    EXPECT_FALSE(WREnqueueTaskPlugin::IsComplete(*rap));
    rap->rap_reply = std::make_shared<QV::Singing::RapMetadataReply>();
    EXPECT_TRUE(WREnqueueTaskPlugin::IsComplete(*rap));
}

// Sorts one waiting queue for a given play position and returns the resulting order; the fragments
// are shared pointers, so tests compare identity.
std::vector<FragmentPtr> SortedAround(double play_pos, std::vector<FragmentPtr> fragments) {
    WRSortPlugin sort;
    sort.SetPlayPos(play_pos);
    WaitingQueues waiting;
    waiting[0] = FragmentList(fragments.begin(), fragments.end());
    sort.Sort(waiting);
    return {waiting[0].begin(), waiting[0].end()};
}

TEST(SortPlugin, PlayPositionFirstThenAfterThenBefore) {
    auto f1 = MakeSpanFragment(0, 6);
    auto f2 = MakeSpanFragment(6, 12);
    auto f3 = MakeSpanFragment(12, 18);
    // Position 8 lies in F2 (6 to 12), so F2 leads; F3 starts later and comes next, and F1,
    // already passed, comes last.
    EXPECT_EQ(SortedAround(8.0, {f1, f3, f2}), (std::vector<FragmentPtr>{f2, f3, f1}));
    // Exactly at F2's end: F3 contains it, F2 does not.
    EXPECT_EQ(SortedAround(12.0, {f1, f2, f3}), (std::vector<FragmentPtr>{f3, f1, f2}));
    // F1 contains 0 because a span includes its start; the others follow by start time.
    EXPECT_EQ(SortedAround(0.0, {f3, f2, f1}), (std::vector<FragmentPtr>{f1, f2, f3}));
}

// Both spans contain song position 8. The tie is broken by the start within the pattern, 1 before
// 3, so late_song leads even though it begins later in the song, at 7 rather than 5.
TEST(SortPlugin, ContainingFragmentsOrderByPatternRelativeStart) {
    auto early_song = MakeSpanFragment(3, 9);
    early_song->pattern_start = 2.0;  // song 5..11
    auto late_song = MakeSpanFragment(1, 9);
    late_song->pattern_start = 6.0;  // song 7..15
    EXPECT_EQ(SortedAround(8.0, {early_song, late_song}), (std::vector<FragmentPtr>{late_song, early_song}));
}

TEST(SortPlugin, EmptyFragmentsAtThePlayPositionKeepAValidOrder) {
    std::vector<FragmentPtr> fragments;
    for (int i = 0; i < 40; ++i) {
        // Every third fragment is default-constructed and has no content, which mixes 14 empty
        // ones among 26 with spans.
        fragments.push_back(i % 3 == 0 ? std::make_shared<FragmentFeature>() : MakeSpanFragment(i, i + 2.0));
    }
    const auto sorted = SortedAround(0.0, fragments);
    WRSortPlugin sort;
    // Comparing neighbours is enough: under a consistent ordering, a list in which no element is
    // less than its predecessor is sorted. Equal elements may stand in either order, so no exact
    // sequence is expected.
    for (size_t i = 1; i < sorted.size(); ++i) {
        EXPECT_FALSE(sort.Less(*sorted[i], *sorted[i - 1]));
    }
}

// Runs the pattern-info step over `spans` (start, end, HashId) the way the
// handler does: states cleared, previous end 0, gap counter 0.
QMap<quint64, FragmentSpan> PatternInfo(SingPattern& pattern, const Work& work,
                                        const std::vector<std::tuple<double, double, std::uint64_t>>& spans) {
    WRPatternInfoPlugin info;
    pattern.ClearFragmentStates();
    double previous_end = 0.0;
    int gaps = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto [start, end, hash] = spans[i];
        auto fragment = MakeSpanFragment(start, end);
        fragment->SetHashId(hash);
        // This loop never changes previous_end or gaps; the step itself moves them on from call to
        // call. The flag for the last span tells it to close the pattern with a tail gap.
        info.UpdatePatternInfo(pattern, *fragment, previous_end, gaps, i + 1 == spans.size(), &work);
    }
    return pattern.fragment_states();
}

void ExpectSpan(const QMap<quint64, FragmentSpan>& states, quint64 key, double start, double end, bool done) {
    // A failed ASSERT leaves just this helper, and the calling test goes on. It also keeps the
    // lookups below from reading a default span for an absent key.
    ASSERT_TRUE(states.contains(key)) << key;
    EXPECT_DOUBLE_EQ(states[key].start_time, start) << key;
    EXPECT_DOUBLE_EQ(states[key].end_time, end) << key;
    EXPECT_EQ(states[key].done, done) << key;
}

TEST(PatternInfoPlugin, RecordsSpansGapsAndTheTailOfThePattern) {
    Work work;
    work.AddTempo(0, 120.0f);        // 960 ticks per second
    SingPattern pattern(960, 19200);  // 20 s of content
    // A gap before the first, two that touch, one that overlaps its predecessor.
    const auto states = PatternInfo(pattern, work, {{0.5, 6.0, 11}, {6.0, 12.0, 12}, {11.5, 18.0, 13}});
    // Three fragments plus two gaps. Gaps take their keys from the counter, 0 and then 1, and are
    // recorded as done since nothing has to be rendered for them; fragments use their hash id.
    EXPECT_EQ(states.size(), 5);
    ExpectSpan(states, 0, 0.0, 0.5, true);
    ExpectSpan(states, 11, 0.5, 6.0, false);
    ExpectSpan(states, 12, 6.0, 12.0, false);
    // The third span starts at 11.5, but its predecessor ends at 12, so its recorded start is
    // moved to 12 and the states do not overlap.
    ExpectSpan(states, 13, 12.0, 18.0, false);
    // The pattern lasts 19200 / 960 = 20 s and the last fragment ends at 18, which leaves a tail
    // of 2 s.
    ExpectSpan(states, 1, 18.0, 20.0, true);

    WRPatternInfoPlugin info;
    auto second = MakeSpanFragment(6.0, 12.0);
    second->SetHashId(12);
    info.FlagFragment(pattern, *second);
    EXPECT_TRUE(pattern.fragment_states()[12].done);
    // Flagging a hash id that has no state must not create one.
    second->SetHashId(99);
    info.FlagFragment(pattern, *second);
    EXPECT_FALSE(pattern.fragment_states().contains(99));

    // Starting at 0 and filling the pattern leaves no gap at either end.
    const auto whole = PatternInfo(pattern, work, {{0.0, 20.0, 21}});
    // The helper clears the states first, so nothing of the five earlier entries remains.
    EXPECT_EQ(whole.size(), 1);
    ExpectSpan(whole, 21, 0.0, 20.0, false);
}

}  // namespace
}  // namespace quorvel
