#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "../../../core/support/core_test_support.h"
#include "mixer_test_support.h"
#include "view/common/focus_clear_line_edit.h"
#include "view/common/mixer_scale.h"
#include "view/common/pan_set_widget.h"
#include "view/common/reverb_set_widget.h"
#include "view/common/volume_set_widget.h"
#include "view/common/widget_value_indicator.h"

namespace quorvel {
namespace {

const QColor kBackground(0x10, 0x12, 0x16);

TEST(MixerScaleTest, PositionsPerWidth) {
    struct Row {
        bool fader;
        int width;
        double db;
        int x;
    };
    const Row rows[] = {
        {true, 80, 0, 59},      {true, 80, 6, 69},       {true, 80, -24, 31},  {true, 80, -48, 5},
        {true, 80, -0.01, 61},  // the segment below 0 dB ends right of the 0 dB notch
        {true, 80, 3, 64},      {true, 80, -70, 1},      {true, 80, -100, 0},  // silence: an empty meter bar
        {true, 100, 0, 76},     {true, 100, 6, 89},      {true, 100, -24, 39}, {true, 100, -48, 6},
        {true, 10, 0, 3},       {true, 10, 6, 6},        {true, 0, -100, 0},  // squeezed below the margins
        {false, 90, 0, 80},     {false, 90, -24, 40},    {false, 90, 6, 90},   {false, 90, -48, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.fader ? "fader " : "reverb ") << row.width << " at " << row.db);
        const int x = row.fader ? VolumeSetWidget::PosFromDb(row.width, row.db)
                                : ReverbSetWidget::PosFromDb(row.width, row.db);
        EXPECT_EQ(x, row.x);
    }
    // Levels no engine should send still give a bar, not an overflow.
    EXPECT_GT(VolumeSetWidget::PosFromDb(80, INFINITY), 80);
}

TEST(MixerScaleTest, LevelsPerPositionWithTheNotchAtZeroAndTheClamp) {
    struct Row {
        bool fader;
        int width;
        int x;
        double db;
    };
    const Row rows[] = {
        {true, 80, 58, 0.0},       {true, 80, 59, 0.0},   {true, 80, 60, 0.0},
        {true, 80, 62, 1.8},       {true, 80, 61, -0.774}, {true, 80, 57, -3.871},
        {true, 80, 31, -24.0},     {true, 80, 69, 6.0},   {true, 80, 80, 6.0},  // held at +6
        {true, 80, 1, -70.0},      {true, 80, 0, -70.0},  {true, 80, -5, -70.0},  // -inf and NaN
        {false, 90, 80, 0.0},      {false, 90, 40, -24.0}, {false, 90, 90, 6.0},
        {false, 90, 83, 1.8},      {false, 90, 0, -70.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.fader ? "fader " : "reverb ") << row.width << " at x " << row.x);
        const double raw =
            row.fader ? VolumeSetWidget::DbFromPos(row.width, row.x) : ReverbSetWidget::DbFromPos(row.width, row.x);
        const double db = ClampMixerDb(raw);
        if (row.db == 0.0) {
            EXPECT_EQ(db, 0.0);  // exactly: the notch
        } else {
            EXPECT_NEAR(db, row.db, 0.001);
        }
    }
}

