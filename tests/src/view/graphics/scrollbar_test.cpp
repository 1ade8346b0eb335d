/*
 * Drives the timeline's scrollbars with synthetic mouse and wheel events and checks the resulting
 * value, zoom factor, signals and painted pixels. The ScaleScrollbar tests go through a fake
 * context that joins the bar to the fixture's view: the time axis is the view's own, while the key
 * axis and the record of pitch alignments belong to the fake. BaseScrollbar and
 * QvTrackHorScrollBar are tested without a context. Expected pixel positions follow from size,
 * range, page and value, so a change to one of these means working out the others again.
 */
#include <QImage>
#include <QSignalSpy>
#include <QWheelEvent>

#include "timeline_fixture.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/qv_track_hor_scroll_bar.h"
#include "view/graphics/scale_scrollbar.h"
#include "view/graphics/scale_scrollbar_context.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"

namespace quorvel {
namespace {

using test::TimelineTest;

// Horizontal zooming reaches the real view through this context, but a request to align a pitch is
// merely recorded, so the view does not scroll for it. The view is borrowed and must outlive the
// context.
class FakeContext : public ScaleScrollbarContext {
public:
    explicit FakeContext(test::TestView* view) : view_(view), keys_(1.0, view) {}
    QvGraphicsWidget* ScrollView() const override { return view_; }
    ScaledXAxis* TimeAxis() const override { return view_->x_axis(); }
    // The getter is const while its callers need an axis they can change. The cast is well defined
    // because the fixture creates the context as a non-const object.
    PianoScaleYAxis* KeyAxis() const override { return const_cast<PianoScaleYAxis*>(&keys_); }
    void AlignPitchToY(double pitch, double y) override { aligned.append({pitch, y}); }

    QList<std::pair<double, double>> aligned;

private:
    test::TestView* view_;
    PianoScaleYAxis keys_;
};

// An 800 px piano-roll bar over a 0 … 5000 range with pages of 1000.
class ScaleScrollbarTest : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        MakeView(false);
        context = std::make_unique<FakeContext>(view.get());
        bar = std::make_unique<ScaleScrollbar>(context.get(), nullptr, Qt::Horizontal);
        bar->resize(800, 16);
        // The range comes before the value because a slider clamps its value to the current range,
        // and 2500 would not fit the default 0 … 99. Starting at 2500 also makes the jump to 0 in
        // the first test a real change.
        bar->setRange(0, 5000);
        bar->setPageStep(1000);
        bar->setValue(2500);
    }
    // The order follows the raw pointers: the bar uses the context, the context uses the view, and
    // the base class destroys the view last.
    void TearDown() override {
        bar.reset();
        context.reset();
        TimelineTest::TearDown();
    }
    // The cast drops the fraction of the tick, which is why comparisons after a zoom allow a
    // difference of 1.
    int CentreTick() const { return static_cast<int>(TickAtViewX(viewport()->rect().center().x())); }

    std::unique_ptr<FakeContext> context;
    std::unique_ptr<ScaleScrollbar> bar;
    static constexpr int n = 800;
};

TEST_F(ScaleScrollbarTest, APressOnTheTrackJumpsAndADragScrolls) {
    QTest::mousePress(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->press_mode(), ScaleScrollbar::kScrolling);
    // The travel is 800 − 164 = 636 px for 5000, so a quarter of it, 159 px, gives 1250.
    QTest::mouseMove(bar.get(), QPoint(20 + (n - 164) / 4, 8));
    EXPECT_EQ(bar->value(), 1250);
    QTest::mouseRelease(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20 + (n - 164) / 4, 8));
    EXPECT_EQ(bar->press_mode(), ScaleScrollbar::kIdle);

    // x 656 is 20 + 636, the far end of the travel.
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(n - 144, 8));
    EXPECT_EQ(bar->value(), 5000);
    // The page buttons step by a page.
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    EXPECT_EQ(bar->value(), 4000);
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(n - 130, 8));
    EXPECT_EQ(bar->value(), 5000);
}

TEST_F(ScaleScrollbarTest, DraggingTheZoomKnobZoomsByTheWholeRangeOver74PixelsAroundTheCentre) {
    axis()->set_scale_factor(1.0);
    hbar()->setValue(4000);
    const int centre = CentreTick();
    const double range = axis()->MaxScale() - axis()->MinScale();
    // Read once before the press, so that both moves are measured from the pressed point even when
    // the knob itself has moved.
    const QPoint knob = bar->ZoomKnobRect().center();
    QTest::mousePress(bar.get(), Qt::LeftButton, Qt::NoModifier, knob);
    EXPECT_EQ(bar->press_mode(), ScaleScrollbar::kZooming);
    // 37 of 74 px add half the range to the factor held at the press. The full 74 px ask for 1.0 +
    // range, which is MaxScale or more as long as MinScale is at most 1.0.
    QTest::mouseMove(bar.get(), knob + QPoint(37, 0));
    EXPECT_NEAR(axis()->scale_factor(), 1.0 + range / 2, 1e-9);
    EXPECT_NEAR(CentreTick(), centre, 1);
    QTest::mouseMove(bar.get(), knob + QPoint(74, 0));
    EXPECT_DOUBLE_EQ(axis()->scale_factor(), axis()->MaxScale());
    QTest::mouseRelease(bar.get(), Qt::LeftButton, Qt::NoModifier, knob + QPoint(74, 0));
    EXPECT_NEAR(CentreTick(), centre, 1);
    // A press on the zoom groove jumps there: its start is the least zoom.
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(n - 98, 8));
    EXPECT_DOUBLE_EQ(axis()->scale_factor(), axis()->MinScale());
}

