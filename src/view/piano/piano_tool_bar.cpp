/*
 * Connects the controls above the piano roll to the shared piano state, the open work and the
 * service singletons. Clicks write to the controller, the work or the shown pattern, and the
 * refresh methods read those back to set checks, texts and visibility; they use setChecked, which
 * does not emit clicked and so cannot loop back into the click handlers. Apart from the grid
 * digits, shortcuts call click() on a button, so key and mouse take one path. The chosen tool is
 * kept in the MenuEditObj singleton, separately for notes and pitch, and the pitch button decides
 * which of the two applies. Switching the singing method runs a modal dialog, during which the
 * method menu may be rebuilt.
 */
#include "view/piano/piano_tool_bar.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>

#include "models/provider/model_provider.h"
#include "models/service/create_module_service.h"
#include "models/service/piano_module_service.h"
#include "models/service/track_module_service.h"
#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/common/menu_edit_obj.h"
#include "view/common/menu_set_adsorb.h"
#include "view/common/qv_menu.h"
#include "view/common/qv_tool_tiper.h"
#include "view/common/dialog_seams.h"
#include "view/edit/audio/audio_control.h"
#include "view/piano/loading_widget.h"
#include "view/piano/piano_state.h"
#include "ui_piano_tool_bar.h"
#include "models/works/current_work.h"
#include "view/undo/command/song/piano_cell_command.h"
#include "works/bean/model_clone.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_registry.h"
#include "works/singer/singing_method.h"

namespace quorvel {

namespace {

// The context string must equal the one used in the form's retranslateUi, or the tooltips here
// would be looked up apart from the form's texts.
QString ToolBarText(const char* text) { return QCoreApplication::translate("quorvel::PianoToolBar", text); }

// QString::arg replaces each %1 with the suffix, so "_2" gives tool_pen_default_2,
// tool_pen_hover_2 and tool_pen_press_2, while an empty suffix gives the plain names. Image
// resources must exist under both sets of names.
QString PenImages(const QString& suffix) {
    return QStringLiteral("QPushButton{border:none;image:url(:/img/piano/tool_pen_default%1);}"
                          "QPushButton:hover{image:url(:/img/piano/tool_pen_hover%1);}"
                          "QPushButton:checked,QPushButton:checked:hover{image:url(:/img/piano/tool_pen_press%1);}")
        .arg(suffix);
}

// The corners text is inserted into the base rule, so each half of the pair can round its own
// outer side. The zero-sized indicator hides the radio dot, leaving a flat button.
QString RapButtonStyle(const QString& corners) {
    return QStringLiteral("QRadioButton{color:#E9E9E9;background-color:#101216;font-size:12px;text-align:center;%1}"
                          "QRadioButton::indicator{width:0px;height:0px;border:none;image:none;}"
                          "QRadioButton:checked{background-color:#E9E9E9;color:#101216;}"
                          "QRadioButton:hover:!checked{background-color:#5B5D60;}")
        .arg(corners);
}

const QString kGridOn = QStringLiteral("color:#ffffff;font-size:13px;border:none;");
// Eight hex digits put alpha first: 0x40 is 64 of 255, so this is white at about a quarter
// opacity, the look of a grid that is switched off.
const QString kGridOff = QStringLiteral("color:#40ffffff;font-size:13px;border:none;");
const QString kTripletsOn = QStringLiteral("color:#ffffff;font-size:11px;border:none;");
const QString kTripletsOff = QStringLiteral("color:#40ffffff;font-size:11px;border:none;");

constexpr char kPreferences[] = "preferences";
constexpr char kOverlyVibrato[] = "preferences_overly_vibrato";

}  // namespace

PianoToolBar::PianoToolBar(PianoState* controller, QWidget* parent)
    : QWidget(parent), controller_(controller), ui_(new Ui_PianoToolBar) {
    // Must come first: until setupUi has run, the widget pointers in ui_ are null and the Init
    // methods below would dereference them.
    ui_->setupUi(this);
    InitSoloAndMaximise();
    InitPanelSwitches();
    InitGridAndSnap();
    InitTools();
    InitRapPair();
    connect(Transport(), &AudioControl::SetRenderStatus, this, [this](bool is_render_ing) {
        if (is_render_ing) {
            ui_->render_loading->Start();
        } else {
            ui_->render_loading->Stop();
        }
    });
    // Reacts only when the shown track got another singer. The stored method is cleared before
    // RefreshSingMethods runs, because that call reads the pattern's id to decide which entry of
    // the new singer's list to mark.
    connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::TrackSingerChanged, this,
            [this](std::shared_ptr<Track> track) {
                if (track == nullptr || track != controller_->CurrentTrack()) {
                    return;
                }
                if (controller_->CurrentPattern() != nullptr) {
                    controller_->CurrentPattern()->set_sing_method_id(QString());
                }
                RefreshSingMethods();
            });
    RefreshSingMethods();
    InitGuardedShortcuts();
}

