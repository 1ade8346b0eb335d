/*
 * Drives the piano roll's tool bar through key presses, mouse clicks and signals of the shared
 * services, then reads the result back from the work, the shown pattern, the undo stack and the
 * bar's own widgets. The fixture builds on PianoRollTest and adds the bar and its form; a fake
 * dialog, installed through DialogSeams, answers the singing-method question without a user. The
 * services behind Singleton are shared between tests, so a test that changes one has to put it
 * back. Order matters in many tests: a singer or rap flag is set before the pattern is shown,
 * because the bar picks them up on the switch. The icon and loading ring tests do without the
 * fixture.
 */
#include <QAbstractButton>
#include <QAction>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <functional>
#include <utility>
#include <QCheckBox>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalSpy>

#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/service/create_module_service.h"
#include "models/service/track_module_service.h"
#include "models/singer/singer_handle.h"
#include "../../core/support/core_test_support.h"
#include "piano_roll_fixture.h"
#include "view/common/menu_set_adsorb.h"
#include "view/common/qv_tool_tiper.h"
#include "view/common/dialog_seams.h"
#include "view/piano/loading_widget.h"
#include "view/piano/piano_left_widget.h"
#include "view/undo/command/note/note_changed_cmd.h"
#include "ui_piano_tool_bar.h"
#include "util/style_constants.h"
#include "works/bean/model_clone.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_registry.h"
#include "works/singer/singing_method.h"

namespace quorvel::test {

// Stands in for the singing-method dialog: answers at once, the way its buttons
// and the Esc key would.
class FakeSingMethodDialog : public QDialog {
    Q_OBJECT
public:
    // kCancel and kEscape both end in Rejected. They differ in the signal: a cancel still emits
    // SaveInfo(false), an escape emits no SaveInfo.
    enum Answer { kConfirm, kCancel, kEscape };
    FakeSingMethodDialog(Answer answer, bool keep_copy) : answer_(answer), keep_copy_(keep_copy) {
        setAttribute(Qt::WA_DeleteOnClose);
    }
    // Opens no window and starts no event loop. The order is the during hook, the copy option, the
    // answer and then the result code, so the caller must have connected its slots before it calls
    // exec.
    int exec() override {
        ++runs;
        // Runs before any signal goes out, so whatever the hook changes is already in place when
        // the answer arrives.
        if (during) {
            during();
        }
        // Sent whatever the answer is, so a test can tick the copy option and then cancel.
        if (keep_copy_) {
            emit CreatePatternToSaveInfo(true);
        }
        const int result = answer_ == kConfirm ? Accepted : Rejected;
        if (answer_ != kEscape) {
            emit SaveInfo(answer_ == kConfirm);
        }
        // Posts the deletion instead of deleting here, so the object is still valid while exec
        // returns to its caller.
        deleteLater();
        return result;
    }
    // Static because the dialog is created inside the code under test and the tests hold no
    // pointer to it. SetUp resets both static members, so a count or hook does not carry over into
    // the next test.
    static inline int runs = 0;
    // What happens elsewhere while the dialog is open.
    static inline std::function<void()> during;

signals:
    void SaveInfo(bool save);
    void CreatePatternToSaveInfo(bool toggle);

private:
    Answer answer_;
    bool keep_copy_;
};

// Adds to the roll fixture the bar, its form and helpers for singers, rap patterns, pitch curves
// and scripted dialog answers. Most of the tests read widgets straight from the form rather than
// through the bar.
class PianoToolBarTest : public PianoRollTest {
protected:
    void SetUp() override {
        PianoRollTest::SetUp();
        // An ASSERT that fails in the base SetUp leaves that function alone. Without this check
        // the code below would go on and use an area that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        FakeSingMethodDialog::runs = 0;
        FakeSingMethodDialog::during = nullptr;
        bar = area->tool_bar();
        ui = bar->form();
        bar->show();
    }
    // Clears the dialog factory and the keyboard flag before the base fixture goes down. A flag
    // left on would turn off the letter keys in the tests that follow.
    void TearDown() override {
        DialogSeams::Get().sing_method_dialog = nullptr;
        Singleton<AudioControl>::Instance()->SetKeyboardPianoShown(false);
        PianoRollTest::TearDown();
    }

    // Sends the key to the top window and not to a widget of the bar, so a test sees what the key
    // does without giving the bar the focus.
    void Press(int key) { QTest::keyClick(window.get(), static_cast<Qt::Key>(key)); }
    // Installs a factory that makes a fresh dialog on each call. The arguments are captured by
    // value because the factory runs after this method has returned; it stays installed until
    // another call replaces it or TearDown clears it.
    void Answer(FakeSingMethodDialog::Answer answer, bool keep_copy) {
        DialogSeams::Get().sing_method_dialog = [answer, keep_copy] {
            return new FakeSingMethodDialog(answer, keep_copy);
        };
    }

