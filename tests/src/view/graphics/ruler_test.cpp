#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QWheelEvent>

#include "timeline_fixture.h"
#include "view/graphics/time_line_widget.h"

namespace quorvel {
namespace {

using test::TimelineTest;

// The ruler over a piano-roll view at 1 px per tick, snapping off so that a
// pointer's x is its tick; the loop runs from 100 to 1100.
class RulerTest : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        MakeView(false);
        axis()->set_scale_factor(10.0);
        work->set_is_open_adsorb(false);
        work->set_loop_start(100);
        work->set_loop_end(1100);
        ruler = view->time_scale();
        ruler->grab();  // the hit rectangles come from a paint
    }

    void Drag(QPoint from, std::initializer_list<QPoint> path) {
        QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, from);
        for (const QPoint& to : path) {
            QTest::mouseMove(ruler, to);
        }
    }
    void Release(QPoint at) {
        QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, at);
        ruler->grab();
    }

    TimeScaleWidget* ruler = nullptr;
};

TEST_F(RulerTest, LoopHandlesKeepTheLoopAtLeastTwoQuartersLong) {
    QSignalSpy state(transport, &AudioControl::StateChanged);
    Drag(QPoint(100, 5), {QPoint(120, 5)});
    EXPECT_EQ(ruler->drag_mode(), TimeScaleWidget::kLoopStart);
    EXPECT_EQ(work->loop_start(), 120);
    const int after_first = state.count();
    QTest::mouseMove(ruler, QPoint(1100 - 959, 5));
    EXPECT_EQ(work->loop_start(), 120);
    EXPECT_EQ(state.count(), after_first);
    QTest::mouseMove(ruler, QPoint(1100 - 960, 5));
    EXPECT_EQ(work->loop_start(), 140);
    EXPECT_EQ(state.count(), after_first + 1);
    Release(QPoint(140, 5));

    Drag(QPoint(1100, 5), {QPoint(1080, 5), QPoint(140 + 959, 5)});
    EXPECT_EQ(work->loop_end(), 1100);
    QTest::mouseMove(ruler, QPoint(140 + 960, 5));
    EXPECT_EQ(work->loop_end(), 1100);  // 1100 itself
    QTest::mouseMove(ruler, QPoint(1150, 5));
    EXPECT_EQ(work->loop_end(), 1150);
    Release(QPoint(1150, 5));
    EXPECT_EQ(ruler->drag_mode(), TimeScaleWidget::kIdle);
}

TEST_F(RulerTest, TheLoopBarMovesTheWholeLoopButNotOutOfTheWork) {
    Drag(QPoint(600, 5), {QPoint(650, 5)});
    EXPECT_EQ(work->loop_start(), 150);
    EXPECT_EQ(work->loop_end(), 1150);
    // Past tick 0 it stays where it was last.
    QTest::mouseMove(ruler, QPoint(500, 5));
    EXPECT_EQ(work->loop_start(), 0);
    EXPECT_EQ(work->loop_end(), 1000);
    QTest::mouseMove(ruler, QPoint(480, 5));
    EXPECT_EQ(work->loop_start(), 0);
    EXPECT_EQ(work->loop_end(), 1000);
    QTest::mouseMove(ruler, QPoint(300, 5));
    EXPECT_EQ(work->loop_start(), 0);
    EXPECT_EQ(work->loop_end(), 1000);
    Release(QPoint(300, 5));
    EXPECT_FALSE(work->is_loop());

    // Past the work's end likewise.
    work->set_duration(1300);
    ruler->grab();
    Drag(QPoint(500, 5), {QPoint(700, 5), QPoint(900, 5)});
    EXPECT_EQ(work->loop_start(), 200);
    EXPECT_EQ(work->loop_end(), 1200);
    Release(QPoint(900, 5));
}

TEST_F(RulerTest, AClickOnTheLoopBarSwitchesLoopingADragDoesNot) {
    QSignalSpy state(transport, &AudioControl::StateChanged);
    QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(600, 5));
    EXPECT_TRUE(work->is_loop());
    EXPECT_EQ(state.count(), 1);
    QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(600, 5));
    EXPECT_FALSE(work->is_loop());
    Drag(QPoint(600, 5), {QPoint(620, 5)});
    Release(QPoint(620, 5));
    EXPECT_FALSE(work->is_loop());
}

TEST_F(RulerTest, PlayPositionFollowsThePointerUnsnappedButWaitsForADragWhilePlaying) {
    work->set_is_open_adsorb(true);
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(1123, 25));
    EXPECT_EQ(ruler->drag_mode(), TimeScaleWidget::kPlayPosition);
    EXPECT_DOUBLE_EQ(transport->play_pos(), work->TickToTime(1123));
    Release(QPoint(1123, 25));

    transport->SetPlayPosition(0.0, true);
    transport->SetPlayState(true);
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(500, 25));
    EXPECT_DOUBLE_EQ(transport->play_pos(), 0.0);
    QTest::mouseMove(ruler, QPoint(520, 25));
    EXPECT_DOUBLE_EQ(transport->play_pos(), work->TickToTime(520));
    EXPECT_EQ(ruler->cursor().shape(), Qt::SizeHorCursor);
    Release(QPoint(601, 25));
    EXPECT_DOUBLE_EQ(transport->play_pos(), work->TickToTime(601));
}

