// The track head's controls: name, pan, mute and solo, reverb, the track menu
// with its colours, and the singer drop.
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUndoCommand>
#include <QWidgetAction>

#include <algorithm>

#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/common/custom_color_action_widget.h"
#include "view/common/focus_clear_line_edit.h"
#include "view/common/menu_set_reverb.h"
#include "view/common/pan_set_widget.h"
#include "view/common/qv_menu.h"
#include "view/common/qv_toast.h"
#include "view/common/reverb_set_widget.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/track/singer_head_item.h"
#include "view/track/singer_head_label.h"
#include "view/track/track_state.h"
#include "view/undo/command/track/track_color_cmd.h"
#include "view/undo/command/track/track_name_cmd.h"
#include "view/undo/command/track/mixer_value.h"
#include "view/undo/command/track/track_pan_cmd.h"
#include "view/undo/command/track/track_reverb_cmd.h"
#include "view/undo/command/track/track_singer_cmd.h"
#include "view/undo/command/track/track_solo_mute_cmd.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_metadata.h"
#include "works/singer/singer_registry.h"

namespace quorvel {

namespace {

// Runs modally and calls `preview` for each colour tried on the way. A rejected dialog returns an
// invalid QColor, which ChooseMoreColours takes as no choice.
QColor RunColourDialog(QWidget* parent, const QColor& initial, const std::function<void(const QColor&)>& preview) {
    QColorDialog dialog(initial, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    QObject::connect(&dialog, &QColorDialog::currentColorChanged, &dialog, preview);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedColor() : QColor();
}

// One chooser shared by all heads, created on first use with the real dialog as its default.
SingerHeadItem::ColourChooser& Chooser() {
    static SingerHeadItem::ColourChooser chooser = &RunColourDialog;
    return chooser;
}

}  // namespace

// An empty chooser restores the dialog, so the stored function can be called without a check.
void SingerHeadItem::SetColourChooser(ColourChooser chooser) {
    Chooser() = chooser ? std::move(chooser) : ColourChooser(&RunColourDialog);
}

// --- Name, pan, mute and solo ---

void SingerHeadItem::CommitName(const QString& name) {
    if (name == track_->name()) {
        // Nothing to record, but the field scrolled while it was typed into.
        ShowName();
        return;
    }
    // The name is not set here: the command carries the old name, read from the track before the
    // push, and the new one.
    auto* command = new TrackNameCmd(owner_, track_);
    command->SetOldValues(track_->name());
    command->SetNewValues(name);
    PushUndoCommand(command);
}

// Runs for each report of a turning knob and once more with `is_commit`. Each report reaches the
// track and the engine, but only the last may record a step: a turn from 20 over 35 to 50 gives
// one command from 20 to 50.
void SingerHeadItem::EditPan(bool is_commit, double current, double /*down*/) {
    // The knob's own value has been through tenths and back: the pan before the
    // gesture is the track's, kept exactly from its first report.
    if (!pan_before_gesture_.has_value()) {
        pan_before_gesture_ = track_->pan();
    }
    const float before = *pan_before_gesture_;
    float now = static_cast<float>(current);
    if (is_commit) {
        // The next gesture has to take its starting pan from the track again.
        pan_before_gesture_.reset();
        // A gesture that ends on the pan it began with keeps that pan and is no step.
        if (SameShownMixerValue(now, before)) {
            now = before;
            // The knob works in tenths of the track's pan: 35 is shown as 3.5.
            pan_set()->SetValue(before / 10.0f);
        }
    }
    track_->set_pan(now);
    // Comes after set_pan, because the engine is handed the track and not the value.
    Singleton<AudioBridge>::Instance()->ModifyTrackVolume(track_);
    if (!is_commit || now == before) {
        return;
    }
    auto* command = new TrackPanCmd(owner_, track_);
    command->SetOldValues(before);
    command->SetNewValues(now);
    PushUndoCommand(command);
}

// Muting ends solo, so the two are not left on together, while unmuting leaves solo alone. From
// solo on and mute off, one click gives solo off and mute on, and the command keeps both old
// values so that undo can bring solo back.
void SingerHeadItem::ToggleMute() {
    const bool old_solo = track_->solo();
    const bool old_mute = track_->mute();
    if (old_mute) {
        track_->set_mute(false);
    } else {
        track_->set_mute(true);
        track_->set_solo(false);
    }
    PushSoloMute(old_solo, old_mute);
}

// The mirror of ToggleMute: switching solo on ends mute, switching it off leaves mute as it is.
void SingerHeadItem::ToggleSolo() {
    const bool old_solo = track_->solo();
    const bool old_mute = track_->mute();
    if (old_solo) {
        track_->set_solo(false);
    } else {
        track_->set_mute(false);
        track_->set_solo(true);
    }
    PushSoloMute(old_solo, old_mute);
}

// To be called after the track has been changed: the new values are read from it, while the old
// ones must have been saved by the caller. Solo comes before mute in both pairs.
void SingerHeadItem::PushSoloMute(bool old_solo, bool old_mute) {
    auto* command = new TrackSoloMuteCmd(owner_, track_);
    command->SetOldValues(old_solo, old_mute);
    command->SetNewValues(track_->solo(), track_->mute());
    PushUndoCommand(command);
}

// --- Reverb ---

void SingerHeadItem::SwitchReverb(bool on) {
    const SingTrack* sing = sing_track();
    reverb_edit()->SetReverbOn(on);
    auto* command = new TrackReverbCmd(owner_, track_);
    // The old switch is taken to be the opposite of `on`, so this expects to be called for a real
    // change. Type and level are the same on both sides.
    command->SetOldValues(!on, sing->reverb_type(), sing->reverb_db());
    command->SetNewValues(on, sing->reverb_type(), sing->reverb_db());
    PushUndoCommand(command);
}

// Reaches the engine alone. The track keeps its level during the drag, which is what lets
// CommitReverbLevel compare with it and record it as the old value.
void SingerHeadItem::PreviewReverbLevel(float gain) {
    Singleton<AudioBridge>::Instance()->SetTrackReverb(track_->audio_track_id(), sing_track()->reverb_type(), gain);
}

void SingerHeadItem::CommitReverbLevel(float gain) {
    const SingTrack* sing = sing_track();
    // A level the bar shows as the one it had is no step: the engine and the
    // bar go back to the track's level.
    if (SameShownMixerValue(gain, sing->reverb_db())) {
        PreviewReverbLevel(sing->reverb_db());
        RefreshReverb();
        return;
    }
    auto* command = new TrackReverbCmd(owner_, track_);
    // Only the level differs between the two sides; the switch is recorded as on in both.
    command->SetOldValues(true, sing->reverb_type(), sing->reverb_db());
    command->SetNewValues(true, sing->reverb_type(), gain);
    PushUndoCommand(command);
}

void SingerHeadItem::OpenReverbMenu(bool checked) {
    if (!checked) {
        return;
    }
    auto* menu = new MenuSetReverb(sing_track()->reverb_type());
    connect(menu, &MenuSetReverb::SelectReverbType, this, &SingerHeadItem::ChooseReverbType);
    menu->move(reverb_edit()->mapToGlobal(QPoint(0, 15)));
    menu->show();
    // Should unchecking the button report back here, the test at the top ends that call and no
    // second menu opens.
    reverb_menu()->setChecked(false);
}

void SingerHeadItem::ChooseReverbType(int type) {
    const SingTrack* sing = sing_track();
    // Choosing the current type again would record a step that changes nothing.
    if (type == sing->reverb_type()) {
        return;
    }
    // A type is chosen with the switch as it stands: an engine whose reverb is
    // off stays off, and model and head keep showing the real switch.
    auto* command = new TrackReverbCmd(owner_, track_);
    command->SetOldValues(sing->is_reverb_open(), sing->reverb_type(), sing->reverb_db());
    command->SetNewValues(sing->is_reverb_open(), type, sing->reverb_db());
    PushUndoCommand(command);
}

// --- Track menu and colours ---

void SingerHeadItem::mouseReleaseEvent(QMouseEvent* event) {
    // The head's own menu only: the column's menu is for its empty space.
    event->accept();
    if (event->button() == Qt::RightButton) {
        ShowContextMenu();
    }
}

void SingerHeadItem::ShowContextMenu() {
    auto* menu = new QvMenu(this);
    // The menu is shown without blocking, so nobody waits here to delete it; it does so itself on
    // closing and takes the colour widget and its action along as children.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QvClipBoard* clipboard = Singleton<QvClipBoard>::Instance();
    connect(menu->addAction(tr("剪切")), &QAction::triggered, clipboard, &QvClipBoard::Cut);
    connect(menu->addAction(tr("复制")), &QAction::triggered, clipboard, &QvClipBoard::Copy);
    QAction* paste = menu->addAction(tr("粘贴"));
    // Decided when the menu opens: the entry is live only if the clipboard holds tracks at that
    // moment.
    paste->setEnabled(clipboard->content_type() == kClipTracks);
    connect(paste, &QAction::triggered, clipboard, &QvClipBoard::Paste);
    connect(menu->addAction(tr("克隆")), &QAction::triggered, clipboard, &QvClipBoard::Clone);
    connect(menu->addAction(tr("删除")), &QAction::triggered, clipboard, &QvClipBoard::Delete);
    menu->addSeparator();
    auto* colours = new CustomColorActionWidget(track_->color(), menu);
    auto* colour_action = new QWidgetAction(menu);
    colour_action->setDefaultWidget(colours);
    menu->addAction(colour_action);
    connect(colours, &CustomColorActionWidget::changeColor, this, &SingerHeadItem::CommitColour);
    connect(colours, &CustomColorActionWidget::clickMore, this, [this, menu] {
        ChooseMoreColours();
        // Closing lets the menu delete itself, together with the widget whose signal is being
        // handled, so it comes last.
        menu->close();
    });
    menu->move(QCursor::pos());
    menu->show();
}

// Turns the selected rows into tracks, highest row first, and drops rows the work does not have:
// rows 0, 2 and 5 in a work of four tracks give tracks 2 and 0. Without a work the list is empty.
QList<std::shared_ptr<Track>> SingerHeadItem::SelectedTracks() const {
    QList<int> rows = owner_->selected_track_indexes();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    QList<std::shared_ptr<Track>> tracks;
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    for (int row : rows) {
        if (work != nullptr && row >= 0 && row < work->track_count()) {
            tracks.append(work->GetTrack(row));
        }
    }
    return tracks;
}

// Colours all selected tracks in a single undo step: each track that changes gets a child command
// under one parent.
void SingerHeadItem::CommitColour(const QString& colour) {
    auto* parent = new QUndoCommand(QStringLiteral("设置轨道颜色"));
    for (const std::shared_ptr<Track>& track : SelectedTracks()) {
        if (track->color() == colour) {
            continue;
        }
        auto* command = new TrackColorCmd(owner_, track, parent);
        command->SetOldValues(track->color());
        command->SetNewValues(colour);
    }
    // With all tracks already in that colour, the empty parent would be an undo step without
    // effect. It was not pushed, so it is deleted here.
    if (parent->childCount() == 0) {
        delete parent;
        return;
    }
    PushUndoCommand(parent);
}

// Sets the colours directly, with no undo step. The lists run in parallel, so `colours` needs an
// entry for each track.
void SingerHeadItem::PreviewColourOfSelected(const QList<std::shared_ptr<Track>>& tracks,
                                             const QList<QString>& colours) {
    for (int i = 0; i < tracks.size(); ++i) {
        tracks[i]->set_color(colours[i]);
        emit owner_->SnTrackParamsUpdate(tracks[i]);
    }
    owner_->RepaintScene();
}

// Shows each colour tried on the selected tracks while the dialog is open, then records only the
// final one.
void SingerHeadItem::ChooseMoreColours() {
    const QList<std::shared_ptr<Track>> tracks = SelectedTracks();
    QList<QString> earlier;
    for (const std::shared_ptr<Track>& track : tracks) {
        earlier.append(track->color());
    }
    // The tracks are captured by value, so the preview and the restoring below work on the same
    // ones the earlier colours were read from.
    const QColor chosen = Chooser()(this, QColor(track_->color()), [this, tracks](const QColor& colour) {
        PreviewColourOfSelected(tracks, QList<QString>(tracks.size(), colour.name().toUpper()));
    });
    // Back to the earlier colours first, so one step leads from them to the new one.
    PreviewColourOfSelected(tracks, earlier);
    // An invalid colour means the choice was cancelled, and the tracks already have their earlier
    // colours back. QColor::name() gives lower-case digits; upper case matters because
    // CommitColour compares colours as text.
    if (chosen.isValid()) {
        CommitColour(chosen.name().toUpper());
    }
}

// --- Singer drop ---

void SingerHeadItem::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasFormat(QLatin1String(kSingerMime))) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // A head without a sing track accepts the drag as well but shows no hint, and DropSinger then
    // does nothing there.
    if (sing_track() != nullptr) {
        SetDropHint(SingerHeadLabel::kReplaceSinger);
    }
}