// A control in a shown, active window, so that its editor can take the focus.
class MixerControlTest : public ::testing::Test {
protected:
    MixerControlTest() {
        window.setGeometry(100, 100, 600, 120);
        pan = new PanSetWidget(&window);
        pan->move(200, 40);
        reverb = new ReverbSetWidget(&window);
        reverb->setGeometry(300, 40, 90, 30);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    template <typename Control>
    static WidgetValueIndicator* IndicatorOf(Control* control) {
        return control->template findChild<WidgetValueIndicator*>();
    }
    // A control makes its indicator the first time it shows.
    template <typename Control>
    static bool IndicatorShown(Control* control) {
        const WidgetValueIndicator* indicator = IndicatorOf(control);
        return indicator != nullptr && indicator->isVisible();
    }
    template <typename Control>
    static FocusClearLineEdit* EditorOf(Control* control) {
        return control->template findChild<FocusClearLineEdit*>();
    }

    QWidget window;
    PanSetWidget* pan = nullptr;
    ReverbSetWidget* reverb = nullptr;
};

struct PanSignal {
    bool commit;
    double current;
    double down;
};

PanSignal PanAt(const QSignalSpy& spy, int index) {
    return {spy.at(index).at(0).toBool(), spy.at(index).at(1).toDouble(), spy.at(index).at(2).toDouble()};
}

TEST_F(MixerControlTest, PanClickWithoutMovingCommitsTheSameValueTwice) {
    pan->SetValue(0.3f);
    QSignalSpy commits(pan, &PanSetWidget::CommitValue);
    QTest::mousePress(pan, Qt::LeftButton, Qt::NoModifier, QPoint(11, 11));
    EXPECT_TRUE(IndicatorShown(pan));
    EXPECT_EQ(IndicatorOf(pan)->Text(), QStringLiteral("R 3.0"));  // the pan it grabs
    QTest::mouseRelease(pan, Qt::LeftButton, Qt::NoModifier, QPoint(11, 11));
    EXPECT_FALSE(IndicatorShown(pan));
    ASSERT_EQ(commits.count(), 1);
    const PanSignal signal = PanAt(commits, 0);
    EXPECT_TRUE(signal.commit);
    EXPECT_NEAR(signal.current, 3.0, 1e-6);
    EXPECT_NEAR(signal.down, 3.0, 1e-6);
}

TEST_F(MixerControlTest, PanDragTurnsTwoHundredPixelsPerRangeAndStopsAtTheEnds) {
    QSignalSpy commits(pan, &PanSetWidget::CommitValue);
    QTest::mousePress(pan, Qt::LeftButton, Qt::NoModifier, QPoint(11, 11));
    QTest::mouseMove(pan, QPoint(61, 11));
    EXPECT_NEAR(pan->value(), 0.5, 1e-9);
    EXPECT_EQ(IndicatorOf(pan)->Text(), QStringLiteral("R 5.0"));
    QTest::mouseMove(pan, QPoint(261, 11));
    EXPECT_DOUBLE_EQ(pan->value(), 1.0);
    EXPECT_EQ(IndicatorOf(pan)->Text(), QStringLiteral("R 10.0"));
    QTest::mouseMove(pan, QPoint(-9, 11));
    EXPECT_NEAR(pan->value(), -0.2, 1e-9);
    EXPECT_EQ(IndicatorOf(pan)->Text(), QStringLiteral("L 2.0"));
    QTest::mouseMove(pan, QPoint(-400, 11));
    EXPECT_DOUBLE_EQ(pan->value(), -1.0);
    QTest::mouseRelease(pan, Qt::LeftButton, Qt::NoModifier, QPoint(-400, 11));

    ASSERT_EQ(commits.count(), 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(PanAt(commits, i).commit) << i;
        EXPECT_EQ(PanAt(commits, i).down, 0.0) << i;
    }
    EXPECT_DOUBLE_EQ(PanAt(commits, 1).current, 10.0);
    EXPECT_TRUE(PanAt(commits, 4).commit);
    EXPECT_DOUBLE_EQ(PanAt(commits, 4).current, -10.0);
}

TEST_F(MixerControlTest, PanTypedValuesAreTenthsClampedAndCommitFromTheValueBeforeTheClick) {
    struct Row {
        const char* typed;
        double current;
        const char* bubble;
    };
    const Row rows[] = {
        {"-35", -10.0, "L 10.0"}, {"2.5", 2.5, "R 2.5"}, {"abc", 0.0, "R 0.0"}, {"99", 10.0, "R 10.0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        pan->SetValue(-0.4f);
        QSignalSpy commits(pan, &PanSetWidget::CommitValue);
        test::TypeInto(pan, QPoint(11, 11), QString::fromLatin1(row.typed));
        // The click commits its unchanged value; the release after the double
        // click commits nothing; the typed value commits once.
        ASSERT_EQ(commits.count(), 2);
        const PanSignal typed = PanAt(commits, 1);
        EXPECT_TRUE(typed.commit);
        EXPECT_NEAR(typed.current, row.current, 1e-6);
        EXPECT_NEAR(typed.down, -4.0, 1e-6);
        EXPECT_EQ(IndicatorOf(pan)->Text(), QString::fromLatin1(row.bubble));
    }
}

// The knob is narrower than its widest values: its field must not be cut to it.
TEST_F(MixerControlTest, PanFieldShowsItsWidestValueWhole) {
    for (const float pan_value : {-1.0f, 1.0f, -0.55f}) {
        SCOPED_TRACE(pan_value);
        pan->SetValue(pan_value);
        test::DoubleClick(pan, QPoint(11, 11));
        FocusClearLineEdit* field = test::OpenField();
        ASSERT_NE(field, nullptr);
        // Nothing clips it, and its text fits inside its frame and margins.
        EXPECT_EQ(field->visibleRegion().boundingRect(), field->rect());
        EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()) + 6, field->width()) << field->text().toStdString();
        // Over the knob: centred on it, and above what lies beside it.
        EXPECT_EQ(field->mapTo(&window, field->rect().center()).x(), pan->mapTo(&window, pan->rect().center()).x());
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(field->isVisible());
        EXPECT_FLOAT_EQ(pan->value(), pan_value);
    }
    // The field goes with its knob.
    test::DoubleClick(pan, QPoint(11, 11));
    QPointer<FocusClearLineEdit> field = test::OpenField();
    ASSERT_FALSE(field.isNull());
    delete pan;
    pan = nullptr;
    EXPECT_TRUE(field.isNull());
}

