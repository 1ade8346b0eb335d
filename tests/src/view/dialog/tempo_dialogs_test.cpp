/*
 * Exercises the tempo, time-signature, tapping-pad and tap-tempo dialogs as a user would, with
 * typed keys, clicks and focus changes. Settings-backed fixtures store preferences before opening
 * a dialog, since that is when the form is filled, while the tap fixtures replace the clock so
 * that a tempo follows from chosen times and not from waiting. Values are read inside the accepted
 * handler or from a signal spy, because a confirmed dialog may be deleted soon after. Flushing the
 * deferred deletions marks the end of one dialog's life before the next is opened.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "../common/window_transport_keys.h"
#include "dialog_test_support.h"
#include "models/provider/model_provider.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/common/menu_common.h"
#include "view/dialog/bpm_setting_dialog.h"
#include "view/dialog/manual_speed_ing_dialog.h"
#include "view/dialog/manual_speed_test_dialog.h"
#include "view/dialog/time_signature_setting_dialog.h"
#include "view/edit/audio/audio_control.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value: a missing child is
// reported by name, but the caller still receives the null.
template <typename T>
T* Child(const QWidget* root, const char* name) {
    T* child = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Replaces the field's text the way a user does: select all, type.
void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    // The explicit Backspace matters when the new text is empty, since typing nothing would leave
    // the selected old text in place.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Gives each test a local provider over a data root of its own. The root is a member, so it exists
// before SetUp() creates the provider and lasts until TearDown() has released it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Singleton<ModelProvider>::Instance()->CreateLocalProvider(); }
    void TearDown() override {
        Singleton<ModelProvider>::Instance()->SlRelease();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Takes effect for dialogs opened afterwards; one already open keeps what it read.
    static void Store(const char* key, const QVariant& value) {
        Singleton<ModelProvider>::Instance()->SetSetting("preferences", key, value);
    }
    test::ScopedDataRoot root;
};

// --- Tempo dialog ---

class BpmDialogTest : public SettingsTest {
protected:
    // Fetches edit anew each time, as the plain pointer dangles once its dialog is deleted. It
    // does not delete an earlier dialog, so tests let that one go before calling again.
    BPMSettingDialog* Open() {
        dialog = new BPMSettingDialog();
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        edit = Child<QLineEdit>(dialog, "bpm_et_");
        return dialog;
    }
    void TearDown() override {
        // A dialog left open by a failed check goes before the base class releases the provider.
        delete dialog.data();
        SettingsTest::TearDown();
    }
    QPointer<BPMSettingDialog> dialog;
    QLineEdit* edit = nullptr;
};

TEST_F(BpmDialogTest, StartsAtTheStoredTempoAndConfirmsItClamped) {
    // An out-of-range preference is shown as stored and only held to 30 to 400 on confirming: 20
    // appears as "20.0" but is reported as 30.
    const struct {
        double stored;
        const char* shown;
        float confirmed;
    } cases[] = {{95.5, "95.5", 95.5f}, {20, "20.0", 30.0f}, {480, "480.0", 400.0f}};
    for (const auto& c : cases) {
        Store("preferences_bpm", c.stored);
        Open();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("曲速设置"));
        EXPECT_EQ(dialog->size(), QSize(360, 150));
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        float read = 0;
        // The tempo is read while the signal is being delivered, when the dialog certainly still
        // exists. If accepted is never emitted, read stays 0 and matches no case.
        QObject::connect(dialog, &QDialog::accepted, dialog, [&] { read = dialog->GetBpm(); });
        QTest::mouseClick(Child<QPushButton>(dialog, "post_bt"), Qt::LeftButton);
        EXPECT_EQ(read, c.confirmed) << c.stored;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << "deleted when closed";
    }
}

TEST_F(BpmDialogTest, LeavingTheFieldClampsAndReturnConfirmsTheTypedTempo) {
    Open();
    Retype(edit, QStringLiteral("12"));
    // Tab moves the focus away, and losing it both clamps the value and rewrites it with one
    // decimal.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->text(), QStringLiteral("30.0"));

    // No digit after the point, no sixth character.
    Retype(edit, QStringLiteral("123"));
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral(".45"));
    // Passes for "123" as well as "123.", so it pins only that the digit after the point was
    // refused, not what becomes of the point.
    EXPECT_TRUE(edit->text().startsWith(QStringLiteral("123")) && !edit->text().contains(QLatin1Char('4')))
        << edit->text().toStdString();
    EXPECT_EQ(edit->maxLength(), 5);

    Retype(edit, QString());
    // An empty field has no number to clamp, and the getter answers with the lower limit.
    EXPECT_EQ(dialog->GetBpm(), 30.0f);

    // Return in the field, or on the focused 取消, confirms as 确认 does, clamped.
    for (const bool on_cancel : {false, true}) {
        // The first pass continues with the dialog used above; confirming deletes it, so the
        // second opens a new one.
        if (dialog.isNull()) {
            Open();
        }
        float read = 0;
        QObject::connect(dialog, &QDialog::accepted, dialog, [&] { read = dialog->GetBpm(); });
        Retype(edit, QStringLiteral("500"));
        QWidget* target = edit;
        if (on_cancel) {
            target = Child<QPushButton>(dialog, "cancel_bt");
            // Taking the focus off the field leaves it first, so 500 may be clamped before Return
            // is pressed. The reported tempo has to be 400 either way.
            target->setFocus();
        }
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(read, 400.0f) << on_cancel;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << on_cancel;
    }
}

// The opened dialog takes typing in its field: what is typed replaces the shown
// tempo, where the validator refused every digit after "120.0"'s decimal.
TEST_F(BpmDialogTest, TypingIntoTheOpenedDialogReplacesTheShownTempo) {
    Open();
    ASSERT_EQ(dialog->focusWidget(), edit);
    float read = 0;
    QObject::connect(dialog, &QDialog::accepted, dialog, [&] { read = dialog->GetBpm(); });
    // Typed without selecting anything first: the test depends on the dialog having focused the
    // field and selected its text on opening.
    QTest::keyClicks(edit, QStringLiteral("95"));
    EXPECT_EQ(edit->text(), QStringLiteral("95"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(read, 95.0f);
}

TEST_F(BpmDialogTest, CancelEscapeAndCloseRejectWithoutAccepted) {
    // The Cancel button, the Escape key and closing the window are separate routes that must all
    // end in one finished(Rejected) and no accepted.
    const std::function<void(BPMSettingDialog*)> ways[] = {
        [](BPMSettingDialog* d) { QTest::mouseClick(Child<QPushButton>(d, "cancel_bt"), Qt::LeftButton); },
        [](BPMSettingDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](BPMSettingDialog* d) { d->close(); },
    };
    for (const auto& close : ways) {
        Open();
        QSignalSpy accepted(dialog.data(), &QDialog::accepted);
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        close(dialog);
        EXPECT_EQ(accepted.count(), 0);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.first().first().toInt(), QDialog::Rejected);
        // Runs the closed dialog's own deletion before the next Open() overwrites the pointer to
        // it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// --- Time-signature dialog ---

class TimeSignatureDialogTest : public SettingsTest {
protected:
    TimeSignatureSettingDialog* Open() {
        // Unlike the tempo fixture, this one removes the previous dialog itself, so a test can
        // store new preferences and simply open again.
        delete dialog.data();
        dialog = new TimeSignatureSettingDialog(&parent);
        parent.show();
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        return dialog;
    }
    void TearDown() override {
        // The dialog goes before the provider is released and before its parent, a member, is
        // destroyed.
        delete dialog.data();
        SettingsTest::TearDown();
    }
    QWidget parent;
    QPointer<TimeSignatureSettingDialog> dialog;
};

TEST_F(TimeSignatureDialogTest, FormStartsAtTheStoredOrDefaultMetre) {
    Open();
    EXPECT_EQ(dialog->size(), QSize(360, 180));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(test::LabelText(dialog, "label_5"), QStringLiteral("拍号"));
    EXPECT_EQ(dialog->numerator_edit()->text(), QStringLiteral("4"));
    EXPECT_EQ(dialog->denominator_edit()->text(), QStringLiteral("4"));
    // The first form showed 4/4 with nothing stored. These values reach the second form because it
    // is built afterwards.
    Store("preferences_beat_x", 3);
    Store("preferences_beat_y", 8);
    Open();
    EXPECT_EQ(dialog->Numerator(), 3);
    EXPECT_EQ(dialog->Denominator(), 8);
}

TEST_F(TimeSignatureDialogTest, LeavingAFieldPutsItsValueInRange) {
    // A denominator moves to the nearest of 1, 2, 4, 8 and 16, and to the lower one on a tie: 13
    // is 5 from 8 but 3 from 16 and becomes 16, while 12 is 4 from both and becomes 8. A numerator
    // is only held to 1 to 16, so 9 stays and 40 becomes 16. Empty counts as 1 in both.
    const struct {
        bool numerator;
        const char* typed;
        const char* shown;
    } cases[] = {
        {false, "0", "1"},  {false, "3", "2"},   {false, "5", "4"},   {false, "6", "4"},  {false, "7", "8"},
        {false, "10", "8"}, {false, "12", "8"},  {false, "13", "16"}, {false, "99", "16"}, {false, "", "1"},
        {true, "3", "3"},   {true, "16", "16"},  {true, "40", "16"},  {true, "9", "9"},   {true, "", "1"},
        {true, "-2", "2"},  // the minus cannot be typed
    };
    Open();
    for (const auto& c : cases) {
        QLineEdit* edit = c.numerator ? dialog->numerator_edit() : dialog->denominator_edit();
        Retype(edit, QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Tab);  // leaving the field
        EXPECT_FALSE(edit->hasFocus());
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << (c.numerator ? "numerator " : "denominator ")
                                                              << c.typed;
    }
    // The getters put an untouched value in range too.
    dialog->numerator_edit()->setText(QStringLiteral("0"));
    dialog->denominator_edit()->setText(QStringLiteral("6"));
    EXPECT_EQ(dialog->Numerator(), 1);
    EXPECT_EQ(dialog->Denominator(), 4);

    // Return in a field confirms the metre as 确认 does.
    QSignalSpy accepted(dialog.data(), &QDialog::accepted);
    Retype(dialog->denominator_edit(), QStringLiteral("7"));
    QTest::keyClick(dialog->denominator_edit(), Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    // Return was pressed without leaving the field, so the 8 shows that confirming also rewrites
    // the typed 7.
    EXPECT_EQ(dialog->denominator_edit()->text(), QStringLiteral("8"));
}

// Typed into the opened dialog, and after a Tab into the next field, the digits
// replace the shown ones: a 3 typed after the shown 4 made 43, held to 16.
TEST_F(TimeSignatureDialogTest, TypingIntoTheOpenedDialogReplacesTheShownMetre) {
    Open();
    ASSERT_EQ(dialog->focusWidget(), dialog->numerator_edit());
    int numerator = 0;
    int denominator = 0;
    // Both values are copied out during accepted, so the checks at the end need nothing from the
    // dialog.
    QObject::connect(dialog, &QDialog::accepted, dialog, [&] {
        numerator = dialog->Numerator();
        denominator = dialog->Denominator();
    });
    QTest::keyClicks(dialog->numerator_edit(), QStringLiteral("3"));
    QTest::keyClick(dialog->numerator_edit(), Qt::Key_Tab);
    // Ensures that Tab led straight to the denominator; otherwise the 8 would be sent to a field
    // the user had not reached.
    ASSERT_EQ(dialog->focusWidget(), dialog->denominator_edit());
    QTest::keyClicks(dialog->denominator_edit(), QStringLiteral("8"));
    QTest::keyClick(dialog->denominator_edit(), Qt::Key_Return);
    EXPECT_EQ(numerator, 3);
    EXPECT_EQ(denominator, 8);
}

TEST_F(TimeSignatureDialogTest, UpDownMenuListsTheDenominatorsAndMarksTheFieldsValue) {
    Open();
    // Set before the menu is opened, because the mark is taken from the field's current text and
    // not from the stored preference.
    dialog->denominator_edit()->setText(QStringLiteral("8"));
    QTest::mouseClick(Child<QPushButton>(dialog, "sel_bt_"), Qt::LeftButton);
    auto* menu = dialog->findChild<MenuCommon*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->minimumWidth(), 80);
    QStringList texts;
    QString marked;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        if (action->isChecked()) {
            marked = action->text();
        }
    }
    EXPECT_EQ(texts, (QStringList{"1", "2", "4", "8", "16"}));
    EXPECT_EQ(marked, QStringLiteral("8"));
    // Index 4 is "16" in the list just checked. Triggering the action stands for the user's
    // choice, and since trigger() does not close the popup, the test closes it below.
    menu->actions().at(4)->trigger();
    EXPECT_EQ(dialog->denominator_edit()->text(), QStringLiteral("16"));
    menu->close();
}

// --- Tapping pad ---

class TapPadTest : public ::testing::Test {
protected:
    void SetUp() override { OpenPad(); }
    void OpenPad() {
        // Tests that loop call this once per case, so a pad left hidden or open by the last case
        // is removed first.
        delete pad.data();
        pad = new ManualSpeedIngDialog();
        // Reads now_ms at each tap, so a test sets the time and then taps, with no real waiting or
        // timing jitter.
        pad->SetClock([this] { return now_ms; });
        pad->show();
        pad->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pad));
    }
    void TearDown() override {
        delete pad.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The clock is moved before the press, so the whole press and release happens at one time and
    // counts as one tap.
    void TapSpaceAt(qint64 ms) {
        now_ms = ms;
        QTest::keyPress(pad, Qt::Key_Space);
        QTest::keyRelease(pad, Qt::Key_Space);
    }
    // Builds the event by hand to control its auto-repeat flag, which the plain QTest key helpers
    // do not offer.
    void SendKey(QEvent::Type type, Qt::Key key, bool repeat) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(pad, &event);
    }
    QString Shown() const { return test::LabelText(pad, "speed_text"); }
    // The value "确认" reports, -1 when it reports none.
    float Confirm() {
        QSignalSpy reported(pad.data(), &ManualSpeedIngDialog::SpeedChange);
        QTest::mouseClick(Child<QPushButton>(pad, "post_bt"), Qt::LeftButton);
        // The spy holds its own copy of the reported value, so reading it does not depend on the
        // pad after the click has closed it.
        return reported.isEmpty() ? -1.0f : reported.first().first().toFloat();
    }

    qint64 now_ms = 0;
    QPointer<ManualSpeedIngDialog> pad;
};

TEST_F(TapPadTest, TempoAveragesTheTapsAndConfirmReportsItInRange) {
    // The tempo is 60000 times the number of intervals, divided by the time from first to last
    // tap: 0, 700, 1400 gives 2 * 60000 / 1400 = 85.7. Taps 100 ms apart would be 600 and are held
    // to 400, and two at the same instant also give 400 instead of dividing by zero. With no
    // interval the pad shows "0.0" but reports the lower limit, 30.
    const struct {
        QList<qint64> taps;
        const char* shown;
        float reported;
    } cases[] = {
        {{0, 500, 1000}, "120.0", 120.0f}, {{0, 400, 800}, "150.0", 150.0f}, {{0, 700, 1400}, "85.7", 85.7f},
        {{0, 100}, "400", 400.0f},         {{0, 0}, "400", 400.0f},          {{0, 2500}, "30", 30.0f},
        {{0}, "0.0", 30.0f},               {{}, "0.0", 30.0f},
    };
    for (const auto& c : cases) {
        OpenPad();
        for (const qint64 at : c.taps) {
            TapSpaceAt(at);
        }
        EXPECT_EQ(Shown(), QString::fromLatin1(c.shown)) << c.taps.size() << " taps";
        EXPECT_FLOAT_EQ(Confirm(), c.reported);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(pad.isNull());
    }
}

TEST_F(TapPadTest, EveryKeyMouseAndTheButtonTapButAHeldKeyOnlyOnRelease) {
    SendKey(QEvent::KeyPress, Qt::Key_A, false);
    // Imitates a held key, whose auto-repeat arrives as release and press pairs flagged as
    // repeats. Had these counted, the pad would already have intervals of 100 ms.
    for (int i = 0; i < 3; ++i) {
        now_ms += 100;
        SendKey(QEvent::KeyRelease, Qt::Key_A, true);
        SendKey(QEvent::KeyPress, Qt::Key_A, true);
    }
    SendKey(QEvent::KeyRelease, Qt::Key_A, false);  // the first tap, at 300 ms
    // One tap has no interval to measure, so the display has not moved yet.
    EXPECT_EQ(Shown(), QStringLiteral("0.0"));
    // Comes 500 ms after the release at 300, which gives 120. Measured from the first press at 0
    // it would be 75.
    TapSpaceAt(800);
    EXPECT_EQ(Shown(), QStringLiteral("120.0"));

    // The mouse and the button tap too.
    now_ms = 1300;
    // The click lands on a child label, so a tap has to register wherever on the pad the mouse
    // goes down.
    QTest::mouseClick(Child<QLabel>(pad, "label"), Qt::LeftButton);
    now_ms = 1800;
    QTest::mouseClick(Child<QPushButton>(pad, "speed_start_button"), Qt::LeftButton);
    EXPECT_EQ(Shown(), QStringLiteral("120.0"));  // 3 intervals in 1.5 s
    QSignalSpy reported(pad.data(), &ManualSpeedIngDialog::SpeedChange);
    QTest::mouseClick(Child<QPushButton>(pad, "cancel_bt"), Qt::LeftButton);
    // There is a valid measurement of 120 at this point, and cancelling must still keep it to
    // itself.
    EXPECT_EQ(reported.count(), 0);
}

// Return and Enter confirm the tapped tempo as "确认" does, Escape cancels as
// "取消" does; none of them is a tap.
TEST_F(TapPadTest, ReturnConfirmsAndEscapeCancelsWithoutATap) {
    const struct {
        Qt::Key key;
        float reported;
    } cases[] = {{Qt::Key_Return, 120.0f}, {Qt::Key_Enter, 120.0f}, {Qt::Key_Escape, -1.0f}};
    for (const auto& c : cases) {
        OpenPad();
        TapSpaceAt(0);
        TapSpaceAt(500);
        QSignalSpy reported(pad.data(), &ManualSpeedIngDialog::SpeedChange);
        // Moves the clock on so a stray tap would show: three taps over 700 ms would report about
        // 171 instead of 120.
        now_ms = 700;
        QTest::keyClick(pad, c.key);
        // Posted deletions have not been run yet, so the closed pad can still be asked whether it
        // is visible. The next OpenPad() deletes it.
        EXPECT_FALSE(pad->isVisible()) << c.key;
        EXPECT_FLOAT_EQ(reported.isEmpty() ? -1.0f : reported.first().first().toFloat(), c.reported) << c.key;
    }
}

// --- Tap-tempo dialog (its writing into the song is tested on the engine) ---

class SpeedTestDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        // The dialog looks at the current work's loop state, so the test's own work is made
        // current before the dialog is built.
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, work);
        dialog = new ManualSpeedTestDialog(&parent);
        parent.show();
        dialog->show();
    }
    void TearDown() override {
        delete dialog.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The work center is a singleton that outlives each fixture, so the counter is static and
    // every test registers its work under a new id.
    static inline int next_work_id = 7100;
    QWidget parent;
    std::shared_ptr<Work> work;
    QPointer<ManualSpeedTestDialog> dialog;
};

TEST_F(SpeedTestDialogTest, ShowsTheReportedTempoAndOpensAFreshPad) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("手动测速"));
    EXPECT_EQ(dialog->size(), QSize(410, 220));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_FALSE(dialog->windowFlags() & Qt::FramelessWindowHint);
    auto* speed = Child<QLineEdit>(dialog, "speed_edit");
    EXPECT_EQ(speed->text(), QStringLiteral("60.0"));
    dialog->SpeedChanged(120.5f);
    EXPECT_EQ(speed->text(), QStringLiteral("120.5"));
    // A whole number set this way is shown without a decimal, unlike the "60.0" the field starts
    // with.
    dialog->SpeedChanged(60.0f);
    EXPECT_EQ(speed->text(), QStringLiteral("60"));
    auto* beats = Child<QLineEdit>(dialog, "tempo_edit");
    // Fills the field to 20 characters so that the next key must be refused; the size stays at 20
    // and not 21.
    beats->setText(QString(20, QLatin1Char('1')));
    beats->end(false);
    QTest::keyClick(beats, Qt::Key_2);
    EXPECT_EQ(beats->text().size(), 20);

    QTest::mouseClick(Child<QPushButton>(dialog, "speed_start_button"), Qt::LeftButton);
    ManualSpeedIngDialog* pad = dialog->speed_pad();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(test::LabelText(pad, "speed_text"), QStringLiteral("0.0"));
    qint64 now = 0;
    // The clock has to be replaced before the first tap, or real time would enter the average.
    // Taps at 0, 700 and 1400 give 85.7.
    pad->SetClock([&now] { return now; });
    pad->Tap();
    now = 700;
    pad->Tap();
    now = 1400;
    pad->Tap();
    QTest::mouseClick(Child<QPushButton>(pad, "post_bt"), Qt::LeftButton);
    // The pad's confirmed value goes straight into this dialog's field, with no further step by
    // the user.
    EXPECT_EQ(speed->text(), QStringLiteral("85.7"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The pad clears from speed_pad() once its deferred deletion has run, which is what lets a
    // later click open a new one.
    EXPECT_EQ(dialog->speed_pad(), nullptr);
}

// The window's transport keys are application-wide and the dialog is not
// modal: Space presses the focused button or choice of the dialog instead of
// starting playback behind it, and 0 does not start a recording.
TEST_F(SpeedTestDialogTest, TheDialogHoldsTheKeysTheWindowWouldTake) {
    // Attached to the parent window, these stand for its transport shortcuts and record each time
    // playback or recording would have started.
    test::WindowTransportKeys keys(&parent);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));

    auto* selected = Child<QRadioButton>(dialog, "select_start_pos");
    selected->setFocus();
    // The radio button has no use for 0, so this shows the key is held back even when the focused
    // control ignores it.
    QTest::keyClick(selected, Qt::Key_0);
    QTest::keyClick(selected, Qt::Key_Space);
    EXPECT_TRUE(selected->isChecked());
    auto* start = Child<QPushButton>(dialog, "speed_start_button");
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Space);
    EXPECT_NE(dialog->speed_pad(), nullptr);
    EXPECT_EQ(keys.played.count(), 0);
    EXPECT_EQ(keys.recorded.count(), 0);
    // The pad that Space opened was not confirmed or cancelled, so it is removed by hand.
    delete dialog->speed_pad();
}

TEST_F(SpeedTestDialogTest, SelectedAreaIsOfferedOnlyWhileTheWorkLoops) {
    auto* project = Child<QRadioButton>(dialog, "project_start_pos");
    auto* selected = Child<QRadioButton>(dialog, "select_start_pos");
    EXPECT_TRUE(project->isChecked());
    // Opened from the menu: offered whatever the loop.
    QTest::mouseClick(selected, Qt::LeftButton);
    EXPECT_TRUE(selected->isChecked());
    EXPECT_FALSE(project->isChecked());

    // Changes the work alone, so the test asks the dialog to look again. Withdrawing the option
    // must also move the choice back to the project's start, or an unavailable position would stay
    // selected.
    work->set_is_loop(false);
    dialog->UpdateSelectStartOption();
    EXPECT_FALSE(selected->isCheckable());
    EXPECT_TRUE(project->isChecked());
    // A click on the withdrawn option must change nothing.
    QTest::mouseClick(selected, Qt::LeftButton);
    EXPECT_FALSE(selected->isChecked());

    work->set_is_loop(true);
    dialog->UpdateSelectStartOption();
    EXPECT_TRUE(selected->isCheckable());
    // Offering the option again does not select it by itself; the user has to click.
    QTest::mouseClick(selected, Qt::LeftButton);
    EXPECT_TRUE(selected->isChecked());
}

// The dialog is modeless: a loop switched on or off behind it (the transport's
// loop button) offers or withdraws the selected area's start at once. Opened
// from the menu, without that check, the choice stays offered.
TEST_F(SpeedTestDialogTest, SelectedAreaFollowsTheLoopSwitchedWhileOpen) {
    auto* project = Child<QRadioButton>(dialog, "project_start_pos");
    auto* selected = Child<QRadioButton>(dialog, "select_start_pos");
    AudioControl* transport = Singleton<AudioControl>::Instance();
    transport->SetLoop(false);
    // The loop is off, but UpdateSelectStartOption() has not been called on this dialog, so the
    // option is still offered.
    EXPECT_TRUE(selected->isCheckable());

    // This one call withdraws the option and puts the dialog in the state where it follows the
    // transport: the loop changes below take effect without calling it again.
    dialog->UpdateSelectStartOption();
    ASSERT_FALSE(selected->isCheckable());
    transport->SetLoop(true);
    EXPECT_TRUE(selected->isCheckable());
    QTest::mouseClick(selected, Qt::LeftButton);
    EXPECT_TRUE(selected->isChecked());
    // The selected area is the current choice here, so switching the loop off has to withdraw it
    // and fall back to the project's start in the same step.
    transport->SetLoop(false);
    EXPECT_FALSE(selected->isCheckable());
    EXPECT_TRUE(project->isChecked());
}

}  // namespace
}  // namespace quorvel
