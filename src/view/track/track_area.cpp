/*
 * Assembles the header column, separator and track view around one TrackState, and turns requests
 * from the track hub into calls on it. The constructor already connects the presenter, but the
 * widgets and state_ exist only after InitView, and InitConnections needs them. Imports go through
 * imports(), which an override can replace. The rap guide keeps its demonstration track in
 * guide_track_ between adding and removing it.
 */
#include "view/track/track_area.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPushButton>

#include <cmath>

#include "models/service/piano_module_service.h"
#include "models/service/track_module_service.h"
#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/graphics/track_scale_y_axis.h"
#include "view/track/track_import.h"
#include "view/track/track_imports.h"
#include "view/track/track_presenter.h"
#include "view/track/track_scene.h"
#include "view/track/track_singer_widget.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "view/undo/command/track/track_changed_cmd.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {

TrackArea::TrackArea(QWidget* parent) : QWidget(parent) {
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("quorvel__TrackArea"));
    }
    resize(400, 300);
    setMinimumSize(0, 30);
    horizontal_layout_ = new QHBoxLayout(this);
    horizontal_layout_->setObjectName(QStringLiteral("horizontalLayout"));
    horizontal_layout_->setSpacing(0);
    horizontal_layout_->setContentsMargins(0, 0, 0, 0);
    setWindowTitle(QCoreApplication::translate("quorvel::TrackArea", "TrackArea"));
    QMetaObject::connectSlotsByName(this);
    // The presenter's signals are live from here on, while the methods it calls use state_;
    // InitView therefore has to run before the first of them arrives.
    presenter_ = std::make_unique<TrackPresenter>(this);
    presenter_->InitSn();
}

// Qt deletes children in the order they were added, which would take the controller before the
// widgets. Deleting a child by hand also removes it from the parent's list, so it is not deleted
// twice, and null is harmless if InitView never ran.
TrackArea::~TrackArea() {
    // The column and the view unbind from the controller as they go, so they go first.
    delete singer_widget_;
    delete track_widget_;
}

void TrackArea::InitView() {
    // Comes first because both widgets and StateImports are given this pointer.
    state_ = new TrackState(this);
    track_widget_ = new TrackWidget(state_, this);
    singer_widget_ = new TrackSingerWidget(state_, this);
    state_imports_ = std::make_unique<StateImports>(state_);
    auto* separator = new QWidget(this);
    separator->setFixedWidth(2);
    separator->setAttribute(Qt::WA_StyledBackground);
    separator->setStyleSheet(QStringLiteral("background-color:#101216;"));
    horizontal_layout_->addWidget(singer_widget_);
    horizontal_layout_->addWidget(separator);
    horizontal_layout_->addWidget(track_widget_);
}

// To be run once, after InitView. The connections are not unique ones, so a second run would
// handle each signal twice and, for example, import a material two times.
void TrackArea::InitConnections() {
    TrackModuleService* hub = Singleton<TrackModuleService>::Instance();
    connect(hub, &TrackModuleService::SnCreatePatternByMidiRecord, state_, &TrackState::CreatePatternByMidiRecord);
    connect(hub, &TrackModuleService::SnChangePatternGeometryByMidiRecord, state_,
            &TrackState::ChangePatternGeometryByMidiRecord);
    connect(hub, &TrackModuleService::SnTrackSwitchSinger, this,
            [this](const std::shared_ptr<Track>& track) { emit state_->SnTrackParamsUpdate(track); });
    connect(hub, &TrackModuleService::SnMaterialImportMidiOrAudio, this, &TrackArea::ImportMaterial);
    connect(hub, &TrackModuleService::SnMaterialGuideOp, this, &TrackArea::RunRapGuide);
    connect(hub, &TrackModuleService::SnA2MTask, this,
            [this](const QString& midi_path, const float* pitch_list, int size, const float* consonant_list,
                   int consonant_size, const std::shared_ptr<AudioPattern>& pattern) {
                // The inner lambda captures by reference, so KeepPianoWhile has to run it before
                // returning. The two lists are raw pointers with separate sizes and have to stay
                // valid throughout the import.
                state_->KeepPianoWhile([&] {
                    imports()->ImportVoiceToMidi(midi_path, pitch_list, size, consonant_list, consonant_size, pattern);
                });
            });
    connect(hub, &TrackModuleService::SnWaveSplit, this, [this](const QString& bgm_path) {
        // No target track, tick 0 and not a material; 120 merely fills the material tempo.
        state_->KeepPianoWhile([&] { imports()->ImportAudio(bgm_path, nullptr, 0, false, 120.0f); });
    });
    connect(hub, &TrackModuleService::SnSyncTrack, this, &TrackArea::SyncReadyTrack);
    connect(hub, &TrackModuleService::SnInsertExampleMark, this,
            [this] { emit state_->SnInsertMark(QString::fromUtf8(kExampleMark)); });
}

TrackImports* TrackArea::imports() const {
    // Chosen anew at each call, so SetImports also takes effect for connections made earlier.
    return imports_override_ != nullptr ? imports_override_ : state_imports_.get();
}

void TrackArea::SetImports(TrackImports* imports) { imports_override_ = imports; }

// --- The contract ---

void TrackArea::SyncAllTrackToScene() { state_->SyncAllTrackToScene(true); }

void TrackArea::AddNewSingTrack(bool is_rap, const QString& singer) { state_->AddNewSingTrack(is_rap, singer); }