    // A singer with the methods "m1" 默认, "m2" 气声, "m3" 戏腔 on the shown track.
    void GiveTrackSinger(const QString& id = QStringLiteral("bar_singer")) {
        auto singer = std::make_shared<AISinger>();
        singer->set_id(id);
        // The order decides the menu index the tests use: MethodEntry(0) is "m1", MethodEntry(1)
        // is "m2" and MethodEntry(2) is "m3". The first element names the pair type and the other
        // two take it over.
        for (const auto& [method_id, name] : {std::pair{"m1", "默认"}, {"m2", "气声"}, {"m3", "戏腔"}}) {
            auto method = std::make_shared<SingingMethod>();
            method->set_id(QString::fromUtf8(method_id));
            method->set_name(QString::fromUtf8(name));
            singer->AddSingingMethod(method);
        }
        Singleton<SingerRegistry>::Instance()->AppendSingerIfNew(singer);
        // The tests show a pattern or emit TrackSingerChanged after this, and that is when they
        // expect the bar to list the methods.
        track->set_ai_singer_id(id);
    }
    // Looks the action up in the menu on each call instead of keeping a pointer, so a refilled
    // menu does no harm. A singer must have been given and a pattern shown first, or there is no
    // entry to return.
    QAction* MethodEntry(int index) const { return ui->sing_method->menu()->actions().at(index); }
    // A rap track of the work holding one rhythm pattern, not shown.
    std::pair<std::shared_ptr<SingTrack>, std::shared_ptr<SingPattern>> AddRapPattern() {
        // Both objects are returned because SwitchPattern takes the track together with the
        // pattern.
        auto rap_track = std::make_shared<SingTrack>();
        rap_track->set_is_rap_track(true);
        work->AddTrack(rap_track);
        auto rap = std::make_shared<SingPattern>(0, 1920);
        rap->set_rap_type(SingPattern::kRapRhythm);
        rap_track->AddPattern(rap);
        return {rap_track, rap};
    }
    // Takes a snapshot of the seven tool buttons in a fixed order. Comparing two snapshots shows
    // that a key changed no tool at all, which checking one button would not.
    QList<bool> ToolChecks() const {
        QList<bool> checks;
        for (QPushButton* tool : {ui->tool_mouse, ui->tool_pen, ui->tool_eraser, ui->tool_anchor, ui->tool_vibrato,
                                  ui->tool_cut, ui->tool_brush}) {
            checks.append(tool->isChecked());
        }
        return checks;
    }
    // Overwrites the points the curve already has and adds none. A recognisable value such as 61
    // lets a test tell a kept curve from a reset one, which reads -1.
    static void SetPitchCurve(const std::shared_ptr<SingPattern>& shown, float value) {
        QList<float>* curve = shown->GetCurve(0);
        for (float& point : *curve) {
            point = value;
        }
    }

    // Neither pointer is owned here: the bar comes from the area and the form from the bar, so
    // both are usable from SetUp until the base TearDown.
    PianoToolBar* bar = nullptr;
    Ui_PianoToolBar* ui = nullptr;
};

TEST_F(PianoToolBarTest, DigitKeysChangeTheGridThroughOneUndoableCommand) {
    // With 16 already set, key 3 asks for the value in use and pushes no command. The keys double
    // the grid from 4: key 1 gives 4, key 3 gives 16 and key 5 gives 64.
    work->set_piano_cells(16);
    Press(Qt::Key_3);
    EXPECT_EQ(stack.count(), 0);
    work->set_piano_cells(8);
    // The grid was written straight into the work, so this signal is what makes the bar read it
    // again and show 1/8.
    emit Singleton<AudioControl>::Instance()->StateChanged();
    EXPECT_EQ(ui->adsorb_label->text(), QStringLiteral("1/8"));
    Press(Qt::Key_5);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("编辑分割"));
    EXPECT_EQ(work->piano_cells(), 64);
    EXPECT_EQ(ui->adsorb_label->text(), QStringLiteral("1/64"));
    // The undo needs no StateChanged from the test: both the work and the label go back to 8.
    stack.undo();
    EXPECT_EQ(work->piano_cells(), 8);
    EXPECT_EQ(ui->adsorb_label->text(), QStringLiteral("1/8"));
}

TEST_F(PianoToolBarTest, GridMenuShowsItsChoiceBeforeTheCommandRuns) {
    // Qt calls slots in the order they were connected. The fixture's connection is dropped and
    // made again after the recorder, so the label is read before the stack receives the command
    // and runs it.
    QObject::disconnect(connection);
    QString label_at_push;
    QObject::connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::PushCommand, bar,
                     [&](QUndoCommand*) { label_at_push = ui->adsorb_label->text(); });
    connection = QObject::connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::PushCommand, &stack,
                                  &QUndoStack::push);
    QTest::mouseClick(ui->adsorb_label, Qt::LeftButton);
    auto* menu = bar->findChild<MenuSetAdsorb*>();
    ASSERT_NE(menu, nullptr);
    // Emits the menu's signal directly instead of clicking an entry. The recorder must already see
    // 1/32, which shows that the label did not wait for the command.
    emit menu->SelectAdsorb(QStringLiteral("1/32"));
    EXPECT_EQ(label_at_push, QStringLiteral("1/32"));
    EXPECT_EQ(work->piano_cells(), 32);
    EXPECT_EQ(stack.count(), 1);
    // An open pop-up would take the mouse clicks that come after it.
    menu->close();
}

