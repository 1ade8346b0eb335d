#include <QGraphicsRectItem>
#include <QImage>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>

#include "../../core/support/core_test_support.h"
#include "timeline_fixture.h"
#include "view/graphics/time_line_widget.h"

namespace quorvel {
namespace {

using test::TimelineTest;

class GraphicsViewTest : public TimelineTest {
protected:
    void SendWheel(QPoint angle, Qt::KeyboardModifiers modifiers, QPointF pos = QPointF(600, 300)) {
        QWheelEvent event(pos, viewport()->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }
    // The steps the automatic scroll takes, each one a value change of the bar.
    QList<int> EdgeSteps(QPoint outside, int steps) {
        const QPoint inside(600, 300);
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, inside);
        QSignalSpy moved(view->hor_scrollbar(), &QAbstractSlider::valueChanged);
        QList<int> values{hbar()->value()};
        QTest::mouseMove(viewport(), outside);
        EXPECT_TRUE(test::WaitUntil([&] { return moved.count() >= steps; }, 2000));
        for (const QList<QVariant>& call : moved) {
            values.append(call.at(0).toInt());
        }
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, outside);
        QList<int> deltas;
        for (int i = 1; i < values.size(); ++i) {
            deltas.append(values[i] - values[i - 1]);
        }
        return deltas;
    }
};

TEST_F(GraphicsViewTest, LeftDragPastTheEdgeScrollsFasterTheFurtherOutItIs) {
    MakeView(false);
    axis()->set_scale_factor(2.0);
    const int right = viewport()->rect().right();
    const int single = view->hor_scrollbar()->singleStep();
    ASSERT_GT(single, 50);
    struct Row {
        int outside;
        int step;
    };
    for (const Row& row : {Row{30, int(std::ceil(single * 0.1))}, Row{3, int(std::ceil(single * 0.02))}}) {
        SCOPED_TRACE(row.outside);
        hbar()->setValue(0);
        for (const int delta : EdgeSteps(QPoint(right + row.outside, 300), 3)) {
            EXPECT_EQ(delta, row.step);
        }
        EXPECT_EQ(view->edge_direction(), 0);
        EXPECT_DOUBLE_EQ(view->edge_speed(), 0.02);
    }
    // Back inside the viewport but still in the edge zone, the speed stays.
    hbar()->setValue(0);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 300));
    QTest::mouseMove(viewport(), QPoint(right + 60, 300));
    QTest::mouseMove(viewport(), QPoint(right - 5, 300));
    EXPECT_EQ(view->edge_direction(), BaseGraphicsWidget::kEdgeRight);
    EXPECT_DOUBLE_EQ(view->edge_speed(), 0.2);
    QTest::mouseMove(viewport(), QPoint(600, 300));
    EXPECT_EQ(view->edge_direction(), BaseGraphicsWidget::kNoEdge);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 300));

    // The left edge goes back.
    hbar()->setValue(5000);
    for (const int delta : EdgeSteps(QPoint(-30, 300), 2)) {
        EXPECT_EQ(delta, -int(std::ceil(single * 0.1)));
    }
}

TEST_F(GraphicsViewTest, MiddleDragPansBothAxesWithoutReachingTheItems) {
    MakeView(false);
    axis()->set_scale_factor(2.0);
    auto* item = scene->addRect(QRectF(1000, 500, 400, 400));
    item->setFlag(QGraphicsItem::ItemIsMovable);
    hbar()->setValue(800);
    vbar()->setValue(400);
    QTest::mousePress(viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(400, 300));
    QTest::mouseMove(viewport(), QPoint(300, 350));
    EXPECT_EQ(hbar()->value(), 900);
    EXPECT_EQ(vbar()->value(), 350);
    QTest::mouseRelease(viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(300, 350));
    EXPECT_EQ(item->pos(), QPointF(0, 0));
    EXPECT_FALSE(view->is_panning());
}

