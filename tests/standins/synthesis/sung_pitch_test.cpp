#include "sung_pitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel::standin {
namespace {

double Cents(double hz, double reference) { return 1200 * std::log2(hz / reference); }

// The sung pitch of each frame of one note, in cents from the note's own pitch.
std::vector<double> CentsOf(const std::vector<SungPitch::Note>& notes, size_t index) {
    std::vector<double> cents;
    for (float frame = notes[index].start; frame < notes[index].end; ++frame) {
        cents.push_back(Cents(SungPitch::HzAt(notes, index, frame), notes[index].hz));
    }
    return cents;
}

TEST(SungPitch, NoteGlidesInFromTheNoteBeforeAndOvershootsALittle) {
    // A4 for 0.4 s, then C#5 (400 cents up) for 0.4 s: no vibrato on either.
    const std::vector<SungPitch::Note> notes = {{0, 80, 440.0f}, {80, 160, 554.37f}};
    const std::vector<double> first = CentsOf(notes, 0);
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](double c) { return std::abs(c) < 0.01; }));

    const std::vector<double> second = CentsOf(notes, 1);
    EXPECT_NEAR(second[0], -400.0, 0.5);  // it starts where the first note was
    const double highest = *std::max_element(second.begin(), second.begin() + SungPitch::kGlideFrames);
    EXPECT_GT(highest, 10.0);              // past the target on the way
    EXPECT_LT(highest, 0.15 * 400.0);      // but only a little
    for (size_t t = SungPitch::kGlideFrames; t < second.size(); ++t) {
        EXPECT_NEAR(second[t], 0.0, 0.01) << t;  // on its pitch after 80 ms
    }
}

TEST(SungPitch, AfterARestOrInAShortNoteTheNoteIsOnPitchByItsMiddle) {
    struct Case {
        std::vector<SungPitch::Note> notes;
        size_t index;
    };
    const Case cases[] = {
        {{{0, 40, 440.0f}, {40, 60, 0.0f}, {60, 100, 660.0f}}, 2},  // after a rest: no glide at all
        {{{0, 40, 440.0f}, {50, 90, 660.0f}}, 1},                   // after a gap
        {{{0, 40, 440.0f}, {40, 50, 660.0f}}, 1},                   // 50 ms: the glide ends by the middle
    };
    for (const Case& c : cases) {
        const std::vector<double> cents = CentsOf(c.notes, c.index);
        EXPECT_NEAR(cents[cents.size() / 2], 0.0, 0.01) << c.index;
        if (c.notes[c.index - 1].end < c.notes[c.index].start || c.notes[c.index - 1].hz == 0) {
            EXPECT_NEAR(cents.front(), 0.0, 0.01);
        }
    }
}

TEST(SungPitch, LongNotesTakeAGentleVibratoAfterTheirStart) {
    const std::vector<SungPitch::Note> notes = {{0, 300, 440.0f}, {300, 400, 440.0f}};
    const std::vector<double> longer = CentsOf(notes, 0);
    for (int t = 0; t < SungPitch::kVibratoFrom; ++t) {
        EXPECT_NEAR(longer[t], 0.0, 0.01) << t;  // the first 300 ms are steady
    }
    EXPECT_NEAR(longer[150], 0.0, 0.01);  // the middle is on pitch
    const auto [low, high] = std::minmax_element(longer.begin() + 100, longer.end());
    EXPECT_NEAR(*high, 30.0, 1.0);
    EXPECT_NEAR(*low, -30.0, 1.0);
    // About 5.5 Hz: rising zero crossings 36 frames (180 ms) apart.
    std::vector<int> rises;
    for (size_t t = 101; t < longer.size(); ++t) {
        if (longer[t - 1] < 0 && longer[t] >= 0) {
            rises.push_back(static_cast<int>(t));
        }
    }
    ASSERT_GE(rises.size(), 2u);
    EXPECT_NEAR(rises[1] - rises[0], 200.0 / 5.5, 1.0);
    // Half a second exactly is not long enough.
    const std::vector<double> shorter = CentsOf(notes, 1);
    EXPECT_TRUE(std::all_of(shorter.begin(), shorter.end(), [](double c) { return std::abs(c) < 0.01; }));
}

}  // namespace
}  // namespace quorvel::standin
