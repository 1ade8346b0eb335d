/*
 * Checks how a pattern's per-tick curves are turned into samples at regular times, either over a
 * given time range or as separate runs of drawn volume. The fixture supplies a work with one tempo
 * and one beat, which the time conversion uses, and a pattern starting at tick 960. Times passed
 * to the resampling count from the start of the pattern, not of the work. Expected values follow
 * from 960 ticks per second.
 */
#include <gtest/gtest.h>

#include "log_capture.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/unset_curve.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

using testing::GlogCapture;

struct SamplingFixture : ::testing::Test {
    SamplingFixture() {
        work.AddTempo(0, 120.0f);  // 960 ticks per second
        work.AddBeat(0, 4, 4);
    }
    QList<float>& Volume() { return *pattern->GetCurve(2); }

    Work work;
    // Its curves hold 961 values, at indexes 0 to 960 with the end tick included.
    std::shared_ptr<SingPattern> pattern = std::make_shared<SingPattern>(960, 960);
};

TEST_F(SamplingFixture, ResampleRejectsEmptyRangesAndSteps) {
    GlogCapture log;
    EXPECT_EQ(pattern->ResampleCurves(work, 0, 0, 0.005), nullptr);
    EXPECT_EQ(pattern->ResampleCurves(work, 1, 0, 0.005), nullptr);
    EXPECT_EQ(pattern->ResampleCurves(work, 0, 1, 0), nullptr);
    EXPECT_EQ(pattern->ResampleCurves(std::shared_ptr<Work>(), 0, 1, 0.005), nullptr);
    // All four calls log the same message, the one with a null work included.
    EXPECT_EQ(log.Count(google::GLOG_ERROR, "Interpolation time error"), 4);
}

TEST_F(SamplingFixture, ResampleMapsEachCurve) {
    // Sample j sits at tick 960 + round(j * 4.8).
    (*pattern->GetCurve(0))[0] = 0.0f;
    (*pattern->GetCurve(0))[5] = 57.5f;
    (*pattern->GetCurve(1))[0] = 1.5f;
    (*pattern->GetCurve(1))[5] = 0.5f;
    (*pattern->GetCurve(2))[0] = 1.5f;
    // The range 0 to 0.01 gives three samples, at indexes 0, 5 and 10, which is why index 5 was
    // written above. Pitch 0 comes out as -1 and 57.5 as 220 Hz. The value 1.5 turns into -1 in
    // curve 1 but passes unchanged in curve 2. Index 10 was never written.
    const auto curves = pattern->ResampleCurves(work, 0.0, 0.01, 0.005);
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(curves->size(), 3);
    EXPECT_EQ(curves->GetCurve(0)->at(0), -1.0f);
    EXPECT_FLOAT_EQ(curves->GetCurve(0)->at(1), 220.0f);
    EXPECT_EQ(curves->GetCurve(1)->at(0), -1.0f);
    EXPECT_EQ(curves->GetCurve(1)->at(1), 0.5f);
    EXPECT_EQ(curves->GetCurve(2)->at(0), 1.5f);
    EXPECT_EQ(curves->GetCurve(2)->at(2), -1.0f);
    // Times outside the content take the nearest end of the curves.
    (*pattern->GetCurve(2))[960] = 0.75f;
    // Eight samples from -2 s to 5 s: the first lies before the pattern and takes index 0, the
    // last lies after it and takes index 960.
    const auto outside = pattern->ResampleCurves(work, -2.0, 5.0, 1.0);
    EXPECT_EQ(outside->GetCurve(2)->at(0), 1.5f);
    EXPECT_EQ(outside->GetCurve(2)->at(7), 0.75f);
}

// Curves nobody drew come out unwritten: -1 throughout, without storage.
TEST_F(SamplingFixture, ResampledUndrawnCurvesStayUnwritten) {
    (*pattern->GetCurve(2))[0] = 0.5f;
    const auto curves = pattern->ResampleCurves(work, 0.0, 1.0, 0.005);
    ASSERT_NE(curves, nullptr);
    for (int type : {0, 1}) {
        const QList<float>& curve = *curves->GetCurve(type);
        ASSERT_EQ(curve.size(), 201);
        EXPECT_TRUE(unset_curve::IsUnset(curve)) << type;
        EXPECT_EQ(curve.at(200), -1.0f) << type;
    }
    EXPECT_FALSE(unset_curve::IsUnset(*curves->GetCurve(2)));
    EXPECT_EQ(curves->GetCurve(2)->at(0), 0.5f);
}

TEST_F(SamplingFixture, VolumeRuns) {
    EXPECT_TRUE(pattern->CurveRunsToFragments(work, 0)->volumes.empty());
    Volume()[40] = 1.0f;  // a single tick is no run
    EXPECT_TRUE(pattern->CurveRunsToFragments(work, 2)->volumes.empty());

    for (int i = 96; i <= 200; ++i) {
        Volume()[i] = i < 150 ? 0.5f : 1.5f;
    }
    const auto runs = pattern->CurveRunsToFragments(work, 2);
    ASSERT_EQ(runs->volumes.size(), 1u);
    // Offsets count steps of 10 ms: tick 96 is 0.1 s into the pattern, so 10.
    EXPECT_EQ(runs->start_offsets, std::vector<int>({10}));
    // 96 .. 200 is 0.1083 s: samples at 0, 10, 20, ... 100 ms after its start.
    ASSERT_EQ(runs->volumes[0].size(), 11u);
    EXPECT_EQ(runs->volumes[0].front(), 0.5f);
    // The last sample is 100 ms, or 96 ticks, into the run: tick 192, past the change at 150.
    EXPECT_EQ(runs->volumes[0].back(), 1.5f);
}

// A run drawn up to the end of the clip must still play.
TEST_F(SamplingFixture, RunOpenAtTheEndIsClosedThere) {
    for (int i = 480; i <= 960; ++i) {
        Volume()[i] = 0.25f;
    }
    const auto runs = pattern->CurveRunsToFragments(work, 2);
    ASSERT_EQ(runs->volumes.size(), 1u);
    EXPECT_EQ(runs->start_offsets, std::vector<int>({50}));
    EXPECT_EQ(runs->volumes[0].size(), 50u);  // ticks 480 .. 959, 0.499 s
}

}  // namespace
}  // namespace quorvel
