#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

#include "../../core/support/core_test_support.h"
#include "view/common/after_first_paint.h"

namespace quorvel {
namespace {

// Counts its paints, and records how many there were when the task ran.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(AfterFirstPaintTest, RunsOnceAfterTheFirstPaintAndNeverWithoutOne) {
    auto widget = std::make_unique<PaintCounter>();
    widget->resize(200, 100);
    int runs = 0;
    int paints_at_run = -1;
    AfterFirstPaint::Run(widget.get(), [&] {
        ++runs;
        paints_at_run = widget->paints;
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);  // hidden: no paint, no task

    widget->show();
    EXPECT_EQ(runs, 0);  // shown is not painted yet
    ASSERT_TRUE(test::WaitUntil([&] { return runs == 1; }));
    EXPECT_GE(paints_at_run, 1);
    widget->repaint();
    test::WaitUntil([] { return false; }, 50);
    EXPECT_EQ(runs, 1);

    // A child that covers its window paints in its place.
    QWidget window;
    window.resize(200, 100);
    auto* cover = new PaintCounter();
    cover->setParent(&window);
    cover->setAttribute(Qt::WA_OpaquePaintEvent);
    cover->setGeometry(window.rect());
    bool covered_ran = false;
    AfterFirstPaint::Run(&window, [&covered_ran] { covered_ran = true; });
    window.show();
    EXPECT_TRUE(test::WaitUntil([&] { return covered_ran; }));

    // A widget gone before its paint takes its task along.
    auto other = std::make_unique<QWidget>();
    bool ran = false;
    AfterFirstPaint::Run(other.get(), [&ran] { ran = true; });
    other.reset();
    test::WaitUntil([] { return false; }, 50);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace quorvel
