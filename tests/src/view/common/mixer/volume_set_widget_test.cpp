#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "../../undo/undo_fixture.h"
#include "audio/reverb/preset_reverb_node.h"
#include "mixer_test_support.h"
#include "models/works/user_work_center.h"
#include "view/common/volume_set_widget.h"
#include "view/common/widget_value_indicator.h"
#include "view/undo/command/track/master_volume_changed_command.h"
#include "view/undo/command/track/track_volume_command.h"

namespace quorvel {
namespace {

float Gain(float db) {
    return std::pow(10.0f, db / 20.0f);
}

// A track fader and the master fader, 80 px wide, in an active window, over the
// engine on JACK with the undo stack listening on its hub.
class VolumeSetWidgetTest : public test::UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        track = AddSingTrack();
        track->set_volume(-10.0f);
        bridge->AddTrack(track, true);
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 400, 120);
        fader = new VolumeSetWidget(&state, track, window.get());
        fader->setGeometry(20, 20, 80, 18);
        master = new VolumeSetWidget(nullptr, nullptr, window.get());
        master->setGeometry(20, 60, 80, 18);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        UndoTest::TearDown();
    }

    float TrackGain() const { return PanoramaOf(track->audio_track_id())->getGain(); }
    float MasterGain() const { return context->getMasterGain()->getGain(); }
    template <typename Command>
    Command* LastCommand() const {
        return dynamic_cast<Command*>(const_cast<QUndoCommand*>(stack()->command(stack()->count() - 1)));
    }
    static QString IndicatorText(VolumeSetWidget* widget) {
        return widget->findChild<WidgetValueIndicator*>()->Text();
    }
    static bool IndicatorShown(VolumeSetWidget* widget) {
        const WidgetValueIndicator* indicator = widget->findChild<WidgetValueIndicator*>();
        return indicator != nullptr && indicator->isVisible();
    }

    test::FakeTrackState state;
    std::shared_ptr<SingTrack> track;
    std::unique_ptr<QWidget> window;
    VolumeSetWidget* fader = nullptr;
    VolumeSetWidget* master = nullptr;
    QSignalSpy pushes{Singleton<UndoModuleService>::Instance(), &UndoModuleService::PushCommand};
};

// At -10 dB the handle is centred at x = 42 and spans 35 to 49.
constexpr int kHandleX = 42;

// A click on the groove is a step only once no second press can make it a double click.
bool JumpRecorded(const QSignalSpy& pushes, int count = 1) {
    return QTest::qWaitFor([&] { return pushes.count() >= count; }, 3 * QApplication::doubleClickInterval());
}

TEST_F(VolumeSetWidgetTest, APressOnTheHandleWithoutAMoveIsNoStep) {
    struct Row {
        float db;
        int x;
        const char* shown;
    };
    // The handle's edges; at the bottom the handle is drawn held at x = 6, and
    // a press on what is drawn grabs it there too.
    for (const Row row : {Row{-10.0f, kHandleX + 7, "-10.0"}, Row{-10.0f, kHandleX - 7, "-10.0"},
                          Row{-6.0f, 50, "-6.0"}, Row{-70.0f, 12, "-70.0"}}) {
        SCOPED_TRACE(row.x);
        track->set_volume(row.db);
        pushes.clear();
        QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, QPoint(row.x, 9));
        EXPECT_TRUE(IndicatorShown(fader));
        EXPECT_EQ(IndicatorText(fader), QString::fromLatin1(row.shown));
        QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, QPoint(row.x, 9));
        EXPECT_FALSE(IndicatorShown(fader));
        EXPECT_EQ(pushes.count(), 0);
        EXPECT_EQ(track->volume(), row.db);
    }
    // Out and back to the same pixel is no step either, and keeps the exact value.
    track->set_volume(-8.57f);
    const int x = VolumeSetWidget::PosFromDb(80, -8.57) - 7;
    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, QPoint(x, 9));
    QTest::mouseMove(fader, QPoint(x + 5, 9));
    QTest::mouseMove(fader, QPoint(x, 9));
    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, QPoint(x, 9));
    EXPECT_EQ(pushes.count(), 0);
    EXPECT_EQ(track->volume(), -8.57f);
}