TEST_F(PianoToolBarTest, ClickedBarButtonsLeaveTheKeysWithTheRoll) {
    ShowPattern(2);
    QList<QAbstractButton*> buttons = bar->findChildren<QAbstractButton*>();
    // The quantize button sits in the roll's left widget and not in the bar, so the search above
    // does not find it.
    buttons.append(view()->left_widget()->quantize_btn());
    for (QAbstractButton* button : std::as_const(buttons)) {
        // Which buttons are on view depends on the mode and the pattern; a hidden or disabled one
        // cannot be clicked by a user and is passed over.
        if (!button->isVisibleTo(window.get()) || !button->isEnabled()) {
            continue;
        }
        // Focus goes back to the roll before each click, so a failure points at the one button
        // named in the message and not at an earlier one.
        view()->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        // A click may open a menu, and that may have opened another. Each is closed in turn until
        // none is left, since a pop-up would hold the keys and catch the next click.
        for (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr;
             popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        EXPECT_EQ(QApplication::focusWidget(), view()) << button->objectName().toStdString();
    }
    // A semitone step right after a click on the bar reaches the notes.
    ItemAt(0)->setSelected(true);
    QTest::mouseClick(ui->adsorb_btn, Qt::LeftButton);
    // The key goes to whichever widget has the focus, so the note moves from 60 to 61 only if the
    // click before left the focus on the roll.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(pattern->notes().first()->key_index(), 61);
}

TEST_F(PianoToolBarTest, SnapAndTripletsChangeTheWorkWithoutUndo) {
    ASSERT_TRUE(work->is_open_adsorb());
    EXPECT_EQ(ui->adsorb_label->styleSheet(), QStringLiteral("color:#ffffff;font-size:13px;border:none;"));
    Press(Qt::Key_QuoteLeft);
    EXPECT_FALSE(work->is_open_adsorb());
    EXPECT_FALSE(ui->adsorb_btn->isChecked());
    // Qt reads eight hex digits as alpha first, so #40ffffff is white at 0x40 = 64 of 255, about a
    // quarter opaque, against the full white of the switched-on state.
    EXPECT_EQ(ui->adsorb_label->styleSheet(), QStringLiteral("color:#40ffffff;font-size:13px;border:none;"));
    // Created after the snap key was pressed, so the single signal counted below belongs to the
    // triplet key.
    QSignalSpy state(Singleton<AudioControl>::Instance(), &AudioControl::StateChanged);
    Press(Qt::Key_T);
    EXPECT_TRUE(work->is_triplets());
    EXPECT_EQ(state.count(), 1);
    EXPECT_TRUE(ui->triplets_btn->font().bold());
    EXPECT_EQ(ui->triplets_btn->styleSheet(), QStringLiteral("color:#ffffff;font-size:11px;border:none;"));
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(PianoToolBarTest, TripletButtonFollowsTheWorkThatBecomesCurrent) {
    Press(Qt::Key_T);
    ASSERT_TRUE(ui->triplets_btn->isChecked());
    auto other = std::make_shared<Work>();
    // Makes another work current. The button must drop its check for the new work, and its next
    // click must write to that work and not to the one the bar started with.
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(9700, other);
    emit Singleton<AudioControl>::Instance()->StateChanged();
    EXPECT_FALSE(ui->triplets_btn->isChecked());
    ui->triplets_btn->click();
    EXPECT_TRUE(other->is_triplets());
    // Puts the fixture's work back as the current one. The checks since the swap are EXPECTs,
    // which do not leave the test early, so this line is reached even when one of them fails.
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(9701, work);
}

TEST_F(PianoToolBarTest, ToolKeysFollowTheModeAndEachObjectKeepsItsTool) {
    // Note mode goes from pen to cut with F4 and ignores F5. Pitch mode takes vibrato with F6,
    // ignores F1 and takes the pen with F2. Back in note mode the cut tool must be checked again,
    // although the pen was the last tool chosen.
    MenuEditObj* menu = Singleton<MenuEditObj>::Instance();
    EXPECT_TRUE(ui->tool_pen->isChecked());
    EXPECT_EQ(menu->LastTool(kNoteObject), kPenTool);
    Press(Qt::Key_F4);
    EXPECT_EQ(menu->LastTool(kNoteObject), kCutTool);
    const QList<bool> note_checks = ToolChecks();
    Press(Qt::Key_F5);  // anchor: pitch only
    EXPECT_EQ(menu->LastTool(kNoteObject), kCutTool);
    EXPECT_EQ(ToolChecks(), note_checks);

    Press(Qt::Key_Q);
    ASSERT_TRUE(controller()->is_pitch_mode());
    EXPECT_TRUE(ui->tool_mouse->isHidden());
    EXPECT_FALSE(ui->tool_anchor->isHidden());
    Press(Qt::Key_F6);
    EXPECT_EQ(menu->LastTool(kPitchObject), kVibratoTool);
    EXPECT_TRUE(ui->tool_vibrato->isChecked());
    // The vibrato-follow option is on view while the vibrato tool is chosen and goes away again
    // with the pen below.
    EXPECT_FALSE(ui->sine_wave_check->isHidden());
    EXPECT_EQ(ui->sine_wave_check->text(), QStringLiteral("颤音跟随"));
    const QList<bool> pitch_checks = ToolChecks();
    Press(Qt::Key_F1);  // select: note only
    EXPECT_EQ(ToolChecks(), pitch_checks);
    Press(Qt::Key_F2);
    EXPECT_EQ(menu->LastTool(kPitchObject), kPenTool);
    EXPECT_TRUE(ui->sine_wave_check->isHidden());

    Press(Qt::Key_Q);
    EXPECT_FALSE(controller()->is_pitch_mode());
    EXPECT_TRUE(ui->tool_cut->isChecked());
    EXPECT_EQ(ToolChecks(), note_checks);
}

TEST_F(PianoToolBarTest, VibratoFollowIsStoredAtOnce) {
    ScopedDataRoot root;
    ModelProvider* settings = Singleton<ModelProvider>::Instance();
    settings->CreateLocalProvider();
    EXPECT_TRUE(ui->sine_wave_check->isChecked());
    EXPECT_TRUE(controller()->is_vibrato_overlay());
    ui->sine_wave_check->toggle();
    EXPECT_FALSE(controller()->is_vibrato_overlay());
    EXPECT_FALSE(settings->GetBoolSetting("preferences", "preferences_overly_vibrato", true));
    {
        // A second bar with its own state, built after the toggle, starts unchecked. The choice
        // therefore came from the settings and not from the first bar's memory. The state is
        // declared before the bar because the bar is given a pointer to it and has to be destroyed
        // first.
        PianoState other_state;
        PianoToolBar later(&other_state);
        EXPECT_FALSE(later.form()->sine_wave_check->isChecked());
        EXPECT_FALSE(other_state.is_vibrato_overlay());
    }
    // The settings are released, and the deletions still pending are carried out, while root is
    // still in scope.
    settings->SlRelease();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PianoToolBarTest, OnScreenKeyboardTurnsOffOnlyTheLetterKeys) {
    Singleton<AudioControl>::Instance()->SetKeyboardPianoShown(true);
    // Each of these keys would flip a flag checked below. The snap key counts among them, while
    // the function and digit keys go on working: F3 picks the eraser and 1 sets the grid to 4.
    for (int key : {Qt::Key_Q, Qt::Key_W, Qt::Key_E, Qt::Key_T, Qt::Key_QuoteLeft}) {
        Press(key);
    }
    EXPECT_FALSE(controller()->is_pitch_mode());
    EXPECT_FALSE(controller()->is_phoneme_mode());
    EXPECT_FALSE(controller()->is_params_area_open());
    EXPECT_FALSE(work->is_triplets());
    EXPECT_TRUE(work->is_open_adsorb());
    Press(Qt::Key_F3);
    EXPECT_TRUE(ui->tool_eraser->isChecked());
    Press(Qt::Key_1);
    EXPECT_EQ(work->piano_cells(), 4);

    Singleton<AudioControl>::Instance()->SetKeyboardPianoShown(false);
    Press(Qt::Key_W);
    EXPECT_TRUE(controller()->is_phoneme_mode());
}

TEST_F(PianoToolBarTest, CountInAndRecordingCloseTheOpenPanels) {
    for (AudioControl::MidiRecordType type : {AudioControl::kCountInStarted, AudioControl::kRecordingStarted}) {
        // The keys toggle, so in the second round they open the panels only if the first round's
        // signal really closed them.
        Press(Qt::Key_Q);
        Press(Qt::Key_W);
        Press(Qt::Key_E);
        ASSERT_TRUE(controller()->is_pitch_mode() && controller()->is_phoneme_mode());
        emit Singleton<AudioControl>::Instance()->MidiRecordStatus(type);
        EXPECT_FALSE(controller()->is_pitch_mode()) << type;
        EXPECT_FALSE(controller()->is_phoneme_mode()) << type;
        EXPECT_FALSE(controller()->is_params_area_open()) << type;
        EXPECT_FALSE(ui->params_btn_->isChecked()) << type;
    }
}

TEST_F(PianoToolBarTest, ParameterKeyOpensTheFirstPanelAndRequestsParameters) {
    // Singers known: a request for an unknown one would wait for the singer list.
    Singleton<SingerHandle>::Instance()->LoadSingerByUserJsonData(QJsonArray());
    QList<int> requests;
    QObject::connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering, bar,
                     [&](const WorkRenderingRequestEvent& event) { requests.append(event.type); });
    // Records the signals in the order they arrive. The expected list has "changed" twice: once
    // after the panel is added and once after the area has opened.
    QStringList order;
    QObject::connect(controller(), &PianoState::SnAddNewParamsWidget, bar, [&] { order << "add"; });
    QObject::connect(controller(), &PianoState::SnParamsWidgetChanged, bar, [&] { order << "changed"; });
    QObject::connect(controller(), &PianoState::SnOpenParamsArea, bar,
                     [&](bool open) { order << (open ? "open" : "close"); });
    Press(Qt::Key_E);
    EXPECT_EQ(requests, QList<int>{1});
    EXPECT_EQ(controller()->panel_count(), 1);
    EXPECT_EQ(order, (QStringList{"add", "changed", "open", "changed"}));
    EXPECT_TRUE(ui->params_btn_->isChecked());

    emit Singleton<PianoModuleService>::Instance()->SnMaterialGuideOp(false);
    EXPECT_FALSE(controller()->is_params_area_open());
    EXPECT_FALSE(ui->params_btn_->isChecked());
    emit Singleton<PianoModuleService>::Instance()->SnMaterialGuideOp(true);
    EXPECT_TRUE(controller()->is_params_area_open());
    // The same value sent twice must leave the area open and the button checked, so the signal
    // sets the state and does not toggle it.
    emit Singleton<PianoModuleService>::Instance()->SnMaterialGuideOp(true);
    EXPECT_TRUE(ui->params_btn_->isChecked());
}

TEST_F(PianoToolBarTest, SoloAndMaximiseGoToTheirHubs) {
    ShowPattern(1);
    QSignalSpy solo(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnPianoSoloChanged);
    QSignalSpy maximise(Singleton<CreateModuleService>::Instance(), &CreateModuleService::SnMaxPianoArea);
    QTest::mouseClick(ui->solo_btn_, Qt::LeftButton);
    ASSERT_EQ(solo.count(), 1);
    // The click passes on the shown track. The button's check is tested separately, by setting
    // solo on the track and announcing it through TrackSoloChanged.
    EXPECT_EQ(solo.at(0).at(0).value<std::shared_ptr<Track>>(), track);
    QTest::mouseClick(ui->expend_btn_, Qt::LeftButton);
    EXPECT_EQ(maximise.count(), 1);
    track->set_solo(true);
    emit controller()->TrackSoloChanged(track);
    EXPECT_TRUE(ui->solo_btn_->isChecked());
}

// The solo switch at the bar's left end is a framed "S", like the track heads'
// solo switch: a bare letter there reads as a stray glyph.
TEST(PianoToolBarImagesTest, SoloImagesFrameTheirLetter) {
    for (const char* state : {"solo_default", "solo_hover", "solo_press"}) {
        QImage image(20, 20, QImage::Format_ARGB32);
        // Starts from full transparency, so any alpha found later was painted by the icon. An
        // image that failed to load paints nothing and fails the checks too.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QIcon(QStringLiteral(":/img/piano/") + QLatin1String(state)).paint(&painter, image.rect());
        painter.end();
        // One point near the middle of each side of the 20 by 20 image: left, right, top and
        // bottom. A letter standing alone in the centre would leave them transparent.
        for (const QPoint edge : {QPoint(2, 10), QPoint(17, 10), QPoint(10, 3), QPoint(10, 16)}) {
            EXPECT_GT(qAlpha(image.pixel(edge)), 0) << state << " at " << edge.x() << "," << edge.y();
        }
    }
}

TEST_F(PianoToolBarTest, FreeRapModeIsStoredWithoutUndo) {
    // The track becomes a rap track before the pattern is shown, so the bar already meets a rap
    // track when it follows the switch.
    track->set_is_rap_track(true);
    ShowPattern(1, 480, 0, SingPattern::kRapRhythm);
    // Cleared after the pattern is shown, so that the flag checked below can come only from the
    // click.
    pattern->is_dirty = false;
    QSignalSpy state(Singleton<AudioControl>::Instance(), &AudioControl::StateChanged);
    QTest::mouseClick(ui->tool_rap_freedom, Qt::LeftButton);
    EXPECT_EQ(pattern->rap_type(), SingPattern::kRapFree);
    EXPECT_TRUE(pattern->is_dirty);
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(PianoToolBarTest, UnknownOrEmptyMethodBecomesTheSingersFirst) {
    GiveTrackSinger();
    for (const QString& id : {QString(), QStringLiteral("gone")}) {
        // Each round uses a new pattern. In the second round the label already reads 默认 from the
        // first, so the id on the pattern is the check that carries the proof.
        auto shown = std::make_shared<SingPattern>(0, 1920);
        shown->set_sing_method_id(id);
        track->AddPattern(shown);
        emit Singleton<PianoModuleService>::Instance()->SwitchPattern(track, shown);
        EXPECT_EQ(shown->sing_method_id(), QStringLiteral("m1")) << id.toStdString();
        EXPECT_EQ(ui->sing_method->text(), QStringLiteral("默认"));
        EXPECT_TRUE(MethodEntry(0)->isChecked());
        EXPECT_EQ(ui->sing_method->menu()->styleSheet(), check_menu_style);
        EXPECT_FALSE(ui->sing_method_container->isHidden());
    }
}

TEST_F(PianoToolBarTest, UnansweredOrCancelledSwitchChangesNothing) {
    GiveTrackSinger();
    ShowPattern(2);
    SetPitchCurve(pattern, 61.0f);
    const int tracks = work->track_count();
    MethodEntry(0)->trigger();  // the checked one
    EXPECT_EQ(FakeSingMethodDialog::runs, 0);

    struct Case {
        const char* name;
        bool with_seam;
        FakeSingMethodDialog::Answer answer;
    };
    // The row without a dialog has to come first: once Answer has installed a factory, it stays
    // for the rows after it.
    for (const Case& c : {Case{"no dialog", false, FakeSingMethodDialog::kCancel},
                          Case{"cancel", true, FakeSingMethodDialog::kCancel},
                          Case{"escape", true, FakeSingMethodDialog::kEscape}}) {
        if (c.with_seam) {
            // The copy option is on for both answers, so a refused switch must also refuse the
            // copy; the unchanged track count shows that it does.
            Answer(c.answer, true);
        }
        // Triggering a checkable action checks it by itself. A refused switch must therefore move
        // the check back to the first entry, besides leaving the pattern alone.
        MethodEntry(1)->trigger();
        EXPECT_EQ(pattern->sing_method_id(), QStringLiteral("m1")) << c.name;
        EXPECT_TRUE(MethodEntry(0)->isChecked()) << c.name;
        EXPECT_EQ(bar->current_method_action(), MethodEntry(0)) << c.name;
        EXPECT_EQ(ui->sing_method->text(), QStringLiteral("默认")) << c.name;
        EXPECT_EQ(pattern->GetCurve(0)->first(), 61.0f) << c.name;
        EXPECT_EQ(work->track_count(), tracks) << c.name;
    }
}

TEST_F(PianoToolBarTest, ConfirmedSwitchResetsThePitchCurve) {
    GiveTrackSinger();
    ShowPattern(2);
    SetPitchCurve(pattern, 61.0f);
    pattern->is_dirty = false;
    Answer(FakeSingMethodDialog::kConfirm, false);
    QSignalSpy synced(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnSyncTrack);
    MethodEntry(2)->trigger();
    EXPECT_EQ(FakeSingMethodDialog::runs, 1);
    EXPECT_EQ(pattern->sing_method_id(), QStringLiteral("m3"));
    EXPECT_EQ(ui->sing_method->text(), QStringLiteral("戏腔"));
    // The curve was filled with 61, so -1 shows that the switch has reset it. No track is
    // announced because the copy option was off, and the undo stack stays empty.
    EXPECT_EQ(pattern->GetCurve(0)->first(), -1.0f);
    EXPECT_TRUE(pattern->is_dirty);
    EXPECT_EQ(synced.count(), 0);
    EXPECT_EQ(stack.count(), 0);
}

// The real confirmation, answered with the mouse: the option ticked and "确认".
TEST_F(PianoToolBarTest, TheRealConfirmationSwitchesAndKeepsTheOldMethodOnANewTrack) {
    GiveTrackSinger();
    ShowPattern(2);
    // With no factory installed a switch asks nothing and changes nothing, as the cancel test
    // shows. The reset makes the real dialog available here.
    DialogSeams::Reset();
    QSignalSpy synced(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnSyncTrack);
    QString asked;
    // The real dialog blocks inside trigger, so its clicks are queued beforehand and run in the
    // dialog's own event loop. The ASSERT leaves only this lambda.
    QTimer::singleShot(0, [&asked] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        asked = dialog->objectName();
        QTest::mouseClick(dialog->findChild<QRadioButton*>(QStringLiteral("radioButton")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("post_bt")), Qt::LeftButton);
    });
    MethodEntry(1)->trigger();
    EXPECT_EQ(asked, QStringLiteral("quorvel__SingMethodDialog"));
    EXPECT_EQ(pattern->sing_method_id(), QStringLiteral("m2"));
    ASSERT_EQ(synced.count(), 1);
    const auto copy = std::dynamic_pointer_cast<SingTrack>(synced.at(0).at(0).value<std::shared_ptr<Track>>());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->pattern_count(), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<SingPattern>(copy->GetPattern(0))->sing_method_id(), QStringLiteral("m1"));
}

