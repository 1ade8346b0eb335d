/*
 * Runs the tap-tempo dialog and the preferences' device page against fixtures that supply a real
 * song, undo stack and audio device list. The tempo tests confirm a value through the dialog and
 * then compare the song's whole tempo list and the number of undo steps, undoing to show the old
 * list returns. Closed dialogs delete themselves through posted events, which the tests flush by
 * hand because no event loop runs between steps. The device tests replace the switching calls with
 * recorders, so a device can be chosen without changing the machine's output.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "../undo/undo_fixture.h"
#include "dialog_test_support.h"
#include "view/dialog/manual_speed_ing_dialog.h"
#include "view/dialog/manual_speed_test_dialog.h"
#include "view/dialog/preferences_setting_dialog.h"
#include "view/dialog/sound_devices.h"
#include "works/bean/tempo.h"

namespace quorvel {
namespace {

// Flattens the tempo list to (position, bpm) pairs, so one comparison covers values, order and any
// entry left over or lost.
QList<QPair<int, float>> Tempos(const Work& work) {
    QList<QPair<int, float>> tempos;
    for (int i = 0; i < work.tempo_count(); ++i) {
        tempos.append({work.GetTempo(i)->pos(), work.GetTempo(i)->bpm()});
    }
    return tempos;
}

// The tap-tempo dialog writing into the song through the undo stack, on the engine.
class SpeedTestApplyTest : public test::UndoTest {
protected:
    void SetUp() override {
        test::UndoTest::SetUp();
        // With the 120 the song already has at 0, this gives three tempos. Replacing them all,
        // changing one and inserting between two then leave different lists.
        work->AddTempo(1920, 100.0f);
        work->AddTempo(3840, 90.0f);
    }
    void TearDown() override {
        // The dialog and its posted deletions have to go while the song and undo stack still
        // exist, hence before the base fixture is torn down.
        delete dialog.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::UndoTest::TearDown();
    }
    // How the typed tempo is confirmed.
    enum class Confirm { kButton, kReturnInTheField };
    // Carries one dialog from opening to deletion, so a test can call it repeatedly on the same
    // song. Confirming must emit CloseSpeedDialog exactly once.
    void ApplyTyped(const QString& text, bool at_selection_start, Confirm confirm = Confirm::kButton) {
        dialog = new ManualSpeedTestDialog(&parent);
        parent.show();
        dialog->show();
        // The project's start is the choice a new dialog opens with, so only the other one needs a
        // click.
        if (at_selection_start) {
            QTest::mouseClick(dialog->findChild<QRadioButton*>(QStringLiteral("select_start_pos")), Qt::LeftButton);
        }
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("speed_edit"));
        // setText() bypasses any validator, so values such as "500" or an empty text reach the
        // confirming code, which has to bring them into range itself.
        field->setText(text);
        QSignalSpy closed(dialog.data(), &ManualSpeedTestDialog::CloseSpeedDialog);
        if (confirm == Confirm::kReturnInTheField) {
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("post_bt")), Qt::LeftButton);
        }
        EXPECT_EQ(closed.count(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
    QWidget parent;
    QPointer<ManualSpeedTestDialog> dialog;
};

TEST_F(SpeedTestApplyTest, AtTheProjectStartTheTempoBecomesTheSongsOnlyOne) {
    const QList<QPair<int, float>> before = Tempos(*work);
    // The cases share one song and run in this order. The first drops the tempos at 1920 and 3840
    // along with the old one at 0; "500" is then held to 400 and an empty field counts as the
    // lower limit, 30.
    const struct {
        const char* typed;
        float bpm;
    } cases[] = {{"123.45", 123.45f}, {"500", 400.0f}, {"", 30.0f}, {"12", 30.0f}};
    for (const auto& c : cases) {
        ApplyTyped(QString::fromLatin1(c.typed), false);
        EXPECT_EQ(Tempos(*work), (QList<QPair<int, float>>{{0, c.bpm}})) << c.typed;
    }
    // "12" comes to the 30 the song has by then: no step of its own.
    ASSERT_EQ(stack()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        Undo();
    }
    EXPECT_EQ(Tempos(*work), before);
}

TEST_F(SpeedTestApplyTest, AtTheSelectionStartOneTempoIsSetOrAdded) {
    const QList<QPair<int, float>> before = Tempos(*work);
    // The loop's start serves as the selection's start. A tempo already sits at 1920, so that one
    // is replaced and its neighbours stay.
    work->set_loop_start(1920);
    ApplyTyped(QStringLiteral("140"), true);
    EXPECT_EQ(Tempos(*work), (QList<QPair<int, float>>{{0, 120.0f}, {1920, 140.0f}, {3840, 90.0f}}));
    EXPECT_EQ(stack()->count(), 1);
    Undo();
    EXPECT_EQ(Tempos(*work), before);

    // No tempo sits at 960, so 150 is inserted there and the 100 at 1920 keeps its place after it.
    work->set_loop_start(960);
    ApplyTyped(QStringLiteral("150"), true);
    EXPECT_EQ(Tempos(*work), (QList<QPair<int, float>>{{0, 120.0f}, {960, 150.0f}, {1920, 100.0f}, {3840, 90.0f}}));
    Undo();
    EXPECT_EQ(Tempos(*work), before);
}

TEST_F(SpeedTestApplyTest, ReturnInTheFieldWritesTheTempoAndTheTempoTheSongHasIsNoStep) {
    ApplyTyped(QStringLiteral("130"), false, Confirm::kReturnInTheField);
    EXPECT_EQ(Tempos(*work), (QList<QPair<int, float>>{{0, 130.0f}}));
    EXPECT_EQ(stack()->count(), 1);
    ApplyTyped(QStringLiteral("130"), false);  // the song's one tempo already
    // Moves the selection's start onto the song's one tempo, so the other path, which sets a
    // single tempo, also meets an unchanged value.
    work->set_loop_start(0);
    ApplyTyped(QStringLiteral("130"), true);  // the tempo at the selection's start already
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(Tempos(*work), (QList<QPair<int, float>>{{0, 130.0f}}));
}

// The click on "开始测速" leaves that button with the focus once the pad is
// done: Return then writes the measured tempo as "确认" does, as it does from
// every other control, and opens no second pad.
TEST_F(SpeedTestApplyTest, ReturnAfterMeasuringWritesTheMeasuredTempo) {
    dialog = new ManualSpeedTestDialog(&parent);
    parent.show();
    dialog->show();
    dialog->activateWindow();
    // Key focus goes to an active window only, so without this the Return presses below would not
    // test the focused button.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("speed_start_button")), Qt::LeftButton);
    ManualSpeedIngDialog* pad = dialog->speed_pad();
    ASSERT_NE(pad, nullptr);
    qint64 now = 0;
    pad->SetClock([&now] { return now; });
    pad->Tap();
    // Taps 500 ms apart mean 60000 / 500 = 120 BPM, the tempo expected in the song at the end.
    now = 500;
    pad->Tap();
    QTest::keyClick(pad, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The pad must be gone before the loop, where a non-null speed_pad() is taken as a second pad
    // having opened.
    ASSERT_EQ(dialog->speed_pad(), nullptr);

    const struct {
        const char* name;
        const char* focused;
    } cases[] = {{"the measuring button", "speed_start_button"}, {"取消", "cancel_bt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass uses the dialog that was just measured with. Confirming deletes it, so
        // the second pass builds another and hands it 120 directly instead of tapping again.
        if (dialog.isNull()) {
            dialog = new ManualSpeedTestDialog(&parent);
            dialog->show();
            dialog->SpeedChanged(120.0f);
        }
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto* focused = dialog->findChild<QPushButton*>(QString::fromLatin1(c.focused));
        focused->setFocus(Qt::MouseFocusReason);
        QSignalSpy closed(dialog.data(), &ManualSpeedTestDialog::CloseSpeedDialog);
        QTest::keyClick(focused, Qt::Key_Return);
        EXPECT_EQ(closed.count(), 1);
        // Return may already have destroyed the dialog, so the pointer is tested before it is
        // asked for a pad. Deleting a null result afterwards does nothing.
        ManualSpeedIngDialog* second = dialog.isNull() ? nullptr : dialog->speed_pad();
        EXPECT_EQ(second, nullptr) << "a second pad opened";
        delete second;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Tempos(*work), (QList<QPair<int, float>>{{0, 120.0f}}));
    }
}

// The preferences' device page on the engine's real device list.
class PreferencesDevicesTest : public test::FacadeTest {
protected:
    void SetUp() override {
        test::FacadeTest::SetUp();
        // Keeps the name instead of switching the real output. The lambda captures the fixture, so
        // TearDown() resets the seam.
        SoundDevices::Get().switch_output = [this](const QString& name) { switched.append(name); };
    }
    void TearDown() override {
        delete dialog.data();
        SoundDevices::Reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::FacadeTest::TearDown();
    }
    void Open(bool device_mode) {
        // Lets one test open the page in both modes; deleting the null pointer of a first call is
        // harmless.
        delete dialog.data();
        dialog = new PreferencesSettingDialog(nullptr, device_mode);
        dialog->show();
    }
    QStringList switched;
    QPointer<PreferencesSettingDialog> dialog;
};

TEST_F(PreferencesDevicesTest, ShowsTheOpenOrFirstDeviceAndCancelSwitchesOnlyInDeviceMode) {
    const QStringList names = control->OutputDeviceNames();
    ASSERT_FALSE(names.isEmpty());
    const QString open_device = control->CurrentOutputDeviceName();
    // Both expectations below draw on this list, so the test stops here if the engine offers no
    // output device or the open one is not listed.
    ASSERT_TRUE(names.contains(open_device));

    Open(false);
    EXPECT_EQ(test::LabelText(dialog, "out_dev_text_label"), open_device);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel_bt")), Qt::LeftButton);
    EXPECT_TRUE(switched.isEmpty());

    // In device mode the page starts at the first listed device rather than the open one, and even
    // cancelling switches to it.
    Open(true);
    EXPECT_EQ(test::LabelText(dialog, "out_dev_text_label"), names.first());
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel_bt")), Qt::LeftButton);
    EXPECT_EQ(switched, QStringList(names.first()));
}

TEST_F(PreferencesDevicesTest, WithoutMidiInputsApplySelectsNone) {
    // The "no device" text can only be checked on a machine without MIDI inputs, so others skip
    // the test instead of failing.
    if (!control->MidiInputNames().isEmpty()) {
        GTEST_SKIP() << "this machine has MIDI inputs";
    }
    int selected = 0;
    SoundDevices::Get().select_midi_input = [&selected](int) { ++selected; };
    Open(false);
    EXPECT_EQ(test::LabelText(dialog, "out_dev_text_label_2"), QStringLiteral("没有MIDI设备"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("post_bt")), Qt::LeftButton);
    // Applying still runs with the placeholder text showing, and must not pass any index on as a
    // selected input.
    EXPECT_EQ(selected, 0);
}

}  // namespace
}  // namespace quorvel