TEST_F(ScaleScrollbarTest, ZoomButtonsStepByATenthAndStopAtTheLimits) {
    axis()->set_scale_factor(0.0);
    // The factor is read back after asking for 0.0, so the test uses whatever limit the axis
    // keeps. With limits of 0.5 and 2.5, say, one step up would end at 0.5 + 2.0 / 10 = 0.7.
    const double least = axis()->scale_factor();
    const int centre = CentreTick();
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(n - 115, 8));
    EXPECT_DOUBLE_EQ(axis()->scale_factor(), least);
    EXPECT_EQ(CentreTick(), centre);
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(n - 8, 8));
    EXPECT_DOUBLE_EQ(axis()->scale_factor(), least + (axis()->MaxScale() - least) / 10);
}

TEST_F(ScaleScrollbarTest, TheVerticalBarZoomsKeyRowsAndKeepsTheCentrePitch) {
    ScaleScrollbar vertical(context.get(), nullptr, Qt::Vertical);
    vertical.resize(16, 600);
    PianoScaleYAxis* keys = context->KeyAxis();
    const QPoint knob = vertical.ZoomKnobRect().center();
    QTest::mousePress(&vertical, Qt::LeftButton, Qt::NoModifier, knob);
    QTest::mouseMove(&vertical, knob + QPoint(0, 74));
    EXPECT_DOUBLE_EQ(keys->scale_factor(), keys->MaxScale());
    // One move asks for one alignment. The ASSERT stops the test before first() would read an
    // empty list.
    ASSERT_EQ(context->aligned.size(), 1);
    // Scene y at the viewport's centre, pitch 128 − y / 19 at the factor before.
    const double centre_y = viewport()->rect().center().y() + vbar()->value();
    EXPECT_NEAR(context->aligned.first().first, 128 - centre_y / 19.0, 1e-9);
    EXPECT_DOUBLE_EQ(context->aligned.first().second, viewport()->rect().center().y());
    QTest::mouseRelease(&vertical, Qt::LeftButton, Qt::NoModifier, knob + QPoint(0, 74));
}

// Uses the work and transport of TimelineTest. MakeView is not called in these tests, so view is
// null and axis() and viewport() must not be used.
class BaseScrollbarTest : public TimelineTest {};

TEST_F(BaseScrollbarTest, AnEmptyRangeDrawsTheHandleAtTheStart) {
    BaseScrollbar bar(nullptr, Qt::Horizontal);
    bar.resize(300, 8);
    bar.setRange(0, 0);
    bar.setPageStep(0);
    // Range and page are both 0 here, so a handle length taken as page / (range + page) would be 0
    // / 0; the handle must fill the bar instead.
    EXPECT_EQ(bar.HandlePosition(), 0);
    EXPECT_EQ(bar.HandleRect(), QRect(0, 0, 300, 8));
    bar.setRange(100, 100);
    bar.setPageStep(50);
    EXPECT_EQ(bar.HandleRect().left(), 0);
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(image.pixelColor(150, 4), QColor(0x53, 0x56, 0x59));
}

