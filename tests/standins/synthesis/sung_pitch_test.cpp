#include "sung_pitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel::standin {
namespace {

constexpr double kDrift = SungPitch::kDriftCents + 0.01;

double Cents(double hz, double reference) { return 1200 * std::log2(hz / reference); }

// The sung pitch of each frame of one note, in cents from the note's own pitch;
// with `without_drift` the voice's slow drift is taken off.
std::vector<double> CentsOf(const std::vector<SungPitch::Note>& notes, size_t index, bool without_drift = false) {
    std::vector<double> cents;
    for (float frame = notes[index].start; frame < notes[index].end; ++frame) {
        cents.push_back(Cents(SungPitch::HzAt(notes, index, frame), notes[index].hz) -
                        (without_drift ? SungPitch::DriftCents(frame) : 0.0));
    }
    return cents;
}

TEST(SungPitch, APhraseScoopsUpIntoItsFirstNoteAndTheNextGlidesInWithAnOvershoot) {
    // A4 for 0.4 s, then C#5 (400 cents up) for 0.4 s: no vibrato on either.
    const std::vector<SungPitch::Note> notes = {{0, 80, 440.0f}, {80, 160, 554.37f}};
    const std::vector<double> first = CentsOf(notes, 0, true);
    EXPECT_NEAR(first[0], SungPitch::kScoopCents, 0.5);  // from a little below
    EXPECT_TRUE(std::is_sorted(first.begin(), first.begin() + SungPitch::kScoopFrames));
    for (size_t t = SungPitch::kScoopFrames; t < first.size(); ++t) {
        EXPECT_NEAR(first[t], 0.0, 0.01) << t;  // then on its pitch, but for the drift
    }

    const std::vector<double> second = CentsOf(notes, 1, true);
    EXPECT_NEAR(second[0], -400.0, 0.5);  // it starts where the first note was
    const double highest = *std::max_element(second.begin(), second.begin() + SungPitch::kGlideFrames);
    EXPECT_GT(highest, 10.0);              // past the target on the way
    EXPECT_LT(highest, 0.15 * 400.0);      // but only a little
    for (size_t t = SungPitch::kGlideFrames; t < second.size(); ++t) {
        EXPECT_NEAR(second[t], 0.0, 0.01) << t;  // on its pitch after 80 ms
    }
}

// With a lead (its consonant), a glide starts that many frames before the note
// and has arrived by as many frames into it.
TEST(SungPitch, AGlideWithALeadStartsBeforeItsNote) {
    const std::vector<SungPitch::Note> notes = {{0, 80, 440.0f}, {80, 160, 554.37f, 8}};
    const auto cents = [&](float frame) {
        return Cents(SungPitch::HzAt(notes, 1, frame), notes[1].hz) - SungPitch::DriftCents(frame);
    };
    EXPECT_NEAR(cents(72), -400.0, 0.5);
    EXPECT_GT(cents(80), -400.0 + 50);  // well on its way at the vowel
    for (float frame = 80 + SungPitch::kGlideFrames - 8; frame < 160; ++frame) {
        EXPECT_NEAR(cents(frame), 0.0, 0.01) << frame;
    }
}

TEST(SungPitch, AfterARestOrInAShortNoteTheNoteIsOnPitchByItsMiddle) {
    struct Case {
        std::vector<SungPitch::Note> notes;
        size_t index;
        bool scoops;
    };
    const Case cases[] = {
        {{{0, 40, 440.0f}, {40, 60, 0.0f}, {60, 100, 660.0f}}, 2, true},  // after a rest: a new phrase
        {{{0, 40, 440.0f}, {50, 90, 660.0f}}, 1, true},                   // after a gap
        {{{0, 40, 440.0f}, {40, 50, 660.0f}}, 1, false},                  // 50 ms: the glide ends by the middle
        {{{0, 6, 440.0f}}, 0, true},                                      // 30 ms: the scoop ends by the middle
    };
    for (const Case& c : cases) {
        const std::vector<double> cents = CentsOf(c.notes, c.index);
        EXPECT_NEAR(cents[cents.size() / 2], 0.0, kDrift) << c.index;
        if (c.scoops) {
            EXPECT_LT(cents.front(), -20.0);
        }
    }
}

TEST(SungPitch, LongNotesSwellIntoAVibratoThatWaversInRateAndDepth) {
    const std::vector<SungPitch::Note> notes = {{0, 600, 440.0f}, {600, 700, 440.0f}};
    const std::vector<double> longer = CentsOf(notes, 0, true);
    for (int t = SungPitch::kScoopFrames; t < SungPitch::kVibratoFrom; ++t) {
        EXPECT_NEAR(longer[t], 0.0, 0.01) << t;  // steady until 300 ms
    }
    EXPECT_NEAR(longer[300], 0.0, 0.01);  // the middle is on pitch

    // Peaks and rising zero crossings of the vibrato, the crossings between frames.
    std::vector<double> peaks;
    std::vector<double> rises;
    for (size_t t = SungPitch::kVibratoFrom + 1; t + 1 < longer.size(); ++t) {
        if (longer[t] > longer[t - 1] && longer[t] >= longer[t + 1] && longer[t] > 0) {
            peaks.push_back(longer[t]);
        }
        // (Past the first frames of the swell, where the vibrato is still nothing.)
        if (t > SungPitch::kVibratoFrom + 5 && longer[t - 1] < 0 && longer[t] >= 0) {
            rises.push_back(double(t - 1) + longer[t - 1] / (longer[t - 1] - longer[t]));
        }
    }
    ASSERT_GE(peaks.size(), 8u);
    // It swells in: the first peak, inside the 200 ms fade, is well below the others.
    const double deepest = *std::max_element(peaks.begin(), peaks.end());
    EXPECT_LT(peaks[0], 0.8 * deepest);
    EXPECT_LE(deepest, SungPitch::kVibratoCents * (1 + SungPitch::kVibratoDepthSwing) + 0.01);
    const auto [shallow, deep] = std::minmax_element(peaks.begin() + 2, peaks.end());
    EXPECT_GT(*deep - *shallow, 1.0);  // the depth wavers
    // About 5.5 Hz, 36 frames a cycle, neither exactly nor always the same.
    std::vector<double> periods;
    for (size_t i = 1; i < rises.size(); ++i) {
        periods.push_back(rises[i] - rises[i - 1]);
        EXPECT_NEAR(periods.back(), 200.0 / SungPitch::kVibratoHz, 4.0);
    }
    const auto [fastest, slowest] = std::minmax_element(periods.begin(), periods.end());
    EXPECT_GT(*slowest - *fastest, 0.5);

    // Half a second exactly is not long enough.
    const std::vector<double> shorter = CentsOf(notes, 1, true);
    EXPECT_TRUE(std::all_of(shorter.begin(), shorter.end(), [](double c) { return std::abs(c) < 0.01; }));
}

TEST(SungPitch, ThePitchDriftsSlowlyByAFewCents) {
    std::vector<double> drift;
    for (int frame = 0; frame < 2000; ++frame) {
        drift.push_back(SungPitch::DriftCents(float(frame)));
    }
    const auto [low, high] = std::minmax_element(drift.begin(), drift.end());
    EXPECT_GE(*low, -kDrift);
    EXPECT_LE(*high, kDrift);
    EXPECT_GT(*high - *low, 3.0);  // not flat
    for (size_t i = 1; i < drift.size(); ++i) {
        EXPECT_LT(std::abs(drift[i] - drift[i - 1]), 0.2) << i;  // and never a jump
    }
    // A note that neither glides nor vibrates is not dead flat.
    const std::vector<SungPitch::Note> plain = {{0, 100, 440.0f}};
    const std::vector<double> cents = CentsOf(plain, 0);
    const auto [lowest, highest] = std::minmax_element(cents.begin() + SungPitch::kScoopFrames, cents.end());
    EXPECT_GT(*highest - *lowest, 0.3);
}

}  // namespace
}  // namespace quorvel::standin