TEST_F(MixerControlTest, PanPointerAndArcFollowTheValue) {
    const QColor grey(0x53, 0x56, 0x59);
    const QColor light(0x9C, 0x9E, 0xA0);
    struct Row {
        float pan;
        QColor right;  // the ring at three o'clock
        QColor left;   // and at nine
    };
    for (const Row& row : {Row{1.0f, light, grey}, Row{-1.0f, grey, light}, Row{0.0f, grey, grey}}) {
        SCOPED_TRACE(row.pan);
        pan->SetValue(row.pan);
        const QImage image = test::Paint(pan);
        EXPECT_EQ(image.pixelColor(20, 11), row.right);
        EXPECT_EQ(image.pixelColor(1, 11), row.left);
    }
    // At the centre the pointer stands straight up, white on the dark face.
    pan->SetValue(0.0f);
    const QImage centred = test::Paint(pan);
    EXPECT_GE(centred.pixelColor(11, 5).lightness(), 250);
    EXPECT_EQ(centred.pixelColor(11, 17), kBackground);
}

TEST_F(MixerControlTest, ReverbClickJumpsAndCommitsOnceNoDoubleClickCanFollow) {
    reverb->SetReverbOn(true);
    reverb->SetValue(QStringLiteral("厅堂1"), -18.0f);
    QSignalSpy changes(reverb, &ReverbSetWidget::ValueChange);
    QSignalSpy commits(reverb, &ReverbSetWidget::CommitValue);
    QTest::mousePress(reverb, Qt::LeftButton, Qt::NoModifier, QPoint(80, 15));
    EXPECT_EQ(reverb->value(), 0.0f);
    EXPECT_EQ(IndicatorOf(reverb)->Text(), QStringLiteral("0.0"));
    EXPECT_TRUE(IndicatorShown(reverb));
    QTest::mouseRelease(reverb, Qt::LeftButton, Qt::NoModifier, QPoint(80, 15));
    EXPECT_FALSE(IndicatorShown(reverb));
    EXPECT_EQ(commits.count(), 0);  // it may still be a double click's first click
    ASSERT_TRUE(QTest::qWaitFor([&] { return commits.count() == 1; }, 3 * QApplication::doubleClickInterval()));
    EXPECT_EQ(commits.at(0).at(0).toFloat(), 0.0f);
    EXPECT_EQ(changes.count(), 0);

    // A key or a press elsewhere makes the click a step at once, before what it does.
    QTest::mouseClick(reverb, Qt::LeftButton, Qt::NoModifier, QPoint(40, 15));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(commits.count(), 2);
    EXPECT_NEAR(commits.at(1).at(0).toFloat(), -24.0f, 0.001f);
    QTest::mouseClick(reverb, Qt::LeftButton, Qt::NoModifier, QPoint(80, 15));
    QTest::mouseClick(pan, Qt::LeftButton, Qt::NoModifier, QPoint(11, 11));
    ASSERT_EQ(commits.count(), 3);
    EXPECT_EQ(commits.at(2).at(0).toFloat(), 0.0f);
}