PianoToolBar::~PianoToolBar() {
    // eventFilter reads ui_->adsorb_label, so the filter is detached before the form object is
    // freed. Deleting ui_ frees just the struct of pointers; the widgets belong to their Qt
    // parents and go with the bar.
    ui_->adsorb_label->removeEventFilter(this);
    delete ui_;
}

void PianoToolBar::InitSoloAndMaximise() {
    new QvToolTiper(ui_->solo_btn_, ToolBarText("独奏"), QString());
    connect(controller_, &PianoState::TrackSoloChanged, this, [this](std::shared_ptr<Track> track) {
        if (track != nullptr && track == controller_->CurrentTrack()) {
            ui_->solo_btn_->setChecked(track->solo());
        }
    });
    // The click does not set the solo flag here, it hands the track to the service. The button has
    // already toggled itself, and TrackSoloChanged sets it to the track's actual state.
    connect(ui_->solo_btn_, &QPushButton::clicked, this, [this] {
        emit Singleton<TrackModuleService>::Instance()->SnPianoSoloChanged(controller_->CurrentTrack());
    });
    new QvToolTiper(ui_->expend_btn_, ToolBarText("最大化"), QString());
    connect(ui_->expend_btn_, &QPushButton::clicked, this,
            [] { emit Singleton<CreateModuleService>::Instance()->SnMaxPianoArea(); });
}

void PianoToolBar::InitPanelSwitches() {
    new QvToolTiper(ui_->pitch_btn_, ToolBarText("音高调节"), QStringLiteral("Q"));
    connect(ui_->pitch_btn_, &QPushButton::clicked, this, [this](bool checked) {
        controller_->SetPitchMode(checked);
        if (checked) {
            Transport()->RequestParameters(true);
        }
        // Pitch mode swaps the set of visible tools and the remembered tool, so the tool buttons
        // have to be rebuilt after each change of this button.
        UpdateToolButtons();
    });
    new QvToolTiper(ui_->phone_btn_, ToolBarText("音素调节"), QStringLiteral("W"));
    connect(ui_->phone_btn_, &QPushButton::clicked, this, [this](bool checked) {
        controller_->SetPhonemeMode(checked);
        if (checked) {
            Transport()->RequestParameters(true);
        }
    });
    new QvToolTiper(ui_->params_btn_, ToolBarText("参数调节"), QStringLiteral("E"));
    connect(ui_->params_btn_, &QPushButton::clicked, this, [](bool checked) {
        if (checked) {
            Transport()->RequestParameters(true);
        }
    });
    // Slots run in the order they were connected, so the parameters are requested above before the
    // controller opens the area. The reply through SnOpenParamsArea uses setChecked, which emits
    // no clicked and therefore does not start another round.
    connect(ui_->params_btn_, &QPushButton::clicked, controller_, &PianoState::OpenParamsArea);
    connect(controller_, &PianoState::SnOpenParamsArea, ui_->params_btn_, &QPushButton::setChecked);
    connect(controller_, &PianoState::SnParamsWidgetChanged, this, [this] {
        // When the last panel is gone the button is released without a click, so OpenParamsArea is
        // not called again.
        if (controller_->panel_count() == 0) {
            ui_->params_btn_->setChecked(false);
        }
    });
    connect(Singleton<PianoModuleService>::Instance(), &PianoModuleService::SnMaterialGuideOp, this,
            [this](bool is_add) {
                // click() toggles, so it is used only when the state differs: is_add true with the
                // button already checked does nothing, while is_add false on a checked button
                // closes the area through the normal click path.
                if (ui_->params_btn_->isChecked() != is_add) {
                    ui_->params_btn_->click();
                }
            });
}