TEST_F(PianoToolBarTest, KeptCopyHoldsOnlyTheSwitchedPatternAsItWas) {
    GiveTrackSinger();
    ShowPattern(1);
    // The pattern member moves on with each ShowPattern, so the first two patterns are kept under
    // names of their own.
    const std::shared_ptr<SingPattern> first = pattern;
    ShowPattern(2, 480, 1920);
    const std::shared_ptr<SingPattern> middle = pattern;
    ShowPattern(1, 480, 3840);
    // ShowPattern left the third pattern in the roll. The middle one has to be shown again,
    // because the switch acts on the pattern on view.
    emit Singleton<PianoModuleService>::Instance()->SwitchPattern(track, middle);
    SetPitchCurve(middle, 62.0f);
    Answer(FakeSingMethodDialog::kConfirm, true);
    QSignalSpy synced(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnSyncTrack);
    MethodEntry(1)->trigger();
    ASSERT_EQ(synced.count(), 1);
    const auto copy = std::dynamic_pointer_cast<SingTrack>(synced.at(0).at(0).value<std::shared_ptr<Track>>());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, track);
    ASSERT_EQ(copy->pattern_count(), 1);
    const auto kept = std::dynamic_pointer_cast<SingPattern>(copy->GetPattern(0));
    // Position 1920 and two notes identify the middle pattern, as its neighbours have one note
    // each. The value 62 and "m1" show that the copy was taken before the curve was reset and the
    // method changed.
    EXPECT_EQ(kept->real_pos(), 1920);
    EXPECT_EQ(kept->note_count(), 2);
    EXPECT_EQ(kept->GetCurve(0)->first(), 62.0f);
    EXPECT_EQ(kept->sing_method_id(), QStringLiteral("m1"));
    EXPECT_EQ(middle->sing_method_id(), QStringLiteral("m2"));
    EXPECT_EQ(middle->GetCurve(0)->first(), -1.0f);
    EXPECT_EQ(track->pattern_count(), 3);
    EXPECT_EQ(first->sing_method_id(), QStringLiteral("m1"));
}