void SingerHeadItem::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    SetDropHint(SingerHeadLabel::kNoHint);
}

void SingerHeadItem::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasFormat(QLatin1String(kSingerMime))) {
        DropSinger(event);
    }
}

// Makes all its checks before changing anything, so a refused singer leaves the track as it was.
// The singer and the track's name then change in one undo step.
void SingerHeadItem::DropSinger(QDropEvent* event) {
    SingTrack* sing = sing_track();
    if (sing == nullptr) {
        return;
    }
    SetDropHint(SingerHeadLabel::kNoHint);
    const QString id = QString::fromUtf8(event->mimeData()->data(QLatin1String(kSingerMime)));
    // The track's own singer dropped back on it is no change.
    if (id == sing->ai_singer_id()) {
        return;
    }
    SingerRegistry* registry = Singleton<SingerRegistry>::Instance();
    const std::shared_ptr<AISinger> singer = registry->FindSinger(id);
    if (singer == nullptr) {
        return;
    }
    // A track that is not a rap track needs a singer who sings; a rap track needs one who raps,
    // checked next. A singer with both abilities fits either.
    if (!singer->is_singing() && !sing->is_rap_track()) {
        Singleton<QvToast>::Instance()->Show(kToastError, tr("该歌手暂不支持旋律演唱"));
        return;
    }
    if (!singer->is_rap() && sing->is_rap_track()) {
        Singleton<QvToast>::Instance()->Show(kToastError, tr("该歌手暂不支持rap演唱"));
        return;
    }
    // Accepted only now, so a drop turned down above is not reported as taken.
    event->accept();
    // The singer's colour comes with it and stays on undo.
    if (singer->metadata() != nullptr && !singer->metadata()->code().isEmpty()) {
        track_->set_color(singer->metadata()->code());
    }
    auto* parent = new QUndoCommand(QStringLiteral("替换轨道歌手"));
    auto* singer_command = new TrackSingerCmd(owner_, track_, parent);
    singer_command->SetOldValues(sing->ai_singer_id());
    singer_command->SetNewValues(id);
    QString new_name = track_->name();
    // A nameless singer renames nothing: an empty name would be put between every
    // character, or cut the old name out of the track's.
    const std::shared_ptr<AISinger> old_singer = registry->FindSinger(sing->ai_singer_id());
    if (old_singer != nullptr && !old_singer->name().isEmpty() && !singer->name().isEmpty()) {
        // Replaces each occurrence of the old singer's name: "Singer A 2" becomes "Singer B 2". A
        // name the user chose without it stays, and the name command then holds the same text on
        // both sides.
        new_name.replace(old_singer->name(), singer->name(), Qt::CaseSensitive);
    }
    auto* name_command = new TrackNameCmd(owner_, track_, parent);
    name_command->SetOldValues(track_->name());
    name_command->SetNewValues(new_name);
    PushUndoCommand(parent);
    owner_->RepaintScene();
}

}  // namespace quorvel