void PianoToolBar::InitGridAndSnap() {
    new QvToolTiper(ui_->adsorb_btn, ToolBarText("吸附开关"), QStringLiteral("~"));
    connect(Transport(), &AudioControl::StateChanged, this, [this] {
        UpdateGridLabel();
        UpdateTripletLook();
    });
    UpdateGridLabel();
    connect(ui_->adsorb_btn, &QPushButton::clicked, this, [this](bool checked) {
        if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
            work->set_is_open_adsorb(checked);
        }
        UpdateGridLabel();
    });
    ui_->adsorb_label->installEventFilter(this);
    // Each pair is a key and the denominator of the grid: key 3 stores 16, shown as 1/16. These
    // digit shortcuts are not in guarded_shortcuts_, so recording does not switch them off.
    static constexpr int kGridKeys[][2] = {{Qt::Key_1, 4},  {Qt::Key_2, 8},  {Qt::Key_3, 16},
                                           {Qt::Key_4, 32}, {Qt::Key_5, 64}, {Qt::Key_6, 128}};
    for (const auto& [key, cells] : kGridKeys) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // A plain copy, because C++17 does not allow a structured binding to be captured by a
        // lambda.
        const int grid = cells;
        connect(shortcut, &QShortcut::activated, this, [this, grid] { SetGrid(grid); });
    }

    new QvToolTiper(ui_->triplets_btn, ToolBarText("三连音"), QStringLiteral("T"));
    UpdateTripletLook();
    connect(ui_->triplets_btn, &QPushButton::clicked, this, [this](bool checked) {
        if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
            work->set_is_triplets(checked);
        }
        UpdateTripletLook();
        // The signal also returns to the handler connected above, which refreshes the label and
        // the triplet look a second time; neither refresh emits it, so this ends after one round.
        emit Transport()->StateChanged();
    });
}

void PianoToolBar::InitTools() {
    connect(Transport(), &AudioControl::MidiRecordStatus, this, [this](AudioControl::MidiRecordType type) {
        if (type != AudioControl::kCountInStarted && type != AudioControl::kRecordingStarted) {
            return;
        }
        // Count-in and recording close the open panels. click() is used rather than setChecked so
        // that the clicked handlers run too: releasing the pitch button leaves pitch mode in the
        // controller and brings the note tools back.
        for (QPushButton* panel : {ui_->pitch_btn_, ui_->params_btn_, ui_->phone_btn_}) {
            if (panel->isChecked()) {
                panel->click();
            }
        }
    });

    ui_->sine_wave_check->hide();
    // Falls back to true when no setting is stored. The value goes to the checkbox before toggled
    // is connected, so loading it does not write the setting back, and for the same reason the
    // controller has to be told separately.
    const bool overly = Singleton<ModelProvider>::Instance()->GetBoolSetting(kPreferences, kOverlyVibrato, true);
    ui_->sine_wave_check->setChecked(overly);
    controller_->SetVibratoOverlay(overly);
    connect(ui_->sine_wave_check, &QCheckBox::toggled, this, [this](bool checked) {
        controller_->SetVibratoOverlay(checked);
        Singleton<ModelProvider>::Instance()->SetSetting(kPreferences, kOverlyVibrato, checked);
    });

    AddToolButton(ui_->tool_mouse, Qt::Key_F1, ToolBarText("选中"), QStringLiteral("F1"), kSelectTool);
    AddToolButton(ui_->tool_pen, Qt::Key_F2, ToolBarText("画笔"), QStringLiteral("F2"), kPenTool);
    AddToolButton(ui_->tool_eraser, Qt::Key_F3, ToolBarText("橡皮"), QStringLiteral("F3"), kEraserTool);
    AddToolButton(ui_->tool_cut, Qt::Key_F4, ToolBarText("分割"), QStringLiteral("F4"), kCutTool);
    AddToolButton(ui_->tool_anchor, Qt::Key_F5, ToolBarText("锚点"), QStringLiteral("F5"), kAnchorTool);
    AddToolButton(ui_->tool_vibrato, Qt::Key_F6, ToolBarText("颤音"), QStringLiteral("F6"), kVibratoTool);
    AddToolButton(ui_->tool_brush, Qt::Key_F7, ToolBarText("固定画笔"), QStringLiteral("F7"), kFixedBrushTool);
    // Makes the pen the note tool whenever a bar is built, since the pitch button is still
    // unchecked here and ClickTool stores the choice for notes. The change signal is connected to
    // UpdateToolButtons only on the next line, hence the explicit call after it.
    ui_->tool_pen->click();
    connect(controller_, &PianoState::SnPianoToolChanged, this, &PianoToolBar::UpdateToolButtons);
    UpdateToolButtons();
}