TEST_F(PianoToolBarTest, SwitchLeavesAPatternThatLeftTheRollWhileAsked) {
    GiveTrackSinger();
    const std::shared_ptr<SingPattern> asked = ShowPattern(1);
    SetPitchCurve(asked, 65.0f);
    // Another pattern enters the roll while the question is open. The answer is a confirmation
    // with a copy, yet neither the pattern asked about nor the new one may change, and no track is
    // added.
    FakeSingMethodDialog::during = [this] { ShowPattern(1, 480, 1920); };
    Answer(FakeSingMethodDialog::kConfirm, true);
    QSignalSpy synced(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnSyncTrack);
    MethodEntry(1)->trigger();
    EXPECT_EQ(asked->sing_method_id(), QStringLiteral("m1"));
    EXPECT_EQ(asked->GetCurve(0)->first(), 65.0f);
    EXPECT_EQ(pattern->sing_method_id(), QStringLiteral("m1"));
    EXPECT_EQ(ui->sing_method->text(), QStringLiteral("默认"));
    EXPECT_EQ(synced.count(), 0);
}

TEST_F(PianoToolBarTest, SingerChangeResetsTheShownPatternToTheFirstMethod) {
    GiveTrackSinger();
    ShowPattern(1);
    pattern->set_sing_method_id(QStringLiteral("m3"));
    bar->RefreshSingMethods();
    ASSERT_EQ(ui->sing_method->text(), QStringLiteral("戏腔"));
    SetPitchCurve(pattern, 63.0f);
    // A confirming dialog stands ready, so the run count of 0 shows that a singer change asks
    // nothing, and not that no dialog was available.
    Answer(FakeSingMethodDialog::kConfirm, false);
    // The second singer also has an "m3", so the step back to "m1" is not the fallback for an
    // unknown method. The curve keeps its 63, unlike after a confirmed switch.
    GiveTrackSinger(QStringLiteral("bar_singer_2"));
    emit Singleton<UndoModuleService>::Instance()->TrackSingerChanged(track);
    EXPECT_EQ(pattern->sing_method_id(), QStringLiteral("m1"));
    EXPECT_EQ(ui->sing_method->text(), QStringLiteral("默认"));
    EXPECT_EQ(pattern->GetCurve(0)->first(), 63.0f);
    EXPECT_EQ(FakeSingMethodDialog::runs, 0);
}

