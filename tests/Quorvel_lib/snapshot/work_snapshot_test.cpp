/*
 * Checks that a snapshot of a work can be split into fragments apart from the live pattern, and
 * that a dirty mark taken by a snapshot can be given back. The helpers follow the path of a
 * render: copied pattern and snapshot timing to score, to fragments, to the identities of the
 * source notes. The second test runs that path on another thread, fed through a queue guarded by a
 * mutex, while the first thread keeps adding notes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "ai/engine/score_util.h"
#include "ai/engine/split_util.h"
#include "score_fixture.h"
#include "works/snapshot/work_snapshot.h"

namespace quorvel {
namespace {

using testing::AddNote;
using testing::SongFixture;

// A source_note of 0 counts as no note and is skipped. The set folds syllables that share a note,
// so its size is the number of distinct notes that reached the fragments.
std::set<std::int64_t> SourceNotes(const FragmentFeatureList& fragments) {
    std::set<std::int64_t> notes;
    for (const auto& fragment : fragments) {
        for (const auto& syllable : fragment->syllables) {
            if (syllable->source_note != 0) {
                notes.insert(syllable->source_note);
            }
        }
    }
    return notes;
}

FragmentFeatureList Split(const WorkSnapshot& snapshot, const std::shared_ptr<SingPattern>& pattern) {
    auto score = BuildQuantifiedScore(snapshot.timing(), pattern);
    return BuildFragmentFeatures(score, SplitQuantifiedScore(score));
}

TEST(WorkSnapshotTest, CopiesKeepIdentitiesAndOnlySingingTakesTheDirtyMark) {
    SongFixture song;
    auto pattern = song.AddPattern(0, 9600);
    auto first = AddNote(pattern, 0, 960, "a");
    auto second = AddNote(pattern, 960, 1920, "b");
    song.track->set_ai_singer_id("singer-1");
    // The change lies inside the pattern, so converting tick 9600 below has to take both tempos
    // into account.
    song.work->AddTempo(4800, 60.0f);

    auto parameters = WorkSnapshot::Take(song.work, false);
    EXPECT_TRUE(pattern->is_dirty);
    // With true the snapshot takes the mark: the live pattern is cleared while the copy stays
    // dirty.
    auto singing = WorkSnapshot::Take(song.work, true);
    EXPECT_FALSE(pattern->is_dirty);

    ASSERT_EQ(singing->patterns().size(), 1);
    const auto& copy = singing->patterns().front().copy;
    EXPECT_NE(copy.get(), pattern.get());
    EXPECT_TRUE(copy->is_dirty);
    EXPECT_EQ(copy->id, pattern->id);
    EXPECT_NE(singing->Find(pattern->id), nullptr);
    EXPECT_EQ(singing->TrackSingerId(pattern->id.track_id), "singer-1");
    EXPECT_EQ(singing->timing()->tempo_count(), 2);
    EXPECT_DOUBLE_EQ(singing->timing()->TickToTime(9600), song.work->TickToTime(9600));
    EXPECT_EQ(SourceNotes(Split(*singing, copy)), (std::set<std::int64_t>{first->identity(), second->identity()}));

    // A refused render gives the marks back; a parameter snapshot has none to give.
    parameters->RestoreDirty();
    EXPECT_FALSE(pattern->is_dirty);
    singing->RestoreDirty();
    EXPECT_TRUE(pattern->is_dirty);
}

// The editor adds notes while a rendering thread splits the snapshots it is
// handed; every edit reaches a render, and none is split from a changing pattern.
TEST(WorkSnapshotTest, EditsDuringRendersAreNeverLost) {
    SongFixture song;
    auto pattern = song.AddPattern(0, 960 * 400);
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<WorkSnapshotPtr> queue;
    bool finished = false;
    // Written by the renderer and read here after join(), which orders the two, so it needs
    // neither the mutex nor an atomic.
    std::size_t last_rendered_notes = 0;

    std::thread renderer([&] {
        for (int round = 0;; ++round) {
            WorkSnapshotPtr snapshot;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return finished || !queue.empty(); });
                // An empty queue past the wait means finished is set, so snapshots still queued at
                // the end are handled before the thread returns.
                if (queue.empty()) {
                    return;
                }
                snapshot = queue.front();
                queue.pop_front();
            }
            const auto& entry = snapshot->patterns().front();
            if (round % 7 == 3) {
                snapshot->RestoreDirty();  // as a request refused for a refreshing token
                continue;
            }
            if (entry.copy->is_dirty) {
                last_rendered_notes = SourceNotes(Split(*snapshot, entry.copy)).size();
            }
        }
    });

    for (int i = 0; i < 100; ++i) {
        AddNote(pattern, i * 960, i * 960 + 480, "a");
        pattern->is_dirty = true;
        song.work->ResetParams();
        auto snapshot = WorkSnapshot::Take(song.work, true);
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(snapshot));
        wake.notify_all();
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Set under the mutex so the change cannot fall between the renderer's check of the
        // condition and its sleep, which would lose the wake-up.
        finished = true;
        wake.notify_all();
    }
    renderer.join();
    // Whatever the last render missed is still marked for the next request.
    if (last_rendered_notes != 100u) {
        EXPECT_TRUE(pattern->is_dirty);
    }
    auto last = WorkSnapshot::Take(song.work, true);
    EXPECT_EQ(SourceNotes(Split(*last, last->patterns().front().copy)).size(), 100u);
}

}  // namespace
}  // namespace quorvel