// An item that notes whether the pointer is over it, and how many paints of
// the viewport it first heard of it after.
class HoverNote : public QGraphicsRectItem {
public:
    HoverNote(const QRectF& rect, const int& paints) : QGraphicsRectItem(rect), paints_(paints) {
        setAcceptHoverEvents(true);
        setFlag(QGraphicsItem::ItemIsMovable);
    }
    bool hovered = false;
    int paints_before_hover = -1;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override {
        hovered = true;
        paints_before_hover = paints_;
        QGraphicsRectItem::hoverEnterEvent(event);
    }

private:
    const int& paints_;
};

// After a wheel scroll the item now under the resting pointer hears of it once
// the frame at the new place is painted; an item dragged with a held button
// moves with the scroll at once, as before.
TEST_F(GraphicsViewTest, AScrollTellsTheItemUnderThePointerAfterItsFrameOrAtOnceInADrag) {
    MakeView(false);
    axis()->set_scale_factor(2.0);
    vbar()->setValue(400);
    QCoreApplication::processEvents();
    test::PaintCounter counter;
    viewport()->installEventFilter(&counter);
    const int& paints = counter.paints;
    const QPoint pointer(600, 300);
    const QPointF under = view->mapToScene(pointer);
    // Just below the pointer: any scroll down brings it under it.
    auto* below = new HoverNote(QRectF(under.x() - 50, under.y() + 2, 100, 2000), paints);
    scene->addItem(below);
    QTest::mouseMove(viewport(), pointer);
    QCoreApplication::processEvents();
    ASSERT_FALSE(below->hovered);
    const int paints_before = paints;
    SendWheel(QPoint(0, -120), Qt::NoModifier);
    ASSERT_GT(vbar()->value(), 400);
    EXPECT_FALSE(below->hovered);
    ASSERT_TRUE(test::WaitUntil([&] { return below->hovered; }, 2000));
    EXPECT_GT(below->paints_before_hover, paints_before);

    // Pressed on the item and dragged by the scroll: it keeps under the pointer.
    const QPointF grabbed = view->mapToScene(pointer);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, pointer);
    const QPointF item_at = below->pos();
    vbar()->setValue(vbar()->value() + 40);
    EXPECT_EQ(below->pos(), item_at + (view->mapToScene(pointer) - grabbed));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, pointer);
}

TEST_F(GraphicsViewTest, ShiftWheelScrollsSidewaysAtASixteenthOfANotch) {
    MakeView(false);
    axis()->set_scale_factor(2.0);
    hbar()->setValue(1000);
    vbar()->setValue(100);
    SendWheel(QPoint(0, -120), Qt::ShiftModifier);
    // The exchanged event carries 120 / 16 = 7 along x: with Shift the slider moves
    // by that share of a page.
    EXPECT_EQ(hbar()->value(), 1000 + int(7.0 / 120 * hbar()->pageStep()));
    EXPECT_EQ(vbar()->value(), 100);
    EXPECT_FALSE(view->is_follow());
}

TEST_F(GraphicsViewTest, CtrlWheelZoomsAroundThePointer) {
    MakeView(false);
    axis()->set_scale_factor(2.0);
    hbar()->setValue(3000);
    for (const int angle : {120, 240, -360}) {
        SCOPED_TRACE(angle);
        const double before = axis()->scale_factor();
        const QPointF pointer(437, 200);
        const double tick = TickAtViewX(pointer.x());
        SendWheel(QPoint(0, angle), Qt::ControlModifier, pointer);
        EXPECT_DOUBLE_EQ(axis()->scale_factor(), before * (1.0 + angle / 120.0 * 0.2));
        EXPECT_NEAR(ViewXOfTick(tick), pointer.x(), 1.0);
    }
    EXPECT_TRUE(view->is_follow());
}