// An undo of an edit made in another pattern brings that pattern back into the
// roll, and the bars follow it the way they follow a switch from the track view:
// no rap pair left over from the rap pattern shown before, the singer's methods back.
TEST_F(PianoToolBarTest, AnUndoBringingBackAnotherPatternSyncsTheBars) {
    GiveTrackSinger();
    const std::shared_ptr<SingPattern> singing = ShowPattern(2);
    auto* removal = new NoteChangedCmd(controller(), singing->notes().first());
    // Must be set before the push, since a QUndoStack runs the command's redo at once. The stack
    // owns the command from then on.
    removal->SetIsDelete(true);
    stack.push(removal);
    const auto [rap_track, rap] = AddRapPattern();
    QSignalSpy switched(controller(), &PianoState::SnSwitchPattern);
    emit Singleton<PianoModuleService>::Instance()->SwitchPattern(rap_track, rap);
    ASSERT_FALSE(ui->tool_rap_type_container->isHidden());
    ASSERT_TRUE(ui->sing_method_container->isHidden());
    // Switching to the pattern already on view is still announced, so the count is 2 here and the
    // undo below makes it 3.
    emit Singleton<PianoModuleService>::Instance()->SwitchPattern(rap_track, rap);
    EXPECT_EQ(switched.count(), 2);

    stack.undo();
    ASSERT_EQ(controller()->CurrentPattern(), singing);
    EXPECT_EQ(singing->note_count(), 2);
    EXPECT_TRUE(ui->tool_rap_type_container->isHidden());
    EXPECT_FALSE(ui->sing_method_container->isHidden());
    EXPECT_EQ(switched.count(), 3);
}