void PianoToolBar::AddToolButton(QPushButton* button, int key, const QString& title, const QString& key_text,
                                 int tool) {
    AddShortcut(key, button);
    new QvToolTiper(button, title, key_text);
    connect(button, &QPushButton::clicked, this, [this, tool] { ClickTool(tool); });
}

// The shortcut belongs to the bar, not to the button, so it still fires while the button is
// hidden. It is returned so that the caller can switch it off later, as InitGuardedShortcuts does.
QShortcut* PianoToolBar::AddShortcut(int key, QPushButton* button) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
    return shortcut;
}

// Stores the tool for the kind of object being edited, or rejects it. Select and cut work on notes
// only, pen and eraser on both, and anchor, vibrato and fixed brush on pitch only. The check is
// needed because the F keys also click hidden buttons: F5 in note mode arrives here as the anchor
// tool and is refused.
void PianoToolBar::ClickTool(int tool) {
    const bool pitch_mode = ui_->pitch_btn_->isChecked();
    int object_type = kNoteObject;
    bool allowed = true;
    switch (tool) {
    case kSelectTool:
    case kCutTool:
        allowed = !pitch_mode;
        break;
    case kPenTool:
    case kEraserTool:
        object_type = pitch_mode ? kPitchObject : kNoteObject;
        break;
    default:
        allowed = pitch_mode;
        object_type = kPitchObject;
        break;
    }
    if (!allowed) {
        // The click toggled the button itself: put the marks back.
        UpdateToolButtons();
        return;
    }
    Singleton<MenuEditObj>::Instance()->SetLastTool(object_type, tool);
    // Leads to UpdateToolButtons, which also repairs a second click on the active tool: that click
    // unchecks the button, and the refresh checks it again.
    emit controller_->SnPianoToolChanged();
}