TEST_F(VolumeSetWidgetTest, AClickOnTheGrooveJumpsThereAtOnceAndUndoGoesBack) {
    // Reverb settings the engine has not heard of yet go out with every move.
    track->set_reverb_type(3);
    track->set_reverb_db(-6.0f);
    QSignalSpy params(&state, &TrackStateInterface::SnTrackParamsUpdate);

    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, QPoint(70, 9));
    EXPECT_FLOAT_EQ(track->volume(), 6.0f);
    EXPECT_NEAR(TrackGain(), Gain(6.0f), 0.001f);
    audio::PresetReverbNode* reverb = NodeAfter<audio::PresetReverbNode>(track->audio_track_id());
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(reverb->presetType(), 3);
    EXPECT_NEAR(reverb->wetRatio(), Gain(-6.0f), 0.001f);
    EXPECT_EQ(IndicatorText(fader), QStringLiteral("6.0"));
    EXPECT_EQ(pushes.count(), 0);  // only the end of the gesture is a step

    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, QPoint(70, 9));
    ASSERT_TRUE(JumpRecorded(pushes));
    EXPECT_EQ(pushes.count(), 1);
    auto* command = LastCommand<TrackVolumeCommand>();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->old_value(), -10.0f);
    EXPECT_EQ(command->text(), QStringLiteral("设置响度：6"));
    EXPECT_EQ(params.count(), 1);  // the header hears of it through the pushed redo
    Undo();
    EXPECT_FLOAT_EQ(track->volume(), -10.0f);
    EXPECT_NEAR(TrackGain(), Gain(-10.0f), 0.001f);
    EXPECT_EQ(fader->DisplayedValue(), -10.0f);
    Redo();
    EXPECT_FLOAT_EQ(track->volume(), 6.0f);

    // A press that comes before the wait is over makes the jump a step at once.
    Undo();
    pushes.clear();
    QTest::mouseClick(fader, Qt::LeftButton, Qt::NoModifier, QPoint(70, 9));
    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, QPoint(62, 9));
    EXPECT_EQ(pushes.count(), 1);
    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, QPoint(62, 9));
    EXPECT_EQ(pushes.count(), 1);  // that press grabbed the handle and kept it still
    // So does a key (an undo comes after the step it undoes) or a press elsewhere.
    Undo();
    QTest::mouseClick(fader, Qt::LeftButton, Qt::NoModifier, QPoint(70, 9));
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pushes.count(), 2);
    Undo();
    QTest::mouseClick(fader, Qt::LeftButton, Qt::NoModifier, QPoint(70, 9));
    QTest::mouseClick(master, Qt::LeftButton, Qt::NoModifier, QPoint(10, 9));
    EXPECT_EQ(pushes.count(), 3);
    EXPECT_EQ(LastCommand<TrackVolumeCommand>()->new_value(), 6.0f);
}

TEST_F(VolumeSetWidgetTest, AGrabbedHandleStaysUnderThePointer) {
    struct Row {
        float db;
        int travel;
    };
    // From the handle's centre; -8.57 dB by 6 px right is the drag that once lowered it.
    for (const Row row : {Row{-8.57f, 6}, Row{-10.0f, -6}, Row{-10.0f, 12}, Row{-30.0f, 3}, Row{3.0f, -2}}) {
        SCOPED_TRACE(testing::Message() << row.db << " by " << row.travel);
        track->set_volume(row.db);
        pushes.clear();
        const int value_x = VolumeSetWidget::PosFromDb(80, row.db);
        const int grab_x = std::max(value_x - 7, 6);
        QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, QPoint(grab_x, 9));
        EXPECT_EQ(track->volume(), row.db);
        QTest::mouseMove(fader, QPoint(grab_x + row.travel / 2, 9));
        QTest::mouseMove(fader, QPoint(grab_x + row.travel, 9));
        const float expected = static_cast<float>(VolumeSetWidget::DbFromPos(80, value_x + row.travel));
        EXPECT_FLOAT_EQ(track->volume(), expected);
        EXPECT_EQ(row.travel > 0, track->volume() > row.db);
        QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, QPoint(grab_x + row.travel, 9));
        ASSERT_EQ(pushes.count(), 1);  // a drag is a step at once
        EXPECT_EQ(LastCommand<TrackVolumeCommand>()->old_value(), row.db);
        EXPECT_EQ(LastCommand<TrackVolumeCommand>()->new_value(), expected);
    }
}