// One pass over the bar the way a user goes: grid, snap, triplets, pitch tools,
// the rap pair on a rap track and a kept singing-method switch.
TEST_F(PianoToolBarTest, RoadThroughTheBar) {
    GiveTrackSinger();
    const std::shared_ptr<SingPattern> singing = ShowPattern(2);
    SetPitchCurve(singing, 64.0f);
    const std::shared_ptr<SingTrack> singing_track = track;
    const auto [rap_track, rap] = AddRapPattern();

    Press(Qt::Key_5);
    EXPECT_EQ(ui->adsorb_label->text(), QStringLiteral("1/64"));
    stack.undo();
    EXPECT_EQ(ui->adsorb_label->text(), QStringLiteral("1/8"));
    Press(Qt::Key_T);
    Press(Qt::Key_QuoteLeft);
    Press(Qt::Key_Q);
    Press(Qt::Key_F6);
    EXPECT_FALSE(ui->sine_wave_check->isHidden());

    emit Singleton<PianoModuleService>::Instance()->SwitchPattern(rap_track, rap);
    ASSERT_FALSE(ui->tool_rap_type_container->isHidden());
    QTest::mouseClick(ui->tool_rap_freedom, Qt::LeftButton);
    emit Singleton<PianoModuleService>::Instance()->SwitchPattern(singing_track, singing);
    EXPECT_TRUE(ui->tool_rap_type_container->isHidden());
    Answer(FakeSingMethodDialog::kConfirm, true);
    QSignalSpy synced(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnSyncTrack);
    MethodEntry(1)->trigger();

    // Saves a picture of the bar only when the variable names a folder. Rendering is switched on
    // for the grab so that the ring runs in the picture, and off again afterwards.
    if (const QByteArray dir = qgetenv("QUORVEL_GRAB_DIR"); !dir.isEmpty()) {
        bar->resize(1200, 30);
        emit Singleton<AudioControl>::Instance()->SetRenderStatus(true);
        bar->grab().save(QString::fromUtf8(dir) + QStringLiteral("/piano_tool_bar.png"));
        emit Singleton<AudioControl>::Instance()->SetRenderStatus(false);
    }
    EXPECT_EQ(rap->rap_type(), SingPattern::kRapFree);
    EXPECT_EQ(singing->sing_method_id(), QStringLiteral("m2"));
    EXPECT_EQ(singing->GetCurve(0)->first(), -1.0f);
    // The grid is back at 8 because its command was undone. Snap and triplets were changed after
    // that undo and keep their new values.
    EXPECT_EQ(work->piano_cells(), 8);
    EXPECT_FALSE(work->is_open_adsorb());
    EXPECT_TRUE(work->is_triplets());
    ASSERT_EQ(synced.count(), 1);
    const auto copy = std::dynamic_pointer_cast<SingTrack>(synced.at(0).at(0).value<std::shared_ptr<Track>>());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->pattern_count(), 1);
    const auto kept = std::dynamic_pointer_cast<SingPattern>(copy->GetPattern(0));
    EXPECT_EQ(kept->GetCurve(0)->first(), 64.0f);
    EXPECT_EQ(kept->sing_method_id(), QStringLiteral("m1"));
}