// Rebuilds the tool strip from the pitch button and the tool remembered for that mode. The buttons
// share no exclusive group, so all are cleared before at most one is checked. As the tool is
// remembered per mode, picking the anchor for pitch and leaving pitch mode brings back the last
// note tool, and entering it again brings back the anchor.
void PianoToolBar::UpdateToolButtons() {
    const QList<QPushButton*> tools = {ui_->tool_mouse,   ui_->tool_pen, ui_->tool_eraser, ui_->tool_anchor,
                                       ui_->tool_vibrato, ui_->tool_cut, ui_->tool_brush};
    for (QPushButton* tool : tools) {
        tool->setChecked(false);
    }
    // Hidden first and shown again only in the vibrato case below, so no other tool or mode can
    // leave the checkbox visible.
    ui_->sine_wave_check->hide();
    const MenuEditObj* menu = Singleton<MenuEditObj>::Instance();
    const bool pitch_mode = ui_->pitch_btn_->isChecked();
    ui_->tool_pen->setStyleSheet(PenImages(pitch_mode ? QStringLiteral("_2") : QString()));
    ui_->tool_mouse->setVisible(!pitch_mode);
    ui_->tool_cut->setVisible(!pitch_mode);
    ui_->tool_anchor->setVisible(pitch_mode);
    ui_->tool_vibrato->setVisible(pitch_mode);
    ui_->tool_brush->setVisible(pitch_mode);
    QPushButton* checked = nullptr;
    if (pitch_mode) {
        // Pitch has no select tool: an unset entry reads as select and checks nothing.
        switch (menu->LastTool(kPitchObject)) {
        case kPenTool: checked = ui_->tool_pen; break;
        case kEraserTool: checked = ui_->tool_eraser; break;
        case kAnchorTool: checked = ui_->tool_anchor; break;
        case kVibratoTool:
            checked = ui_->tool_vibrato;
            ui_->sine_wave_check->show();
            break;
        case kFixedBrushTool: checked = ui_->tool_brush; break;
        default: break;
        }
    } else {
        switch (menu->LastTool(kNoteObject)) {
        case kSelectTool: checked = ui_->tool_mouse; break;
        case kPenTool: checked = ui_->tool_pen; break;
        case kEraserTool: checked = ui_->tool_eraser; break;
        case kCutTool: checked = ui_->tool_cut; break;
        default: break;
        }
    }
    if (checked != nullptr) {
        checked->setChecked(true);
    }
    controller_->RepaintViewport();
}

// Shows the work's grid and snap state: 16 cells become "1/16", bright when snap is on and dim
// when it is off. Without an open work the last look stays.
void PianoToolBar::UpdateGridLabel() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr) {
        return;
    }
    ui_->adsorb_label->setText(QStringLiteral("1/%1").arg(work->piano_cells()));
    ui_->adsorb_label->setStyleSheet(work->is_open_adsorb() ? kGridOn : kGridOff);
    ui_->adsorb_btn->setChecked(work->is_open_adsorb());
}

void PianoToolBar::UpdateTripletLook() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr) {
        return;
    }
    const bool on = work->is_triplets();
    QFont font = ui_->triplets_btn->font();
    font.setBold(on);
    ui_->triplets_btn->setFont(font);
    ui_->triplets_btn->setStyleSheet(on ? kTripletsOn : kTripletsOff);
    // Follows the work too, so after another work became current a click stores
    // what the button shows.
    const QSignalBlocker blocker(ui_->triplets_btn);
    ui_->triplets_btn->setChecked(on);
}

// An unchanged value is dropped, so picking the current grid adds no empty undo step. Otherwise
// the command carries both values, for example 16 and 32. The work's value is not set here, so
// call this rather than the setter to keep the step undoable.
void PianoToolBar::SetGrid(int cells) {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr || work->piano_cells() == cells) {
        return;
    }
    emit Singleton<UndoModuleService>::Instance()->PushCommand(new PianoCellCommand(work->piano_cells(), cells));
}

void PianoToolBar::ShowGridMenu() {
    auto* menu = new MenuSetAdsorb(this);
    // A new menu is built for each click on the label, so each one has to free itself when it
    // closes or they would pile up as children of the bar.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &MenuSetAdsorb::SelectAdsorb, this, [this](const QString& grid) {
        ui_->adsorb_label->setText(grid);
        bool ok = false;
        // Takes the text after the slash: "1/32" gives 32. Text without a slash gives an empty
        // section, toInt fails and the grid is left alone.
        const int cells = grid.section(QLatin1Char('/'), 1).toInt(&ok);
        if (ok) {
            SetGrid(cells);
        }
    });
    menu->move(QCursor::pos());
    menu->show();
}

bool PianoToolBar::eventFilter(QObject* watched, QEvent* event) {
    // The order matters: the cast to QMouseEvent is valid only once the event type has been
    // checked. The event is passed on afterwards, so the label still handles it.
    if (watched == ui_->adsorb_label && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ShowGridMenu();
    }
    return QWidget::eventFilter(watched, event);
}

