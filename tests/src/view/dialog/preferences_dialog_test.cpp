/*
 * Tests the preferences dialog through its widgets: what it shows from the stored settings, how it
 * mends typed values, and what apply and cancel hand on. Settings go through the ModelProvider
 * singleton, the audio format also through AppConfigCenter, and the devices through the
 * SoundDevices hooks, which FakeDevices fills with lists and records. SetUp makes a provider and a
 * current work before a dialog is opened; TearDown deletes the dialog before it releases the
 * provider. Values and device lists must be set before Open(), since the checks on the new dialog
 * follow straight after it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "../../core/support/check_box_look.h"
#include "dialog_test_support.h"
#include "models/export/app_config_center.h"
#include "models/provider/model_provider.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/common/menu_common.h"
#include "view/common/menu_set_audio_fmt.h"
#include "view/common/menu_set_beat.h"
#include "view/common/menu_set_tone.h"
#include "view/common/qv_toast.h"
#include "view/dialog/preferences_setting_dialog.h"
#include "view/dialog/sound_devices.h"
#include "view/edit/audio/audio_control.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// The engine's devices as the test says, with what the dialog asked of them.
struct FakeDevices {
    // The hooks hold `this` and read the members when called, so a test may change the lists after
    // construction. The destructor resets the hooks, as they would otherwise point into a
    // destroyed object.
    FakeDevices() {
        SoundDevices& devices = SoundDevices::Get();
        devices.output_names = [this] { return outputs; };
        devices.current_output = [this] { return open_output; };
        devices.switch_output = [this](const QString& name) { switched.append(name); };
        devices.midi_input_names = [this] { return midi_inputs; };
        devices.select_midi_input = [this](int index) { selected_midi.append(index); };
    }
    ~FakeDevices() { SoundDevices::Reset(); }

    QStringList outputs{QStringLiteral("Out A"), QStringLiteral("Out B")};
    // The second output on purpose: the normal mode shows the open device and device mode the
    // first listed one, and the two could not be told apart if they were the same.
    QString open_output = QStringLiteral("Out B");
    QStringList midi_inputs{QStringLiteral("A"), QStringLiteral("B")};
    // What the dialog asked for, in order, so a test sees both a wrong device and a repeated call.
    QStringList switched;
    QList<int> selected_midi;
};

class PreferencesDialogTest : public ::testing::Test {
protected:
    // The provider comes first, since the tests read and write settings through it. The preferred
    // format lives in a singleton that outlasts the test, so it is saved here and put back in
    // TearDown after being set to a known WAV.
    void SetUp() override {
        Singleton<ModelProvider>::Instance()->CreateLocalProvider();
        work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, work);
        format_before = Singleton<AppConfigCenter>::Instance()->preferred_audio_format();
        Singleton<AppConfigCenter>::Instance()->set_preferred_audio_format(QStringLiteral("WAV"));
    }
    // The dialog goes while the provider still exists; only then is the provider released and the
    // deferred deletions sent.
    void TearDown() override {
        delete dialog.data();
        Singleton<AppConfigCenter>::Instance()->set_preferred_audio_format(format_before);
        Singleton<ModelProvider>::Instance()->SlRelease();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Replaces an earlier dialog, so one test can open the form twice and see what the second one
    // loads. It waits for the window to be active because the focus and key checks depend on that;
    // EXPECT is used since ASSERT needs a void function.
    PreferencesSettingDialog* Open(bool device_mode = false) {
        delete dialog.data();
        dialog = new PreferencesSettingDialog(nullptr, device_mode);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        return dialog;
    }
    template <typename T = QWidget>
    T* Child(const char* name) const {
        // Reports an absent child by name and still returns null, so a test that can meet that
        // case must check the pointer itself.
        T* child = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(name); }
    QString Shown(const char* label) const { return test::LabelText(dialog, label); }
    static QVariant Stored(const char* key) {
        return Singleton<ModelProvider>::Instance()->GetStringSetting("preferences", key, QStringLiteral("<none>"));
    }
    static void Store(const char* key, const QVariant& value) {
        Singleton<ModelProvider>::Instance()->SetSetting("preferences", key, value);
    }
    // Presses a box and returns the menu it opened, null when none opened.
    template <typename Menu>
    Menu* OpenMenu(const char* box) const {
        // A menu that was opened earlier may still be a child of the dialog, so a new one is
        // recognised by the count going up, and the last in the list is taken as the new one. The
        // press alone is sent, without a release, because the menu opens on the press.
        const QList<Menu*> before = dialog->findChildren<Menu*>();
        QTest::mousePress(Child(box), Qt::LeftButton);
        const QList<Menu*> after = dialog->findChildren<Menu*>();
        return after.size() > before.size() ? after.last() : nullptr;
    }
    // A text that no action carries triggers nothing and the menu just closes, so the checks after
    // the call must show that the choice took effect.
    static void Pick(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
            }
        }
        menu->close();
    }
    // Goes the way of a person: 自定义 unlocks the field and gives it the focus, the digits fill two
    // places on either side of the slash, and Return ends the editing, which is when the value is
    // put in range. "0905" is therefore 09/05.
    void TypeBeat(const QString& digits) {
        Pick(OpenMenu<MenuSetBeat>("beat_layout"), QStringLiteral("自定义"));
        QLineEdit* edit = Edit("beat_line_edit");
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_TRUE(edit->hasFocus());
        // Typed at once, as a person does after choosing 自定义.
        QTest::keyClicks(edit, digits);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A real mouse click, so the button takes the focus first and a field still being edited is
    // left before the form is applied.
    void Apply() { QTest::mouseClick(Child<QPushButton>("post_bt"), Qt::LeftButton); }

    // Shared by the tests of the fixture and counted up in SetUp, so that each test's work gets a
    // number of its own.
    static inline int next_work_id = 7300;
    test::ScopedDataRoot root;
    test::ScriptedSeams seams;
    FakeDevices devices;
    std::shared_ptr<Work> work;
    QString format_before;
    // Turns null when the dialog deletes itself, so the deletes in Open() and TearDown() then do
    // nothing.
    QPointer<PreferencesSettingDialog> dialog;
};

TEST_F(PreferencesDialogTest, FormShowsTheStoredDefaultsOnTheModesTab) {
    // Nothing has been stored yet, so this first form shows the defaults and the fake devices.
    Open();
    EXPECT_EQ(dialog->size(), QSize(410, 380));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Child<QTabWidget>("tab_widget")->currentIndex(), 0);
    EXPECT_EQ(Edit("bpm_line_edit")->text(), QStringLiteral("120.0"));
    // The display text keeps the blanks of the two-place parts; 4/4 is shown with one before and
    // one after it.
    EXPECT_EQ(Edit("beat_line_edit")->displayText(), QStringLiteral(" 4/4 "));
    EXPECT_FALSE(Edit("beat_line_edit")->isEnabled());
    EXPECT_EQ(Shown("tone_text_label"), QStringLiteral("-"));
    EXPECT_EQ(Shown("audio_fmt_label"), QStringLiteral("WAV"));
    EXPECT_TRUE(Child<QCheckBox>("auto_breath_cb_")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("play_restore")->isChecked());
    EXPECT_EQ(Shown("out_dev_text_label"), QStringLiteral("Out B"));
    EXPECT_EQ(Shown("out_dev_text_label_2"), QStringLiteral("A"));

    // Values that differ from the defaults checked above, so each field of the second form shows
    // that it was read from the store.
    Store("preferences_bpm", 88);
    Store("preferences_beat_x", 12);
    Store("preferences_beat_y", 8);
    Store("preferences_tone", QStringLiteral("D大调"));
    Store("preferences_export_audio_fmt", QStringLiteral("OGG"));
    Store("preferences_auto_breath", false);
    Store("preferences_last_play", true);
    Open(true);
    EXPECT_EQ(Child<QTabWidget>("tab_widget")->currentIndex(), 1);
    EXPECT_EQ(Edit("bpm_line_edit")->text(), QStringLiteral("88.0"));
    EXPECT_EQ(Edit("beat_line_edit")->displayText(), QStringLiteral("12/8 "));
    EXPECT_EQ(Shown("tone_text_label"), QStringLiteral("D大调"));
    EXPECT_EQ(Shown("audio_fmt_label"), QStringLiteral("OGG"));
    EXPECT_FALSE(Child<QCheckBox>("auto_breath_cb_")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>("play_restore")->isChecked());
    EXPECT_EQ(Shown("out_dev_text_label"), QStringLiteral("Out A"));  // device mode: the first listed

    // The numerator is set to the right in two places and the denominator to the left: 3 and 16
    // give " 3/16", while 12 and 8 give "12/8 ".
    EXPECT_EQ(PreferencesSettingDialog::BeatText(4, 4), QStringLiteral(" 4/4 "));
    EXPECT_EQ(PreferencesSettingDialog::BeatText(12, 8), QStringLiteral("12/8 "));
    EXPECT_EQ(PreferencesSettingDialog::BeatText(3, 16), QStringLiteral(" 3/16"));
}

// The dialog is dark: a clear box left to the platform style would not show.
TEST_F(PreferencesDialogTest, ClearBoxesShowOnTheDarkBody) {
    Open();
    auto* tabs = Child<QTabWidget>("tab_widget");
    for (const char* name : {"auto_breath_cb_", "play_restore"}) {
        auto* box = Child<QCheckBox>(name);
        // The boxes need not sit on the same page, so the page that holds this one is looked up
        // and turned to the front before its look is taken.
        for (int page = 0; page < tabs->count(); ++page) {
            if (tabs->widget(page)->isAncestorOf(box)) {
                tabs->setCurrentIndex(page);
            }
        }
        box->setChecked(false);
        const test::CheckBoxLook look = test::LookOf(box);
        EXPECT_EQ(look.size, QSize(16, 16)) << name;
        // Lightness runs from 0 to 255; with a corner of 40, something in the box must be lighter
        // than 120 to count as visible.
        EXPECT_GT(look.lightest, look.corner.lightness() + 80) << name;
    }
}

TEST_F(PreferencesDialogTest, LeavingTheFieldsPutsTheirValuesInRange) {
    Open();
    // 9 is a valid numerator and stays, 5 is not among the allowed denominators and turns into 4,
    // with one toast. Leaving the field also locks it again.
    TypeBeat(QStringLiteral("0905"));
    EXPECT_EQ(Edit("beat_line_edit")->displayText(), QStringLiteral(" 9/4 "));
    EXPECT_FALSE(Edit("beat_line_edit")->isEnabled());
    ASSERT_EQ(seams.toasts.size(), 1);
    EXPECT_EQ(seams.toasts.first(), qMakePair(int(kToastError), QStringLiteral("只支持1、2、4、8、16哦~")));
    // 50 is over the highest numerator and becomes 32, while 16 is allowed. Cutting the numerator
    // says nothing, so the toast count stays at one.
    TypeBeat(QStringLiteral("5016"));
    EXPECT_EQ(Edit("beat_line_edit")->displayText(), QStringLiteral("32/16"));
    EXPECT_EQ(seams.toasts.size(), 1);
    // A preset from the menu goes through the same rule.
    Pick(OpenMenu<MenuSetBeat>("beat_layout"), QStringLiteral("6/8"));
    EXPECT_EQ(Edit("beat_line_edit")->displayText(), QStringLiteral(" 6/8 "));

    QLineEdit* bpm = Edit("bpm_line_edit");
    // The tempo is held between 30 and 400: 450 falls to 400.0, an empty field and 12 rise to
    // 30.0, and 96.5 is kept with its decimal.
    const struct {
        const char* typed;
        const char* shown;
    } tempos[] = {{"450", "400.0"}, {"", "30.0"}, {"12", "30.0"}, {"96.5", "96.5"}};
    for (const auto& c : tempos) {
        bpm->setFocus();
        bpm->selectAll();
        // The old text is removed by key before typing; for the empty case this alone makes the
        // edit that Return then finishes.
        QTest::keyClick(bpm, Qt::Key_Backspace);
        QTest::keyClicks(bpm, QString::fromLatin1(c.typed));
        QTest::keyClick(bpm, Qt::Key_Return);
        EXPECT_EQ(bpm->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(PreferencesDialogTest, ApplyStoresEverythingOnceAndHandsOnFormatAndDevices) {
    // Attached before the dialog opens, so the count of one covers opening as well as applying.
    QSignalSpy state(Singleton<AudioControl>::Instance(), &AudioControl::StateChanged);
    Open();
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    // Space flips both boxes away from their defaults: breath goes from on to off and the play
    // position from off to on.
    for (const char* box : {"auto_breath_cb_", "play_restore"}) {
        Child<QCheckBox>(box)->setFocus();
        QTest::keyClick(Child<QCheckBox>(box), Qt::Key_Space);
    }
    Edit("bpm_line_edit")->setText(QStringLiteral("96"));
    Pick(OpenMenu<MenuSetTone>("tone_layout"), QStringLiteral("D大调"));
    Pick(OpenMenu<MenuSetAudioFmt>("audio_fmt_layout"), QStringLiteral("MP3"));
    // Choosing in the menu changes the form only; the shared format must not move before the
    // apply.
    EXPECT_EQ(Singleton<AppConfigCenter>::Instance()->preferred_audio_format(), QStringLiteral("WAV"));
    // A bad denominator left in the field: the press on "应用" takes the focus
    // (one toast), the apply reads the mended text (no second one).
    Pick(OpenMenu<MenuSetBeat>("beat_layout"), QStringLiteral("自定义"));
    Edit("beat_line_edit")->setText(QStringLiteral("7/3"));
    Apply();

    EXPECT_EQ(Stored("preferences_auto_breath").toBool(), false);
    EXPECT_EQ(Stored("preferences_last_play").toBool(), true);
    // The play setting reaches the open work as well as the store, and the single StateChanged
    // shows that it is announced once.
    EXPECT_TRUE(work->is_last_play());
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(Stored("preferences_bpm").toDouble(), 96.0);
    // 7 is kept and the denominator 3 is mended to 4, so what is stored is 7/4 and not the text
    // left in the field.
    EXPECT_EQ(Stored("preferences_beat_x").toInt(), 7);
    EXPECT_EQ(Stored("preferences_beat_y").toInt(), 4);
    EXPECT_EQ(seams.toasts.size(), 1);
    EXPECT_EQ(Stored("preferences_tone").toString(), QStringLiteral("D大调"));
    EXPECT_EQ(Stored("preferences_export_audio_fmt").toString(), QStringLiteral("MP3"));
    EXPECT_EQ(Singleton<AppConfigCenter>::Instance()->preferred_audio_format(), QStringLiteral("MP3"));
    // The shown output is switched to even though it is the one already open.
    EXPECT_EQ(devices.switched, QStringList(QStringLiteral("Out B")));
    EXPECT_EQ(devices.selected_midi, QList<int>({0}));  // the menu was never opened
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), QDialog::Accepted);
}

TEST_F(PreferencesDialogTest, CancelStoresNothingAndSwitchesOnlyInDeviceMode) {
    Open();
    Pick(OpenMenu<MenuSetAudioFmt>("audio_fmt_layout"), QStringLiteral("MP3"));
    Edit("bpm_line_edit")->setText(QStringLiteral("96"));
    QTest::mouseClick(Child<QPushButton>("cancel_bt"), Qt::LeftButton);
    // Unset, rather than equal to the old value: the cancel must not write at all.
    EXPECT_EQ(Stored("preferences_export_audio_fmt").toString(), QStringLiteral("<none>"));
    EXPECT_EQ(Stored("preferences_bpm").toString(), QStringLiteral("<none>"));
    EXPECT_EQ(Singleton<AppConfigCenter>::Instance()->preferred_audio_format(), QStringLiteral("WAV"));
    // In the normal mode a cancel leaves the output alone; the second half below shows the other
    // case.
    EXPECT_TRUE(devices.switched.isEmpty());

    Open(true);
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    QTest::mouseClick(Child<QPushButton>("cancel_bt"), Qt::LeftButton);
    // Device mode shows the first listed device while "Out B" is open, and the cancel still
    // switches to the shown one. It makes no MIDI choice.
    EXPECT_EQ(devices.switched, QStringList(QStringLiteral("Out A")));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), QDialog::Rejected);
    EXPECT_TRUE(devices.selected_midi.isEmpty());
}

// Return on a focused button other than 应用 applies; Escape stores nothing.
TEST_F(PreferencesDialogTest, ReturnAppliesAndEscapeCancels) {
    Open();
    Edit("bpm_line_edit")->setText(QStringLiteral("96"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(Stored("preferences_bpm").toString(), QStringLiteral("<none>"));

    Open();
    // Not 96 again, so the value found in the store can only come from this second form.
    Edit("bpm_line_edit")->setText(QStringLiteral("97"));
    QPushButton* cancel = Child<QPushButton>("cancel_bt");
    // By Qt's own rule a focused auto-default button is pressed by Return, which here would
    // cancel. The stored 97 shows that the dialog applies instead.
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(Stored("preferences_bpm").toDouble(), 97.0);
}

TEST_F(PreferencesDialogTest, DeviceMenusChooseWhatApplySwitchesAndSelects) {
    Open(true);
    auto* outputs = OpenMenu<MenuCommon>("out_dev_layout");
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->minimumWidth(), 200);
    ASSERT_EQ(outputs->actions().size(), 2);
    EXPECT_TRUE(outputs->actions().at(0)->isChecked());  // the shown device
    Pick(outputs, QStringLiteral("Out B"));
    EXPECT_EQ(Shown("out_dev_text_label"), QStringLiteral("Out B"));
    auto* inputs = OpenMenu<MenuCommon>("out_dev_layout_2");
    ASSERT_NE(inputs, nullptr);
    // The box already shows "A", the first input, but the menu marks an entry only once it has
    // been chosen.
    for (QAction* action : inputs->actions()) {
        EXPECT_FALSE(action->isChecked()) << "nothing chosen yet";
    }
    Pick(inputs, QStringLiteral("B"));
    EXPECT_EQ(Shown("out_dev_text_label_2"), QStringLiteral("B"));
    Apply();
    EXPECT_EQ(devices.switched, QStringList(QStringLiteral("Out B")));
    // MIDI inputs are passed on by their place in the list, counted from 0, so "B" is 1; outputs
    // go by name.
    EXPECT_EQ(devices.selected_midi, QList<int>({1}));
}

TEST_F(PreferencesDialogTest, WithoutMidiInputsTheBoxSaysSoAndNothingIsSelected) {
    // Emptied before the dialog opens, so it is built with no device to show in either box.
    devices.midi_inputs.clear();
    devices.outputs.clear();
    devices.open_output.clear();
    Open(true);
    EXPECT_EQ(Shown("out_dev_text_label_2"), QStringLiteral("没有MIDI设备"));
    EXPECT_EQ(Shown("out_dev_text_label"), QStringLiteral("设备"));
    // The two boxes differ when empty: the MIDI box opens no menu, while the output box opens one
    // without entries.
    EXPECT_EQ(OpenMenu<MenuCommon>("out_dev_layout_2"), nullptr);
    auto* outputs = OpenMenu<MenuCommon>("out_dev_layout");
    ASSERT_NE(outputs, nullptr);
    EXPECT_TRUE(outputs->actions().isEmpty());
    outputs->close();
    Apply();
    // The placeholder texts in the boxes are not taken for devices: no MIDI index is passed on,
    // and the output name is empty rather than "设备".
    EXPECT_TRUE(devices.selected_midi.isEmpty());
    EXPECT_EQ(devices.switched, QStringList(QString()));  // the facade ignores an empty name
}


// A long device name is shortened to its box with an ellipsis instead of being
// cut off at the edge; the whole name is the box's tool tip and what is applied.
TEST_F(PreferencesDialogTest, LongDeviceNamesFitTheirBoxes) {
    const QString output = QStringLiteral("HDA Intel PCH, ALC257 Analog; Front output / input (hw:0,0)");
    const QString midi = QStringLiteral("USB MIDI Keyboard Controller 61 Keys MIDI 1 (hw:2,0,0)");
    devices.outputs = {QStringLiteral("Out A"), output};
    devices.midi_inputs = {midi};
    Open(true);
    Pick(OpenMenu<MenuCommon>("out_dev_layout"), output);
    for (const auto& [name, full] : {std::pair{"out_dev_text_label", output}, std::pair{"out_dev_text_label_2", midi}}) {
        auto* label = Child<QLabel>(name);
        QWidget* box = label->parentWidget();
        // The box's right edge, taken into the dialog's coordinates, must lie inside the dialog; a
        // wide label could otherwise push it out.
        EXPECT_LE(box->mapTo(dialog, QPoint(box->width(), 0)).x(), dialog->width()) << name;
        // Measured in the label's own font against the room inside its margins, so the ellipsis
        // itself is known to fit.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << name;
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << name;
        EXPECT_EQ(label->toolTip(), full) << name;
    }
    Apply();
    // The full name goes to the switch; the shortened text would match no device.
    EXPECT_EQ(devices.switched, QStringList(output));
    EXPECT_EQ(devices.selected_midi, QList<int>({0}));

    // Opened on 通用, the devices page is fitted when the person turns to it.
    devices.open_output = output;
    Open();
    // Clicks the second tab itself, as the label can only be fitted to its real width once its
    // page is laid out.
    QTest::mouseClick(Child<QTabWidget>("tab_widget")->tabBar(), Qt::LeftButton, {},
                      Child<QTabWidget>("tab_widget")->tabBar()->tabRect(1).center());
    auto* label = Child<QLabel>("out_dev_text_label");
    // Visible only when its page is in front, so this also proves that the click turned the tab.
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(label->toolTip(), output);
}

}  // namespace
}  // namespace quorvel