TEST_F(GraphicsViewTest, PinchZoomsAroundTheViewportCentreFromTheViewOrASibling) {
    MakeView(false);
    axis()->set_scale_factor(2.0);
    hbar()->setValue(3000);
    const double centre = viewport()->rect().center().x();
    const double tick = TickAtViewX(centre);
    const auto pinch = [this](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(), QPointF(), QPointF(),
                                  value, QPointF());
        return view->HandlePinchZoom(&event);
    };
    EXPECT_TRUE(pinch(Qt::ZoomNativeGesture, 0.5));
    EXPECT_DOUBLE_EQ(axis()->scale_factor(), 3.0);
    EXPECT_NEAR(ViewXOfTick(tick), centre, 1.0);
    EXPECT_FALSE(pinch(Qt::RotateNativeGesture, 0.5));
    EXPECT_DOUBLE_EQ(axis()->scale_factor(), 3.0);

    QNativeGestureEvent sibling(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(),
                                QPointF(), QPointF(), -0.5, QPointF());
    emit axis()->OtherWidgetNativeEventChanged(&sibling);
    EXPECT_DOUBLE_EQ(axis()->scale_factor(), 1.5);
    EXPECT_TRUE(sibling.isAccepted());
}

TEST_F(GraphicsViewTest, CtrlShiftWheelZoomsRowsOnlyWhereTheViewSaysSo) {
    MakeView(true);
    hbar()->setValue(1000);
    SendWheel(QPoint(0, -120), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->zoom_y_angles, QList<double>{-120.0});
    EXPECT_GT(hbar()->value(), 1000);
    EXPECT_FALSE(view->is_follow());

    view->zooms_y = true;
    view->set_is_follow(true);
    const int value = hbar()->value();
    SendWheel(QPoint(0, 120), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(hbar()->value(), value);
    EXPECT_TRUE(view->is_follow());
}

TEST_F(GraphicsViewTest, AClickIntoEmptySpaceMovesThePlayheadToTheSnappedTick) {
    MakeView(false);
    scene->addRect(QRectF(700, 0, 200, 200));
    // Scene x 123 at factor 1: tick 1230, snapped to 240-tick cells: 1200.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        transport->SetPlayPosition(0.0, true);
        QTest::mouseClick(viewport(), button, Qt::NoModifier, QPoint(123, 300));
        EXPECT_DOUBLE_EQ(transport->play_pos(), work->TickToTime(1200)) << button;
    }
    struct Case {
        const char* name;
        std::function<void()> gesture;
    };
    const Case cases[] = {
        {"on an item", [&] { QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(800, 100)); }},
        {"rubber band",
         [&] {
             QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
             QTest::mouseMove(viewport(), QPoint(340, 340));
             QTest::mouseMove(viewport(), QPoint(380, 380));
             QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(380, 380));
         }},
        {"middle button", [&] { QTest::mouseClick(viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(500, 300)); }},
        {"locating off",
         [&] {
             view->set_is_click_locate(false);
             QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 300));
             view->set_is_click_locate(true);
         }},
    };
    for (const Case& c : cases) {
        transport->SetPlayPosition(0.0, true);
        c.gesture();
        EXPECT_DOUBLE_EQ(transport->play_pos(), 0.0) << c.name;
    }
}

TEST_F(GraphicsViewTest, PlaybackPagesTheViewExceptRightAfterAWheelScroll) {
    MakeView(false);
    axis()->set_scale_factor(2.0);  // 0.2 px per tick: the viewport spans 6000 ticks
    transport->SetPlayState(true);
    transport->UpdatePosition(work->TickToTime(3000));
    EXPECT_EQ(hbar()->value(), 0);
    transport->UpdatePosition(work->TickToTime(7000));
    EXPECT_EQ(TickAtViewX(0), 7000);

    SendWheel(QPoint(0, -120), Qt::NoModifier);
    EXPECT_FALSE(view->is_follow());
    const int parked = hbar()->value();
    transport->UpdatePosition(work->TickToTime(20000));
    EXPECT_EQ(hbar()->value(), parked);
    ASSERT_TRUE(test::WaitUntil([&] { return view->is_follow(); }, QvGraphicsWidget::kFollowPauseMs + 1000));
    transport->UpdatePosition(work->TickToTime(30000));
    EXPECT_EQ(TickAtViewX(0), 30000);

    // Starting playback brings following back at once.
    SendWheel(QPoint(0, -120), Qt::NoModifier);
    transport->SetPlayState(false);
    transport->SetPlayState(true);
    EXPECT_TRUE(view->is_follow());
}