void PianoToolBar::InitGuardedShortcuts() {
    guarded_shortcuts_ = {AddShortcut(Qt::Key_Q, ui_->pitch_btn_), AddShortcut(Qt::Key_W, ui_->phone_btn_),
                          AddShortcut(Qt::Key_E, ui_->params_btn_), AddShortcut(Qt::Key_T, ui_->triplets_btn)};
    auto* snap = new QShortcut(this);
    // Either the backquote or the middle dot toggles snap, so the shortcut works whichever of the
    // two characters the key yields.
    snap->setKeys({QKeySequence(Qt::Key_QuoteLeft), QKeySequence(Qt::Key_periodcentered)});
    connect(snap, &QShortcut::activated, ui_->adsorb_btn, &QPushButton::click);
    guarded_shortcuts_.append(snap);
    // Disables only the shortcuts; the buttons can still be clicked. It asks the transport for its
    // state instead of reading the signal's argument, so the same lambda also serves for the first
    // call below, before any signal has come.
    auto enable = [this] {
        const bool idle = Transport()->IsMidiIdle();
        for (QShortcut* shortcut : guarded_shortcuts_) {
            shortcut->setEnabled(idle);
        }
    };
    enable();
    connect(Transport(), &AudioControl::MidiRecordStatus, this, enable);
}

// Rap mode and singing method

void PianoToolBar::InitRapPair() {
    // A sheet set on the widget itself wins over the bar's sheet from the form, so changes to the
    // look of the rap pair have to be made here to be seen.
    ui_->tool_rap_beat->setStyleSheet(
        RapButtonStyle(QStringLiteral("border-top-left-radius:4px;border-bottom-left-radius:4px;")));
    ui_->tool_rap_freedom->setStyleSheet(
        RapButtonStyle(QStringLiteral("border-top-right-radius:4px;border-bottom-right-radius:4px;")));
    new QvToolTiper(ui_->tool_rap_beat, ToolBarText("根据音符的节奏进行演唱"), QString());
    new QvToolTiper(ui_->tool_rap_freedom, ToolBarText("根据音符的节奏和音高进行演唱"), QString());
    ui_->tool_rap_type_container->hide();
    rap_type_group_ = new QButtonGroup(this);
    rap_type_group_->setExclusive(true);
    // The group ids are the pattern's own rap type values. That lets the click handler store the
    // id as it is and lets SyncToPattern find the button by rap_type().
    rap_type_group_->addButton(ui_->tool_rap_beat, SingPattern::kRapRhythm);
    rap_type_group_->addButton(ui_->tool_rap_freedom, SingPattern::kRapFree);
    // idClicked comes from clicks and not from setChecked, so showing a pattern through
    // SyncToPattern does not mark it dirty.
    connect(rap_type_group_, &QButtonGroup::idClicked, this, [this](int id) {
        const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
        if (pattern == nullptr) {
            return;
        }
        pattern->set_rap_type(id);
        pattern->is_dirty = true;
        emit Transport()->StateChanged();
    });
}

void PianoToolBar::SyncToPattern() {
    // HasPattern guards the track and pattern dereferences below. Without a pattern, solo is
    // disabled and the rap pair stays hidden.
    const bool shown = controller_->HasPattern();
    ui_->solo_btn_->setEnabled(shown);
    ui_->tool_rap_type_container->hide();
    if (shown) {
        ui_->solo_btn_->setChecked(controller_->CurrentTrack()->solo());
        const int rap_type = controller_->CurrentPattern()->rap_type();
        if (rap_type != SingPattern::kNotRap) {
            ui_->tool_rap_type_container->show();
            if (QAbstractButton* button = rap_type_group_->button(rap_type)) {
                button->setChecked(true);
            } else if (QAbstractButton* checked = rap_type_group_->checkedButton()) {
                // No button has that id: none stays checked.
                rap_type_group_->setExclusive(false);
                // An exclusive group refuses to uncheck its checked button, so exclusivity is
                // lifted for this one call and restored right after it.
                checked->setChecked(false);
                rap_type_group_->setExclusive(true);
            }
        }
    }
    RefreshSingMethods();
}