TEST_F(RulerTest, VerticalWheelZoomsAroundThePointerHorizontalWheelScrolls) {
    const auto wheel = [this](QPoint angle, QPointF pos) {
        QWheelEvent event(pos, ruler->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(ruler, &event);
    };
    hbar()->setValue(5000);
    const double tick = TickAtViewX(321);
    wheel(QPoint(0, 120), QPointF(321, 20));
    EXPECT_DOUBLE_EQ(axis()->scale_factor(), 12.0);
    EXPECT_NEAR(ViewXOfTick(tick), 321, 1.0);

    const int value = hbar()->value();
    wheel(QPoint(-120, 0), QPointF(321, 20));
    EXPECT_DOUBLE_EQ(axis()->scale_factor(), 12.0);
    EXPECT_GT(hbar()->value(), value);
}

TEST_F(RulerTest, PaintsBarNumbersAndTheLoopStrip) {
    work->set_is_loop(true);
    const QImage image = ruler->grab().toImage();
    EXPECT_EQ(image.pixelColor(600, 5), QColor(0xFF, 0x3A, 0x3A));  // the loop bar, looping
    EXPECT_EQ(image.pixelColor(600, 20), QColor(0x10, 0x12, 0x16));
    EXPECT_EQ(image.pixelColor(1150, 5), QColor(0x25, 0x28, 0x2B));
    // Bar 1's line runs the full height at x 0, the beat at tick 480 only 14 px up.
    EXPECT_EQ(image.pixelColor(0, 30), QColor(0x3F, 0x42, 0x44));
    EXPECT_EQ(image.pixelColor(480, 30), QColor(0x3F, 0x42, 0x44));
    EXPECT_EQ(image.pixelColor(480, 18), QColor(0x10, 0x12, 0x16));
}

// The bar numbers a ruler paints, read from its picture: runs of light
// columns under the loop strip, split where a gap is wider than any between
// two digits of one number.
QList<std::pair<int, int>> PaintedLabels(const QImage& image) {
    constexpr int kBelowLoopStrip = 15;
    constexpr int kWidestGapInANumber = 5;
    QList<std::pair<int, int>> labels;
    int gap = kWidestGapInANumber + 1;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = kBelowLoopStrip; y < image.height() && !ink; ++y) {
            // The label pen is light; lines and ticks are dark grey.
            ink = qGray(image.pixel(x, y)) > 0x80;
        }
        if (!ink) {
            ++gap;
            continue;
        }
        if (gap > kWidestGapInANumber) {
            labels.append({x, x});
        }
        labels.last().second = x;
        gap = 0;
    }
    return labels;
}

class RulerLabelsTest : public TimelineTest, public ::testing::WithParamInterface<bool> {};

// Zoomed out, a label at every bar line would run into the next ("1 27
// 53 79 105131157"): each one shown stands alone, at every zoom, in the roll
// and in the track view.
TEST_P(RulerLabelsTest, NoTwoBarNumbersTouchAtAnyZoom) {
    work->set_duration(400 * 1920);
    MakeView(GetParam());
    TimeScaleWidget* ruler = view->time_scale();
    QFont font = ruler->font();
    font.setPointSize(9);
    // No number in a 400-bar work is wider than this one.
    const double widest = QFontMetricsF(font).horizontalAdvance(QStringLiteral("400"));
    std::vector<double> factors;
    for (double factor = 40.0; factor > axis()->MinScale(); factor *= 0.95) {
        factors.push_back(factor);
    }
    factors.push_back(axis()->MinScale());
    for (const double factor : factors) {
        axis()->set_scale_factor(factor);
        for (const int scroll : {0, hbar()->maximum() / 2}) {
            hbar()->setValue(scroll);
            const QImage image = ruler->grab().toImage();
            const QList<std::pair<int, int>> labels = PaintedLabels(image);
            ASSERT_FALSE(labels.isEmpty()) << "factor " << axis()->scale_factor();
            for (const auto& [first, last] : labels) {
                EXPECT_LE(last - first + 1, widest + 1)
                    << "labels meet at x " << first << ", factor " << axis()->scale_factor() << ", scroll " << scroll;
            }
            // Every n-th bar line of the one time signature: evenly apart, a
            // pixel either way for where a label's place is truncated. The
            // first label may be cut at the left edge.
            for (int i = 2; i + 1 < labels.size(); ++i) {
                EXPECT_NEAR(labels[i + 1].first - labels[i].first, labels[i].first - labels[i - 1].first, 2)
                    << "uneven labels at x " << labels[i].first << ", factor " << axis()->scale_factor();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothViews, RulerLabelsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("TrackView") : std::string("PianoRoll");
                         });

class PlayheadTest : public TimelineTest {};

TEST_F(PlayheadTest, StartMarkerShowsOnceThePlayheadLeftItAndGoesWithASeek) {
    MakeView(false);
    work->set_is_last_play(true);
    transport->SetPlayPosition(2.0, true);
    TimeLineWidget* overlay = view->time_line();
    const auto marker_drawn = [&] {
        QImage image(overlay->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        overlay->render(&image);
        // Somewhere down the dashed line at the start position, and nowhere above it.
        const int x = static_cast<int>(axis()->SecondsToViewX(transport->locate_pos()));
        bool red = false;
        for (int y = 30; y < 60; ++y) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor colour = image.pixelColor(x + dx, y);
                red = red || (colour.red() > 100 && colour.red() > 3 * colour.green());
            }
        }
        return red;
    };
    transport->UpdatePosition(2.004);
    EXPECT_FALSE(overlay->ShowsStartMarker());
    EXPECT_FALSE(marker_drawn());
    transport->UpdatePosition(3.0);
    EXPECT_TRUE(overlay->ShowsStartMarker());
    EXPECT_TRUE(marker_drawn());
    transport->SetPlayPosition(5.0, false);
    EXPECT_FALSE(overlay->ShowsStartMarker());
    work->set_is_last_play(false);
    transport->UpdatePosition(9.0);
    EXPECT_FALSE(overlay->ShowsStartMarker());
}

}  // namespace
}  // namespace quorvel