// Played past the right edge, scrolled away by hand, then stopped: the view
// comes back to the playhead at the start; a seek off the view brings it too,
// and a seek inside the view moves nothing.
TEST_F(GraphicsViewTest, StopAndSeekBringThePlayheadIntoView) {
    MakeView(false);
    axis()->set_scale_factor(2.0);  // 0.2 px per tick: the viewport spans 6000 ticks
    transport->SetPlayState(true);
    transport->UpdatePosition(work->TickToTime(9000));
    ASSERT_EQ(TickAtViewX(0), 9000);
    SendWheel(QPoint(0, -120), Qt::NoModifier);
    ASSERT_FALSE(view->is_follow());
    transport->Stop();
    EXPECT_EQ(TickAtViewX(0), 0);

    transport->SetPlayPosition(work->TickToTime(40000), false);
    EXPECT_EQ(TickAtViewX(0), 40000);
    const int parked = hbar()->value();
    transport->SetPlayPosition(work->TickToTime(42000), false);
    EXPECT_EQ(hbar()->value(), parked);
}

TEST_F(GraphicsViewTest, TheBackgroundDrawsGridCellsOnlyWhereTheyAreWideEnough) {
    MakeView(false);
    work->set_piano_cells(16);  // 120-tick cells
    scene->setBackgroundBrush(Qt::black);
    // Lines are found by tick over one dash period of rows.
    const auto lines_at = [this](double pixels_per_tick) {
        axis()->set_scale_factor(pixels_per_tick / ScaledXAxis::kBase);
        hbar()->setValue(0);
        const QImage image = viewport()->grab().toImage();
        QList<int> ticks;
        for (int x = 0; x < image.width(); ++x) {
            bool drawn = false;
            for (int y = 200; y < 209; ++y) {
                drawn = drawn || image.pixelColor(x, y) != QColor(Qt::black);
            }
            if (drawn) {
                ticks.append(static_cast<int>(std::lround(x / pixels_per_tick)));
            }
        }
        return ticks;
    };
    // 8 px cells: 240 and 120 are tried, the step ends at the 480-tick beat.
    const QList<int> coarse = lines_at(8.0 / 120);
    ASSERT_FALSE(coarse.isEmpty());
    for (const int tick : coarse) {
        EXPECT_EQ(tick % 480, 0) << tick;
    }
    // 24 px cells are drawn.
    const QList<int> fine = lines_at(24.0 / 120);
    int cells = 0;
    for (const int tick : fine) {
        EXPECT_EQ(tick % 120, 0) << tick;
        cells += tick % 480 != 0 ? 1 : 0;
    }
    EXPECT_GT(cells, 0);
}

// A background drawn over what lies beneath it, as the roll's half-opacity
// rows are, in bands that show where it was drawn.
class BandedScene : public test::TestScene {
public:
    using test::TestScene::TestScene;

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override {
        test::TestScene::drawBackground(painter, rect);
        for (double y = std::floor(rect.top() / 40) * 40; y < rect.bottom(); y += 40) {
            painter->fillRect(QRectF(rect.left(), y, rect.width(), 20), QColor(0, 0, 255, 100));
        }
    }
};