TEST(LoadingWidgetTest, RingStepsOnEveryPaintWhileRendering) {
    QWidget host;
    host.setStyleSheet(QStringLiteral("background-color:#101216;"));
    auto* ring = new LoadingWidget(&host);
    host.resize(90, 20);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Grabbing paints the ring, yet the frame stays 0: paints before Start do not count.
    const QImage blank = ring->grab().toImage();
    EXPECT_EQ(ring->size(), QSize(90, 20));
    EXPECT_EQ(ring->frame(), 0);

    ring->Start();
    QList<QImage> frames;
    // Grabs the first frame again after a full turn: ten steps of 36 degrees make 360, so image 10
    // equals image 0. The counter itself does not wrap and reads 11.
    for (int i = 0; i < 11; ++i) {
        frames.append(ring->grab().toImage());
    }
    EXPECT_EQ(ring->frame(), 11);
    EXPECT_NE(frames[0], blank);
    EXPECT_NE(frames[1], frames[0]);
    EXPECT_EQ(frames[10], frames[0]);  // ten steps of 36 degrees
    ring->Stop();
    EXPECT_EQ(ring->grab().toImage(), blank);
    // A new start begins at frame 0 again and does not go on from the 11 paints before.
    ring->Start();
    EXPECT_EQ(ring->frame(), 0);
}

TEST_F(PianoToolBarTest, RenderStatusDrivesTheRing) {
    // The ring has no start call of its own here: the audio service's render signal alone turns it
    // on and off.
    LoadingWidget* ring = ui->render_loading;
    EXPECT_FALSE(ring->is_running());
    emit Singleton<AudioControl>::Instance()->SetRenderStatus(true);
    EXPECT_TRUE(ring->is_running());
    emit Singleton<AudioControl>::Instance()->SetRenderStatus(false);
    EXPECT_FALSE(ring->is_running());
}

TEST_F(PianoToolBarTest, QuantizeButtonCarriesItsToolTip) {
    QPushButton* quantize = view()->left_widget()->quantize_btn();
    auto* tiper = quantize->findChild<QvToolTiper*>();
    ASSERT_NE(tiper, nullptr);
    QStringList texts;
    // Collects the text of every label in the tip, so the check does not depend on which of them
    // holds the name.
    for (const QLabel* label : tiper->tool_tip()->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("量化"))) << texts.join(',').toStdString();
}

}  // namespace quorvel::test

#include "piano_tool_bar_test.moc"