void PianoToolBar::RefreshSingMethods() {
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    const std::shared_ptr<SingTrack> track = controller_->CurrentTrack();
    // Each missing link, be it pattern, track or registered singer, ends in a null singer and
    // hides the whole box.
    const std::shared_ptr<AISinger> singer =
        pattern != nullptr && track != nullptr
            ? Singleton<SingerRegistry>::Instance()->FindSinger(track->ai_singer_id())
            : nullptr;
    if (singer == nullptr) {
        ui_->sing_method_container->hide();
        return;
    }
    const QList<std::shared_ptr<SingingMethod>>& methods = singer->singing_methods();
    ui_->sing_method_container->setVisible(!methods.isEmpty());
    if (methods.isEmpty()) {
        return;
    }
    QMenu* old_menu = ui_->sing_method->menu();
    auto* menu = new QvMenu(this, kCheckMenuStyle);
    // The button gets the new menu before the old one is released, so it never points at a dead
    // menu. deleteLater is needed because this can run while a handler of the old menu's action is
    // still on the stack, waiting for its dialog.
    ui_->sing_method->setMenu(menu);
    if (old_menu != nullptr) {
        old_menu->deleteLater();
    }
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    // This is a raw pointer into the old menu, so it must be cleared before the loop; the loop
    // also relies on null to let the first matching id win.
    current_method_action_ = nullptr;
    // An answer still to come belongs to the old menu.
    pending_method_action_ = nullptr;
    for (const std::shared_ptr<SingingMethod>& method : methods) {
        QAction* action = menu->addAction(QIcon(), method->name());
        action->setCheckable(true);
        action->setData(method->id());
        group->addAction(action);
        if (current_method_action_ == nullptr && method->id() == pattern->sing_method_id()) {
            action->setChecked(true);
            current_method_action_ = action;
        }
        // triggered comes from the user's pick and not from setChecked. Picking the method the
        // pattern already has opens no dialog. The exclusive group has moved the mark to the new
        // entry by now, so a cancelled dialog has to move it back.
        connect(action, &QAction::triggered, this, [this, action](bool checked) {
            const std::shared_ptr<SingPattern> shown = controller_->CurrentPattern();
            if (checked && shown != nullptr && action->data().toString() != shown->sing_method_id()) {
                CreateSingMethodDialog(action);
            }
        });
    }
    if (current_method_action_ == nullptr) {
        // Not offered by this singer (or never set): the first method sings.
        current_method_action_ = group->actions().first();
        current_method_action_->setChecked(true);
        // Here a refresh writes to the pattern: its stored id is replaced so that it agrees with
        // the entry marked in the menu.
        pattern->set_sing_method_id(current_method_action_->data().toString());
    }
    SetMethodButtonText(current_method_action_);
}

// iconText is the action's text without mnemonic ampersands, which suits a plain button label.
void PianoToolBar::SetMethodButtonText(const QAction* action) { ui_->sing_method->setText(action->iconText()); }

// Runs while CreateSingMethodDialog waits in exec(). With save true the pending entry becomes
// current, which is what that method tests for afterwards; with save false the former entry is
// marked again. If the menu was rebuilt meanwhile, pending is null and the new menu's own entry
// stays.
void PianoToolBar::OnSaveInfo(bool save) {
    if (save && pending_method_action_ != nullptr) {
        current_method_action_ = pending_method_action_;
    }
    if (current_method_action_ != nullptr) {
        current_method_action_->setChecked(true);
        SetMethodButtonText(current_method_action_);
    }
}

void PianoToolBar::OnCreatePatternToSaveInfo(bool toggle) { create_new_track_ = toggle; }

