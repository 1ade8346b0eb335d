/*
 * Posts stereo levels to a LevelMeterBoard and compares each drain, as a map from meter id to left
 * and right level, with what should be there. Drained makes one pass and fails if that pass hands
 * out an id twice. Where a second thread does the posting, it is joined before the first drain, so
 * the result does not depend on timing.
 */
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "view/edit/audio/level_meter_board.h"

namespace quorvel {
namespace {

using Levels = std::map<int, std::pair<float, float>>;

Levels Drained(LevelMeterBoard& board) {
    Levels levels;
    board.Drain([&](int id, float left, float right) {
        EXPECT_EQ(levels.count(id), 0u) << "meter " << id << " delivered twice";
        levels[id] = {left, right};
    });
    return levels;
}

// Ids that share a home slot (id, id + kSlots, negative ids) keep apart; each
// meter reports its newest level once per drain and nothing when it is quiet.
TEST(LevelMeterBoardTest, EachMeterDeliversItsNewestLevelOnce) {
    LevelMeterBoard board;
    const int kSlots = LevelMeterBoard::kSlots;
    std::thread audio([&] {
        for (const int id : {3, 3 + kSlots, -1, 0, 3}) {
            board.Post(id, static_cast<float>(id), 0.5f);
        }
        // Id 3 has already been posted twice as 3.0 and 0.5; this level replaces both, so the
        // drain gives 0.25 and 0.75.
        board.Post(3, 0.25f, 0.75f);
    });
    audio.join();
    const Levels first = Drained(board);
    const Levels expected{{-1, {-1.0f, 0.5f}},
                          {0, {0.0f, 0.5f}},
                          {3, {0.25f, 0.75f}},
                          {3 + kSlots, {static_cast<float>(3 + kSlots), 0.5f}}};
    EXPECT_EQ(first, expected);
    EXPECT_TRUE(Drained(board).empty());

    board.Post(0, 0.125f, 0.125f);
    EXPECT_EQ(Drained(board), (Levels{{0, {0.125f, 0.125f}}}));
}

TEST(LevelMeterBoardTest, MetersBeyondTheSlotsAreDroppedNotMisplaced) {
    LevelMeterBoard board;
    // The bound is inclusive, which posts one id more than there are slots; the last one finds no
    // room.
    for (int id = 0; id <= LevelMeterBoard::kSlots; ++id) {
        board.Post(id, 1.0f, 1.0f);
    }
    const Levels levels = Drained(board);
    EXPECT_EQ(levels.size(), static_cast<size_t>(LevelMeterBoard::kSlots));
    EXPECT_EQ(levels.count(LevelMeterBoard::kSlots), 0u);
}

}  // namespace
}  // namespace quorvel