TEST_F(VolumeSetWidgetTest, DraggingFarLeftEndsAtTheBottomWithMinusInfinityShown) {
    // Grabbed at its centre, the value lies 7 px right of the pointer.
    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, QPoint(kHandleX, 9));
    QTest::mouseMove(fader, QPoint(13, 9));
    EXPECT_NEAR(track->volume(), -30.13f, 0.01f);
    EXPECT_NEAR(TrackGain(), Gain(track->volume()), 0.0005f);
    EXPECT_EQ(IndicatorText(fader), QStringLiteral("-30.1"));
    QTest::mouseMove(fader, QPoint(-5, 9));
    EXPECT_EQ(IndicatorText(fader), QStringLiteral("-62.3"));
    QTest::mouseMove(fader, QPoint(-6, 9));
    EXPECT_EQ(IndicatorText(fader), QStringLiteral("-∞"));
    EXPECT_EQ(track->volume(), -70.0f);
    QTest::mouseMove(fader, QPoint(-40, 9));
    EXPECT_EQ(IndicatorText(fader), QStringLiteral("-∞"));
    EXPECT_EQ(track->volume(), -70.0f);
    EXPECT_EQ(pushes.count(), 0);
    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, QPoint(-40, 9));

    ASSERT_EQ(pushes.count(), 1);
    auto* command = LastCommand<TrackVolumeCommand>();
    EXPECT_EQ(command->old_value(), -10.0f);
    EXPECT_EQ(command->new_value(), -70.0f);
    EXPECT_NEAR(TrackGain(), Gain(-70.0f), 0.0001f);
}

TEST_F(VolumeSetWidgetTest, ADoubleClickOnlyOpensTheFieldWhichConfirmsOnReturnAndCancelsOnEscape) {
    struct Row {
        const char* typed;
        float db;        // the volume after Return
        const char* text;  // the step it records, none when empty
    };
    const Row rows[] = {
        {"12", 6.0f, "设置响度：6"},
        {"abc", 0.0f, "设置响度：0"},
        {"-3.5", -3.5f, "设置响度：-3.5"},
        {"-200", -70.0f, "设置响度：-70"},
        // The history names the value as the fader shows it.
        {"-31.4126", -31.4126f, "设置响度：-31.4"},
        // What reads as the old value is no step, and keeps the old value exactly.
        {"-10", -10.0f, ""},
        {"-10.04", -10.0f, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        track->set_volume(-10.0f);
        pushes.clear();
        // The first click of the double click lands on the groove: the fader
        // neither moves there nor records it.
        test::DoubleClick(fader, QPoint(20, 9));
        EXPECT_EQ(track->volume(), -10.0f);
        EXPECT_NEAR(TrackGain(), Gain(-10.0f), 0.001f);
        auto* editor = fader->findChild<FocusClearLineEdit*>();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->hasFocus());
        EXPECT_EQ(editor->text(), QStringLiteral("-10.0"));
        QTest::keyClicks(editor, QString::fromLatin1(row.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_FALSE(editor->hasFocus());
        EXPECT_EQ(track->volume(), row.db);
        EXPECT_NEAR(TrackGain(), Gain(row.db), 0.001f);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        if (*row.text == '\0') {
            EXPECT_EQ(pushes.count(), 0);
            continue;
        }
        ASSERT_EQ(pushes.count(), 1);
        auto* typed = LastCommand<TrackVolumeCommand>();
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->text(), QString::fromUtf8(row.text));
        EXPECT_EQ(typed->old_value(), -10.0f);
        EXPECT_EQ(typed->new_value(), row.db);
        Undo();
        EXPECT_EQ(track->volume(), -10.0f);
    }

    // Escape: the old value, no step, the keys let go; a later press anywhere
    // commits nothing.
    track->set_volume(-10.0f);
    pushes.clear();
    test::DoubleClick(fader, QPoint(20, 9));
    auto* editor = fader->findChild<FocusClearLineEdit*>();
    QTest::keyClicks(editor, QStringLiteral("3"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->hasFocus());
    EXPECT_NE(QApplication::focusWidget(), editor);
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(pushes.count(), 0);
    EXPECT_EQ(track->volume(), -10.0f);
}

TEST_F(VolumeSetWidgetTest, TheMasterFaderSetsTheWorksMasterVolume) {
    EXPECT_TRUE(master->is_master());
    EXPECT_EQ(master->sizeHint(), QSize(80, 18));
    const float before = work->master().volume();
    QTest::mousePress(master, Qt::LeftButton, Qt::NoModifier, QPoint(70, 9));
    EXPECT_FLOAT_EQ(work->master().volume(), 6.0f);
    EXPECT_NEAR(MasterGain(), Gain(6.0f), 0.001f);
    QTest::mouseRelease(master, Qt::LeftButton, Qt::NoModifier, QPoint(70, 9));
    ASSERT_TRUE(JumpRecorded(pushes));
    auto* command = LastCommand<MasterVolumeChangedCommand>();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("设置整体响度：6"));
    EXPECT_EQ(command->old_value(), before);
    EXPECT_EQ(track->volume(), -10.0f);

    test::TypeInto(master, QPoint(70, 9), QStringLiteral("-7.25"));
    EXPECT_EQ(LastCommand<MasterVolumeChangedCommand>()->text(), QStringLiteral("设置整体响度：-7.3"));
    EXPECT_EQ(work->master().volume(), -7.25f);
    EXPECT_NEAR(MasterGain(), Gain(-7.25f), 0.001f);
    while (stack()->canUndo()) {
        Undo();
    }
    EXPECT_EQ(work->master().volume(), before);
    EXPECT_NEAR(MasterGain(), Gain(before), 0.001f);
}

// Counts the paintings a widget gets.
class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Another work opened shows its own master volume at once, and a click on the
// master fader still waiting to be a step belonged to the work it was made in.
TEST_F(VolumeSetWidgetTest, TheMasterFaderFollowsAnotherWorkOpened) {
    const auto open_work_with_master = [this](float db) {
        work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->master().set_volume(db);
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, work);
    };
    work->master().set_volume(-20.0f);
    master->update();
    QCoreApplication::processEvents();
    // Nothing lies over the fader to paint it again: only the fader can tell.
    PaintCounter paints;
    master->installEventFilter(&paints);
    open_work_with_master(1.0f);
    QTest::qWaitFor([&] { return paints.count > 0; }, 500);
    EXPECT_GE(paints.count, 1);
    EXPECT_EQ(master->DisplayedValue(), 1.0f);
    master->removeEventFilter(&paints);

    QTest::mouseClick(master, Qt::LeftButton, Qt::NoModifier, QPoint(70, 9));
    EXPECT_FLOAT_EQ(work->master().volume(), 6.0f);  // the jump, not yet a step
    const std::shared_ptr<Work> clicked = work;
    open_work_with_master(-3.0f);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(master->DisplayedValue(), -3.0f);
    EXPECT_EQ(work->master().volume(), -3.0f);
    EXPECT_EQ(pushes.count(), 0);
}