void PianoToolBar::CreateSingMethodDialog(QAction* action) {
    // Cleared for each dialog, otherwise a toggle from an earlier one would make a copy that was
    // not asked for this time.
    create_new_track_ = false;
    QAction* before = current_method_action_;
    const std::function<QDialog*()>& create = DialogSeams::Get().sing_method_dialog;
    QDialog* dialog = create ? create() : nullptr;
    if (dialog == nullptr) {
        // Nothing can confirm the switch: the menu marks the pattern's method again.
        if (before != nullptr) {
            before->setChecked(true);
        }
        return;
    }
    pending_method_action_ = action;
    // Connected by name because the dialog is known here only as a QDialog. The compiler does not
    // check these strings, so renaming a slot or changing its signature fails at run time.
    connect(dialog, SIGNAL(SaveInfo(bool)), this, SLOT(OnSaveInfo(bool)));
    connect(dialog, SIGNAL(CreatePatternToSaveInfo(bool)), this, SLOT(OnCreatePatternToSaveInfo(bool)));
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    // exec() runs its own event loop, in which RefreshSingMethods can delete the whole menu. The
    // QPointers turn null in that case, while action and before would dangle.
    const QPointer<QAction> picked(action);
    const QPointer<QAction> shown_before(before);
    const int result = dialog->exec();
    pending_method_action_ = nullptr;
    if (picked == nullptr || pattern != controller_->CurrentPattern()) {
        // The roll moved on while the dialog was open; its menu is already rebuilt.
        return;
    }
    // Accepted alone is not enough: current_method_action_ equals action only if SaveInfo(true)
    // arrived before the dialog closed.
    if (result != QDialog::Accepted || pattern == nullptr || current_method_action_ != action) {
        // Cancelled, or closed without an answer (Esc): the menu marks the
        // pattern's method again.
        current_method_action_ = shown_before;
        if (shown_before != nullptr) {
            before->setChecked(true);
            SetMethodButtonText(before);
        }
        return;
    }
    // Read before the new id is stored, because KeepCopyOnNewTrack needs the old method. The copy
    // is also made before ResetPitchCurve, so the track is cloned while the pattern still has its
    // former pitch curve.
    const QString method_before = pattern->sing_method_id();
    pattern->set_sing_method_id(current_method_action_->data().toString());
    if (create_new_track_) {
        KeepCopyOnNewTrack(method_before);
    }
    pattern->is_dirty = true;
    pattern->ResetPitchCurve();
    if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
        work->ResetPitchCache(pattern->id);
    }
    controller_->RepaintScene();
}

// Clones the whole track, strips the clone down to the one pattern and announces it, so the old
// rendering choice lives on beside the switched pattern.
void PianoToolBar::KeepCopyOnNewTrack(const QString& method_before) {
    const std::shared_ptr<SingTrack> track = controller_->CurrentTrack();
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    // The clone holds other pattern objects, so the pattern is found again by position: index 2
    // here is index 2 in the copy. A negative index means the track does not hold the pattern, and
    // nothing is announced.
    const int index = track->IndexOfPattern(pattern);
    const std::shared_ptr<SingTrack> copy = std::dynamic_pointer_cast<SingTrack>(CloneTrack(track));
    if (copy == nullptr || index < 0) {
        return;
    }
    const std::shared_ptr<Pattern> kept = copy->GetPattern(index);
    // Walks a copy of the list, because RemovePattern changes the track's own list during the
    // loop.
    for (const std::shared_ptr<Pattern>& other : QList<std::shared_ptr<Pattern>>(copy->patterns())) {
        if (other != kept) {
            copy->RemovePattern(other);
        }
    }
    const std::shared_ptr<SingPattern> kept_sing = std::dynamic_pointer_cast<SingPattern>(kept);
    if (kept_sing != nullptr) {
        // The copy keeps what it sang before the switch; the deep copy drops the method.
        kept_sing->set_sing_method_id(method_before);
        if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
            work->ValidateNotes(kept_sing);
            work->UpdateRapPitches(kept_sing, false);
        }
    }
    emit Singleton<TrackModuleService>::Instance()->SnSyncTrack(copy);
}

}  // namespace quorvel