// A scroll moves the cached background along; what it uncovers is drawn on
// a clean strip, never over the pixels scrolled off.
TEST_F(GraphicsViewTest, AScrolledViewShowsItsBackgroundAsDrawnAfresh) {
    MakeView(false);
    auto* banded = new BandedScene(view->x_axis(), view.get());
    view->setScene(banded);
    banded->SyncSceneRect();
    axis()->set_scale_factor(2.0);
    QCoreApplication::processEvents();
    for (const QPoint notch : {QPoint(0, -120), QPoint(0, -120), QPoint(0, 120)}) {
        SendWheel(notch, Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    hbar()->setValue(hbar()->value() + 333);
    QCoreApplication::processEvents();
    ASSERT_GT(vbar()->value(), 0);
    const QImage scrolled = viewport()->grab().toImage();
    view->resetCachedContent();
    EXPECT_EQ(scrolled, viewport()->grab().toImage());
}

TEST_F(GraphicsViewTest, AShrunkRenderOfTheWholeSongSpacesItsLinesInPicturePixels) {
    MakeView(false);
    work->set_piano_cells(16);
    axis()->set_scale_factor((24.0 / 120) / ScaledXAxis::kBase);  // 24 px cells in the scene
    scene->setBackgroundBrush(Qt::black);
    // The two minutes, 4,800 cells wide in the scene, into 960 px: 0.2 px a cell.
    const double song_width = work->duration() * axis()->UnitPixels();
    QImage image(960, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        scene->render(&painter, QRectF(image.rect()), QRectF(0, 0, song_width, 100), Qt::IgnoreAspectRatio);
    }
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, 50) != QColor(Qt::black)) {
            columns.append(x);
        }
    }
    ASSERT_GE(columns.size(), 2);
    // Lines of a hairline pen may touch two neighbouring columns; distinct lines
    // stand at least the 20 px step apart.
    for (int i = 1; i < columns.size(); ++i) {
        const int gap = columns[i] - columns[i - 1];
        EXPECT_TRUE(gap <= 1 || gap >= 19) << columns[i - 1] << " to " << columns[i];
    }
    EXPECT_LE(columns.size(), 2 * (image.width() / 20 + 2));
}

TEST_F(GraphicsViewTest, BarsAreLaidOutInsideTheMarginsAndTheVerticalOneHidesWhenNotNeeded) {
    MakeView(false);
    BaseScrollbar* hor = view->hor_scrollbar();
    BaseScrollbar* ver = view->ver_scrollbar();
    EXPECT_EQ(hor->geometry(), QRect(4, 600 - 8 - 4, 1200 - 8 - 8, 8));
    EXPECT_EQ(ver->geometry(), QRect(1200 - 8 - 4, 35 + 4, 8, 600 - 35 - 8 - 8));
    EXPECT_FALSE(ver->isHidden());
    EXPECT_EQ(hor->maximum(), hbar()->maximum());
    EXPECT_EQ(hor->pageStep(), hbar()->pageStep());

    scene->height = 200;
    scene->SyncSceneRect();
    view->SyncCustomScrollBars();
    EXPECT_TRUE(ver->isHidden());
    EXPECT_EQ(hor->width(), 1200 - 8);
    // The ruler and the overlay sit over the viewport.
    EXPECT_EQ(view->time_scale()->geometry(), QRect(0, 0, viewport()->width(), 35));
    EXPECT_EQ(view->time_line()->geometry(), QRect(0, 0, viewport()->width(), 35 + viewport()->height()));
}

// A resize sets the native bars' range before their page step: the custom bars
// must show the page step the new size gives, or their handles keep the old size.
TEST_F(GraphicsViewTest, BarsKeepThePageStepOfEverySizeTheViewTakes) {
    MakeView(false);
    const QSize sizes[] = {{1200, 250}, {700, 600}, {1200, 600}, {1600, 900}, {500, 200}};
    for (const QSize& size : sizes) {
        view->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(view->ver_scrollbar()->pageStep(), vbar()->pageStep()) << size.width() << "x" << size.height();
        EXPECT_EQ(view->ver_scrollbar()->maximum(), vbar()->maximum()) << size.width() << "x" << size.height();
        EXPECT_EQ(view->hor_scrollbar()->pageStep(), hbar()->pageStep()) << size.width() << "x" << size.height();
        EXPECT_EQ(view->hor_scrollbar()->maximum(), hbar()->maximum()) << size.width() << "x" << size.height();
    }
}

}  // namespace
}  // namespace quorvel