TEST_F(VolumeSetWidgetTest, TheMeterShowsBothLevelsTheClipAndGreyForSilentTracks) {
    const QColor background(0x10, 0x12, 0x16);
    const QColor grey(0x53, 0x56, 0x59);
    const QColor red(0xD1, 0x3D, 0x19);
    track->set_volume(-30.0f);  // the handle sits at the left end, clear of the bars

    fader->SetLevel(0.0f, 0.0f);
    QImage image = test::Paint(fader);
    EXPECT_EQ(image.pixelColor(30, 6), background);
    EXPECT_EQ(image.pixelColor(30, 10), background);
    EXPECT_EQ(image.pixelColor(66, 9), QColor(0x5B, 0x5D, 0x60));  // the tick
    EXPECT_EQ(image.pixelColor(71, 9), background);

    // -6 dB on the left reaches x = 57, -12 dB on the right x = 49.
    fader->SetLevel(0.5f, 0.25f);
    image = test::Paint(fader);
    const QColor lit = image.pixelColor(30, 6);
    EXPECT_NE(lit, background);
    EXPECT_NE(lit, grey);
    EXPECT_GT(lit.green(), lit.blue());
    EXPECT_NE(image.pixelColor(52, 6), background);
    EXPECT_EQ(image.pixelColor(52, 10), background);
    EXPECT_EQ(image.pixelColor(71, 9), background);

    fader->SetLevel(1.2f, 0.0f);
    image = test::Paint(fader);
    for (const QPoint inside : {QPoint(67, 9), QPoint(74, 9), QPoint(70, 5), QPoint(70, 12)}) {
        EXPECT_EQ(image.pixelColor(inside), red) << inside.x() << "," << inside.y();
    }
    EXPECT_EQ(image.pixelColor(75, 9), background);
    EXPECT_EQ(image.pixelColor(70, 13), background);

    struct Row {
        const char* name;
        bool mute;
        bool other_solo;
    };
    auto other = AddSingTrack();
    master->SetLevel(0.5f, 0.5f);
    fader->SetLevel(0.5f, 0.5f);
    for (const Row row : {Row{"muted", true, false}, Row{"another soloed", false, true}}) {
        SCOPED_TRACE(row.name);
        track->set_mute(row.mute);
        other->set_solo(row.other_solo);
        EXPECT_EQ(test::Paint(fader).pixelColor(30, 6), grey);
        EXPECT_EQ(test::Paint(fader).pixelColor(30, 10), grey);
        EXPECT_NE(test::Paint(master).pixelColor(30, 6), grey);
    }
    track->set_solo(true);  // soloed with the other: heard again
    track->set_mute(false);
    EXPECT_EQ(test::Paint(fader).pixelColor(30, 6), lit);
}

}  // namespace
}  // namespace quorvel