TEST_F(MixerControlTest, ReverbDragReportsEveryMoveAndShowsMinusInfinityAtTheLeftEnd) {
    reverb->SetReverbOn(true);
    QSignalSpy changes(reverb, &ReverbSetWidget::ValueChange);
    QSignalSpy commits(reverb, &ReverbSetWidget::CommitValue);
    QTest::mousePress(reverb, Qt::LeftButton, Qt::NoModifier, QPoint(40, 15));
    QTest::mouseMove(reverb, QPoint(120, 15));
    EXPECT_EQ(reverb->value(), 6.0f);
    EXPECT_EQ(IndicatorOf(reverb)->Text(), QStringLiteral("6.0"));
    QTest::mouseMove(reverb, QPoint(2, 15));
    EXPECT_EQ(IndicatorOf(reverb)->Text(), QStringLiteral("-63.0"));
    QTest::mouseMove(reverb, QPoint(1, 15));
    EXPECT_EQ(IndicatorOf(reverb)->Text(), QStringLiteral("-∞"));
    EXPECT_EQ(reverb->value(), -70.0f);
    QTest::mouseMove(reverb, QPoint(-30, 15));
    EXPECT_EQ(reverb->value(), -70.0f);
    QTest::mouseRelease(reverb, Qt::LeftButton, Qt::NoModifier, QPoint(-30, 15));
    ASSERT_EQ(changes.count(), 4);
    EXPECT_EQ(changes.at(0).at(0).toFloat(), 6.0f);
    ASSERT_EQ(commits.count(), 1);
    EXPECT_EQ(commits.at(0).at(0).toFloat(), -70.0f);
}

TEST_F(MixerControlTest, ReverbDoubleClickOpensTheFieldOnTheLevelBeforeItAndCommitsOnlyTheTypedOne) {
    reverb->SetReverbOn(true);
    struct Row {
        const char* typed;
        float level;
    };
    for (const Row row : {Row{"abc", 0.0f}, Row{"20", 6.0f}, Row{"-12.5", -12.5f}, Row{"-200", -70.0f}}) {
        SCOPED_TRACE(row.typed);
        reverb->SetValue(QStringLiteral("厅堂1"), -18.0f);
        QSignalSpy commits(reverb, &ReverbSetWidget::CommitValue);
        test::DoubleClick(reverb, QPoint(85, 15));
        FocusClearLineEdit* editor = EditorOf(reverb);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QStringLiteral("-18.0"));
        EXPECT_EQ(reverb->value(), -18.0f);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(row.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // The typed value alone; the release after the double click is no gesture.
        ASSERT_EQ(commits.count(), 1);
        EXPECT_EQ(commits.at(0).at(0).toFloat(), row.level);
        EXPECT_EQ(reverb->value(), row.level);
    }

    // Escape leaves the level the bar had before the double click, with no step.
    reverb->SetValue(QStringLiteral("厅堂1"), -18.0f);
    QSignalSpy commits(reverb, &ReverbSetWidget::CommitValue);
    test::DoubleClick(reverb, QPoint(85, 15));
    QTest::keyClicks(EditorOf(reverb), QStringLiteral("3"));
    QTest::keyClick(EditorOf(reverb), Qt::Key_Escape);
    EXPECT_FALSE(EditorOf(reverb)->isVisible());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(commits.count(), 0);
    EXPECT_EQ(reverb->value(), -18.0f);
}

TEST_F(MixerControlTest, ReverbSwitchedOffIgnoresTheMouseAndDrawsOnlyTheName) {
    reverb->SetValue(QStringLiteral("厅堂1"), 6.0f);
    QImage image = test::Paint(reverb);
    EXPECT_EQ(image.pixelColor(85, 1), kBackground);

    QSignalSpy changes(reverb, &ReverbSetWidget::ValueChange);
    QSignalSpy commits(reverb, &ReverbSetWidget::CommitValue);
    QTest::mousePress(reverb, Qt::LeftButton, Qt::NoModifier, QPoint(40, 15));
    QTest::mouseMove(reverb, QPoint(10, 15));
    QTest::mouseRelease(reverb, Qt::LeftButton, Qt::NoModifier, QPoint(10, 15));
    test::DoubleClick(reverb, QPoint(40, 15));
    EXPECT_EQ(changes.count() + commits.count(), 0);
    EXPECT_FALSE(IndicatorShown(reverb));
    // The editor is made at its first opening, so a refused double click leaves none.
    EXPECT_EQ(EditorOf(reverb), nullptr);
    EXPECT_EQ(reverb->value(), 6.0f);

    // Switched on, the same level fills the bar to its position.
    reverb->SetReverbOn(true);
    reverb->SetValue(QStringLiteral("厅堂1"), 0.0f);
    image = test::Paint(reverb);
    EXPECT_EQ(image.pixelColor(79, 1), QColor(0xFF, 0x3A, 0x3A));
    EXPECT_EQ(image.pixelColor(80, 1), kBackground);
}