TEST_F(BaseScrollbarTest, TheBodyDragsTheValueAndGripsAskForZoomUntilTheHandleIsTooShort) {
    QvTrackHorScrollBar bar;
    bar.resize(600, 30);
    bar.show();
    bar.setRange(0, 1000);
    bar.setPageStep(1000);  // a 300 px handle over 0 … 299
    QSignalSpy begin(&bar, &BaseScrollbar::userAskChangeScaleBegin);
    QSignalSpy scale(&bar, &BaseScrollbar::userAskChangeScale);
    QSignalSpy end(&bar, &BaseScrollbar::userAskChangeScaleEnd);
    QSignalSpy by_user(&bar, &BaseScrollbar::valueChangedByUser);

    QTest::mouseMove(&bar, QPoint(150, 15));
    EXPECT_EQ(bar.hover_zone(), BaseScrollbar::kBody);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(150, 15));
    QTest::mouseMove(&bar, QPoint(180, 15));
    EXPECT_EQ(bar.value(), 100);  // 300 px of travel for 1000
    EXPECT_EQ(by_user.count(), 1);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(180, 15));
    EXPECT_EQ(end.count(), 0);

    bar.setValue(0);
    QTest::mouseMove(&bar, QPoint(297, 15));
    EXPECT_EQ(bar.hover_zone(), BaseScrollbar::kEndGrip);
    // The zoom request begins on hovering over a grip, before the press. Its argument is 0 for the
    // end grip and 1 for the start grip.
    ASSERT_FALSE(begin.isEmpty());
    EXPECT_EQ(begin.last().at(0).toInt(), 0);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(297, 15));
    EXPECT_TRUE(bar.IsGripDragging());
    // The scale is the new handle length over the length at the press: 300 − 100 = 200 px, hence
    // 200 / 300.
    QTest::mouseMove(&bar, QPoint(197, 15));
    ASSERT_EQ(scale.count(), 1);
    EXPECT_DOUBLE_EQ(scale.last().at(0).toDouble(), 200.0 / 300.0);
    // 300 − 269 = 31 px is still longer than the bar's 30 px thickness and is reported; from 30 px
    // down the moves are ignored, yet the release still ends the zoom once.
    QTest::mouseMove(&bar, QPoint(297 - 269, 15));  // 31 px long
    EXPECT_EQ(scale.count(), 2);
    QTest::mouseMove(&bar, QPoint(297 - 270, 15));  // the bar's thickness
    QTest::mouseMove(&bar, QPoint(0, 15));
    EXPECT_EQ(scale.count(), 2);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(0, 15));
    EXPECT_EQ(end.count(), 1);

    // The start grip grows the handle as the pointer moves back.
    bar.setValue(500);
    // Value 500 puts the handle's left edge at 150, which leaves room to pull the start grip back
    // by 60 px: (300 + 60) / 300.
    const QRect handle = bar.HandleRect();
    QTest::mouseMove(&bar, QPoint(handle.left() + 2, 15));
    EXPECT_EQ(begin.last().at(0).toInt(), 1);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(handle.left() + 2, 15));
    QTest::mouseMove(&bar, QPoint(handle.left() - 58, 15));
    EXPECT_DOUBLE_EQ(scale.last().at(0).toDouble(), 360.0 / 300.0);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(handle.left() - 58, 15));
}

TEST_F(BaseScrollbarTest, AHorizontalBarTakesVerticalWheelsButNotDiagonalOnes) {
    BaseScrollbar bar(nullptr, Qt::Horizontal);
    bar.resize(300, 8);
    bar.setRange(0, 1000);
    bar.setSingleStep(10);
    bar.setValue(500);
    const auto wheel = [&](QPoint angle) {
        QWheelEvent event(QPointF(100, 4), QPointF(100, 4), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bar, &event);
        return bar.value();
    };
    const int forward = wheel(QPoint(0, -120));  // down moves forward
    EXPECT_GT(forward, 500);
    EXPECT_EQ(wheel(QPoint(60, -120)), forward);
    EXPECT_EQ(wheel(QPoint(120, 120)), forward);
    // Coming back to exactly 500 also shows that the two diagonal wheels left nothing behind to be
    // added later.
    EXPECT_EQ(wheel(QPoint(0, 120)), 500);
}

TEST_F(BaseScrollbarTest, TheTrackBarShowsEachTracksPatternsThroughItsHandle) {
    // The bar is handed no work, so what it paints has to come from the one SetUp made current.
    // Patterns of 3000 in 6000 leave the second half empty.
    work->set_duration(6000);
    for (const QString& colour : {QStringLiteral("#ff0000"), QStringLiteral("#00ff00")}) {
        auto track = std::make_shared<AudioTrack>();
        track->set_color(colour);
        track->AddPattern(std::make_shared<AudioPattern>(QStringLiteral("x.wav"), QStringLiteral("a"), 0, 3000, 0, 3000));
        work->AddTrack(track);
    }
    QvTrackHorScrollBar bar;
    bar.resize(606, 30);
    bar.setRange(0, 0);
    bar.setPageStep(100);  // the handle spans the bar
    QImage image(bar.size(), QImage::Format_ARGB32);
    // A black ground keeps the colour limits below meaningful where the bar paints nothing or
    // paints translucently.
    image.fill(Qt::black);
    bar.render(&image);
    // Patterns end at half the work: x 3 + 300; track 0 at y 2 … 11, track 1 at 18 … 27.
    const QColor first = image.pixelColor(150, 6);
    const QColor second = image.pixelColor(150, 22);
    EXPECT_GT(first.red(), 200);
    EXPECT_LT(first.green(), 60);
    EXPECT_GT(second.green(), 200);
    EXPECT_LT(second.red(), 60);
    EXPECT_LT(image.pixelColor(450, 6).red(), 100);
}

}  // namespace
}  // namespace quorvel