void TrackArea::AddNewAudioTrack() { state_->AddNewAudioTrack(); }

void TrackArea::SelectPattern(std::shared_ptr<Pattern> pattern) { state_->SelectOnlyPatternItem(pattern); }

void TrackArea::NotifySoloChanged(std::shared_ptr<Track> track) { emit state_->SoloChanged(track); }

void TrackArea::ShowSelectedPatternInPiano() { state_->scene()->SelectPatternToPiano(); }

// --- Guide rectangles ---

QRect TrackArea::ButtonRectInWindow(const QWidget* button) const {
    // geometry() is relative to the button's parent, yet it is mapped from this widget. That fits
    // only while both have the same origin, as the header column does by coming first in a layout
    // without margins.
    const QRect geometry = button->geometry();
    return QRect(mapTo(window(), geometry.topLeft()), geometry.size());
}

QRect TrackArea::NewTrackGuideRect() const { return ButtonRectInWindow(singer_widget_->add_singer_button()); }

QRect TrackArea::MarkGuideRect() const { return ButtonRectInWindow(singer_widget_->control_area_button()); }

// Only the sum of the axis values is rounded up, so a fractional row is not cut off: with y 0, a
// frame height of 30, an offset of 24 and a row of 71.5, the result is 30 + 96 = 126.
int TrackArea::OneTrackShownHeight() const {
    const TrackScaleYAxis* rows = state_->y_axis();
    return track_widget_->y() + track_widget_->FrameHeight() +
           static_cast<int>(std::ceil(rows->offset_y() + rows->UnitPixels()));
}

// --- What the hub delivers ---

void TrackArea::ImportMaterial(const QString& path, const QString& type, const QString& title, float bpm) {
    // The qualifier is needed because the member of the same name hides the free function.
    quorvel::ImportMaterial(imports(), path, type, title, bpm);
}

void TrackArea::SyncReadyTrack(const std::shared_ptr<Track>& track) {
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    if (work == nullptr || track == nullptr) {
        return;
    }
    // The work takes the track before anything else does, since the list index is read from the
    // new count: with three tracks before, the count is 4 and the index 3.
    work->AddTrack(track);
    emit state_->AddSingerToList(work->track_count() - 1, track);
    state_->SyncTrackToScene(track, false);
    Singleton<AudioBridge>::Instance()->AddTrack(track, true);
}

void TrackArea::RunRapGuide(bool is_add) {
    if (is_add) {
        AddRapGuideTrack();
        return;
    }
    // Moving the pointer out clears the member, so a second removal finds null and stops at the
    // index test, while the local copy keeps the track alive for the command.
    const std::shared_ptr<SingTrack> track = std::move(guide_track_);
    guide_track_.reset();
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    const int index = work == nullptr || track == nullptr ? -1 : work->IndexOfTrack(track);
    // The user may have moved or removed it meanwhile: it goes from where it is now.
    if (index < 0) {
        return;
    }
    // The removal goes through the undo service as a command, with the index looked up just above.
    auto* command = new TrackChangedCmd(state_, track);
    command->SetValues(true, index);
    emit Singleton<UndoModuleService>::Instance()->PushCommand(command);
}

void TrackArea::AddRapGuideTrack() {
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    if (work == nullptr) {
        return;
    }
    // Read before the emit. TrackPresenter answers that signal with a direct call on the same
    // thread, so the track is added, or refused, by the time emit returns.
    const int count_before = work->track_count();
    emit Singleton<TrackModuleService>::Instance()->SnCreateNewSingerTrackByMenu(
        true, QString::fromLatin1(TrackState::kDefaultRapSingerId));
    // At the track limit nothing was added, and no track of the user's is taken for the guide's.
    if (work->track_count() <= count_before) {
        return;
    }
    const auto track = std::dynamic_pointer_cast<SingTrack>(work->GetTrack(work->track_count() - 1));
    // The notes go into pattern 0, so a track without exactly one pattern is left alone and not
    // remembered as the guide's.
    if (track == nullptr || track->pattern_count() != 1) {
        return;
    }
    const auto pattern = std::static_pointer_cast<SingPattern>(track->GetPattern(0));
    // Starts are 360 apart and each note is 240 long, leaving gaps of 120: the first runs from
    // 1920 to 2160, the next begins at 2280.
    for (const GuideNote& guide : kRapGuideNotes) {
        auto note = std::make_shared<Note>(guide.start, kRapGuideNoteLength, kRapGuideNoteKey);
        note->set_lyric(QString::fromUtf8(guide.lyric));
        note->set_pronouncing(QString::fromUtf8(guide.pronunciation));
        pattern->AddNote(note);
    }
    // Validation and pitches wait until the loop is done, so both work on the full set of notes.
    work->ValidateNotes(pattern);
    work->UpdateRapPitches(pattern, true);
    // This comes back through the presenter to SelectPattern, which does not open the pattern in
    // the piano roll; the SwitchPattern signal below does that.
    emit Singleton<TrackModuleService>::Instance()->SnSwitchPatternSelectedByPianoUndoCmd(pattern);
    emit Singleton<PianoModuleService>::Instance()->SwitchPattern(track, pattern);
    // Set last, so RunRapGuide(false) only ever gets a track that was filled completely.
    guide_track_ = track;
}

}  // namespace quorvel