TEST_F(MixerControlTest, LevelMessagesRepaintTheMeterOnceHoweverManyArrive) {
    auto* fader = new VolumeSetWidget(nullptr, nullptr, &window);
    fader->setGeometry(20, 40, 80, 18);
    fader->show();
    QCoreApplication::processEvents();
    test::PaintCounter counter;
    fader->installEventFilter(&counter);
    for (int i = 0; i < 90; ++i) {
        fader->SetLevel(0.01f * static_cast<float>(i % 50), 0.5f);
    }
    EXPECT_EQ(counter.paints, 0);  // nothing is painted while the messages come in
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    // Levels that move no pixel schedule nothing.
    fader->SetLevel(0.0f, 0.0f);
    QCoreApplication::processEvents();
    counter.paints = 0;
    fader->SetLevel(0.000001f, 0.0f);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
}

// A backdrop of the given colour under one control, as a head's column paints it.
QWidget* Backdrop(QWidget* parent, const QColor& colour, QPoint at) {
    auto* backdrop = new QWidget(parent);
    backdrop->setGeometry(QRect(at, QSize(420, 30)));
    QPalette palette = backdrop->palette();
    palette.setColor(QPalette::Window, colour);
    backdrop->setPalette(palette);
    backdrop->setAutoFillBackground(true);
    backdrop->show();
    return backdrop;
}

// Told their backdrop, knobs and faders paint shared pictures: each look must
// give the pixels drawing in place gives, and a new value a picture of its own.
TEST_F(MixerControlTest, ControlsPaintingSharedPicturesMatchThoseDrawnInPlace) {
    const QColor column(0x25, 0x28, 0x2B);
    auto* plain_pan = new PanSetWidget(Backdrop(&window, column, QPoint(0, 0)));
    auto* shared_pan = new PanSetWidget(Backdrop(&window, column, QPoint(0, 40)));
    auto* plain_fader = new VolumeSetWidget(nullptr, nullptr, Backdrop(&window, column, QPoint(0, 80)));
    auto* shared_fader = new VolumeSetWidget(nullptr, nullptr, Backdrop(&window, column, QPoint(0, 120)));
    shared_pan->SetBackdrop(column);
    shared_fader->SetBackdrop(column);
    // Far from the backdrop's corner, as in a head: a picture drawn at its own
    // origin must still round like the control drawn there.
    for (QWidget* control : {static_cast<QWidget*>(plain_pan), static_cast<QWidget*>(shared_pan),
                             static_cast<QWidget*>(plain_fader), static_cast<QWidget*>(shared_fader)}) {
        control->setGeometry(300, 4, control == plain_pan || control == shared_pan ? 22 : 102, control->height());
        control->show();
    }
    struct Row {
        float pan;
        float left;
        float right;
    };
    // Each row moves the knob and one meter bar at a time.
    const Row rows[] = {{0.0f, 0.0f, 0.0f},  {-1.0f, 0.3f, 0.0f}, {0.37f, 0.3f, 0.5f},
                        {1.0f, 0.05f, 0.5f}, {-0.12f, 1.5f, 0.5f}, {0.0f, 0.0f, 0.5f}};
    QImage last_pan;
    QImage last_fader;
    window.resize(600, 160);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "pan " << row.pan << " levels " << row.left << "/" << row.right);
        for (PanSetWidget* pan_knob : {plain_pan, shared_pan}) {
            pan_knob->SetValue(row.pan);
        }
        for (VolumeSetWidget* fader : {plain_fader, shared_fader}) {
            fader->SetLevel(row.left, row.right);
        }
        const QImage pan_picture = shared_pan->parentWidget()->grab().toImage();
        const QImage fader_picture = shared_fader->parentWidget()->grab().toImage();
        EXPECT_EQ(pan_picture, plain_pan->parentWidget()->grab().toImage());
        EXPECT_EQ(fader_picture, plain_fader->parentWidget()->grab().toImage());
        EXPECT_NE(pan_picture, last_pan);
        EXPECT_NE(fader_picture, last_fader);
        last_pan = pan_picture;
        last_fader = fader_picture;
    }
}

}  // namespace
}  // namespace quorvel
