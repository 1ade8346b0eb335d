/*
 * Turns mouse, drag and paint events on the track view into selection, pattern creation and file
 * imports. Scene y decides the target: the control lanes at the top go to the lane router, and
 * below them y maps through the y axis offset and row height to a track of the current work. The
 * state shared with the view holds the selected rows, which are rebuilt from the selected pattern
 * items or from a press on empty space, then announced by a signal that repaints the highlight. A
 * file drag fills the drop fields on enter, refreshes tick and row on each move, and is carried
 * out on drop; the foreground preview reads the same fields.
 */
#include "view/track/track_scene.h"

#include <QFileInfo>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <algorithm>

#include "models/service/create_module_service.h"
#include "models/service/piano_module_service.h"
#include "util/constants.h"
#include "util/singleton.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/common/qv_menu.h"
#include "view/common/qv_toast.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/base_graphics_widget.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/track_scale_y_axis.h"
#include "view/track/control_area_height.h"
#include "view/track/control_area_op.h"
#include "view/track/item/base_pattern_item.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "works/bean/audio_track.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

// Twelve quarter notes of room after the content that grew past the work.
constexpr int kExpandMargin = 5760;
constexpr int kPreviewBarWidth = 2;

// Spelled in lower case without a dot, because the lookup is an exact match on what LowerSuffix
// returns.
const QStringList& MidiSuffixes() {
    static const QStringList suffixes{QStringLiteral("mid"), QStringLiteral("midi")};
    return suffixes;
}

const QStringList& WorkSuffixes() {
    static const QStringList suffixes{QStringLiteral("qvp"), QStringLiteral("qvp3"), QStringLiteral("txt"),
                                      QStringLiteral("json")};
    return suffixes;
}

// Expects a suffix already in lower case. The lists are tried in order, audio first, so a suffix
// added to two of them takes the earlier kind.
int KindOfSuffix(const QString& suffix) {
    if (AudioFileSuffixes().contains(suffix)) {
        return TrackScene::kDragAudio;
    }
    if (MidiSuffixes().contains(suffix)) {
        return TrackScene::kDragMidi;
    }
    if (WorkSuffixes().contains(suffix)) {
        return TrackScene::kDragWork;
    }
    return TrackScene::kDragNone;
}

// Only the part after the last dot counts: "Take.1.MID" gives "mid", and a name without a dot
// gives an empty suffix, which matches neither the MIDI nor the work list.
QString LowerSuffix(const QUrl& url) { return QFileInfo(url.fileName()).suffix().toLower(); }

bool IsPlaying() { return Singleton<AudioControl>::Instance()->IsPlaying(); }

}  // namespace

// The state learns of the scene before the lane router is built from both. The destructor undoes
// the binding.
TrackScene::TrackScene(TrackState* state, QObject* parent) : QvGraphicsScene(state->x_axis(), parent), state_(state) {
    state_->BindScene(this);
    set_control_area_op(new ControlAreaOp(state_, this));
    connect(this, &QGraphicsScene::selectionChanged, this, &TrackScene::UpdateSelectTracks);
    // The row highlight is part of the background, so a view that caches its background would keep
    // showing the old rows after update() alone. The view may not be set yet, hence the check.
    connect(state_, &TrackState::SnSelectedTrackIndexChanged, this, [this] {
        if (state_->view() != nullptr) {
            state_->view()->resetCachedContent();
        }
        update();
        emit Singleton<QvClipBoard>::Instance()->RefreshOperateCanUse();
    });
    connect(Singleton<AudioBridge>::Instance(), &AudioBridge::SnModifyPatternToExpand, this,
            &TrackScene::ExpandWorksDurationWhenNeed);
}

TrackScene::~TrackScene() {
    // Items removed while the scene goes must not call back into the state.
    disconnect(this, &QGraphicsScene::selectionChanged, this, &TrackScene::UpdateSelectTracks);
    // Runs after the disconnect and before the base destructor removes the items, while this
    // object is still a complete TrackScene.
    state_->UnbindScene();
}

int TrackScene::TrackCount() const {
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    return work == nullptr ? 0 : work->track_count();
}

// Null means that no track is there. Callers also ask for row TrackCount(), the free space under
// the last track, and treat null as a request for a new track or as nothing to do.
std::shared_ptr<Track> TrackScene::TrackAtRow(int row) const {
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    return work == nullptr ? nullptr : work->GetTrack(row);
}

// The fraction is cut off here once, so hit tests, highlight and preview all use the same whole
// height. Using UnitPixels() directly in one of them would make it drift further off with each
// row.
int TrackScene::RowHeight() const { return static_cast<int>(state_->y_axis()->UnitPixels()); }

double TrackScene::TopOffset() const { return state_->y_axis()->offset_y(); }

// With an offset of 30 and rows of 70, y 170 gives (170 - 30) / 70 = 2. The cast cuts toward zero,
// so y 10 gives 0 as well; callers that must tell this strip from the first row also compare y
// with TopOffset().
int TrackScene::RowAt(double y) const { return static_cast<int>((y - TopOffset()) / RowHeight()); }

// One row more than there are tracks, which leaves free space to click or drop on: 3 tracks of 70
// with an offset of 30 give 70 * 4 + 30 = 310.
double TrackScene::SceneHeight() const { return RowHeight() * (TrackCount() + 1) + TopOffset(); }

bool TrackScene::IsOnLanes(double y) const { return y < ControlAreaHeight(false); }

// --- Selection ---

void TrackScene::UpdateSelectTracks() {
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    QList<int>& rows = state_->selected_track_indexes();
    // This is the state's own list, edited in place, so the change signal has to wait until the
    // loop has refilled it.
    rows.clear();
    for (const auto& [pattern, item] : state_->pattern_items()) {
        // Selected patterns are raised above the ones they overlap. This comes before the work
        // check, so stacking is right even when no work is open.
        item->setZValue(item->isSelected() ? 1 : 0);
        if (!item->isSelected() || work == nullptr) {
            continue;
        }
        const int row = work->IndexOfTrack(work->FindTrack(pattern->id.track_id));
        // Two selected patterns of one track add its row once, and a track that the work does not
        // hold is left out. The rows follow the order of the pattern items, not that of the
        // tracks.
        if (row >= 0 && !rows.contains(row)) {
            rows.append(row);
        }
    }
    emit state_->SnSelectedTrackIndexChanged();
    SelectPatternToPiano();
}

void TrackScene::SelectPatternToPiano() {
    if (!state_->sync_piano_on_select()) {
        return;
    }
    PianoModuleService* piano = Singleton<PianoModuleService>::Instance();
    const QList<BasePatternItem*> selected = state_->SelectedPatternItems();
    // Only the first selected pattern counts. The type test must precede the casts below, which
    // are unchecked; an audio pattern or an empty selection falls through to the null pair.
    if (!selected.isEmpty() && selected.first()->pattern()->type() == Pattern::kSing) {
        BasePatternItem* first = selected.first();
        emit piano->SwitchPattern(std::static_pointer_cast<SingTrack>(first->track()),
                                  std::static_pointer_cast<SingPattern>(first->pattern()));
        return;
    }
    emit piano->SwitchPattern(nullptr, nullptr);
}

void TrackScene::SelectTrackAt(double y) {
    // With items selected, the rows already come from UpdateSelectTracks and must stay as they
    // are.
    if (!selectedItems().isEmpty()) {
        return;
    }
    QList<int>& rows = state_->selected_track_indexes();
    rows.clear();
    const int row = RowAt(y);
    // A press under the last track leaves the list empty, so it deselects the track. The test on y
    // is needed because RowAt gives 0 just above the first row too.
    if (y >= TopOffset() && row < TrackCount()) {
        rows.append(row);
    }
    emit state_->SnSelectedTrackIndexChanged();
}

void TrackScene::ExpandWorksDurationWhenNeed(int end) {
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    // The work only grows here. With a duration of 8000, an end of 10000 sets 10000 + 5760 =
    // 15760, while an end of 8000 or less changes nothing.
    if (work == nullptr || work->duration() >= end) {
        return;
    }
    // Set before the view and the piano roll are told, so that they find the new duration when
    // they react.
    work->set_duration(end + kExpandMargin);
    if (state_->view() != nullptr) {
        SendResizeEvent(state_->view());
    }
    emit Singleton<PianoModuleService>::Instance()->ExpandWorksDurationWhenNeed();
}

// --- Mouse routing ---

void TrackScene::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (IsOnLanes(event->scenePos().y())) {
        // The base would clear the selection for a press on no item, which
        // deselects the track and empties the piano roll.
        if (control_area_op_ != nullptr) {
            control_area_op_->MousePress(event);
        }
        return;
    }
    // The base goes first because it updates the item selection, and SelectTrackAt depends on the
    // result.
    QGraphicsScene::mousePressEvent(event);
    SelectTrackAt(event->scenePos().y());
}

void TrackScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    QGraphicsScene::mouseMoveEvent(event);
    // Moves reach the router wherever the pointer is, so a drag begun on a lane can go on below
    // the lanes. The release is passed on in the same way.
    if (control_area_op_ != nullptr) {
        control_area_op_->MouseMove(event);
    }
}

void TrackScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    // A release the base hands to an item comes back accepted.
    event->ignore();
    QGraphicsScene::mouseReleaseEvent(event);
    if (control_area_op_ != nullptr) {
        control_area_op_->MouseRelease(event);
    }
    if (IsOnLanes(event->scenePos().y())) {
        return;
    }
    // An item that accepted the release has dealt with it, so the menu opens only for a right
    // click nobody took.
    if (event->button() == Qt::RightButton && !event->isAccepted()) {
        ShowSpaceMenu(event);
    }
}

void TrackScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    QGraphicsScene::mouseDoubleClickEvent(event);
    if (IsOnLanes(event->scenePos().y())) {
        if (control_area_op_ != nullptr) {
            control_area_op_->MouseDoubleClick(event);
        }
        return;
    }
    // A new pattern needs a left double click on empty space, with nothing selected and playback
    // stopped.
    if (event->button() != Qt::LeftButton || !items(event->scenePos()).isEmpty() || !selectedItems().isEmpty() ||
        IsPlaying()) {
        return;
    }
    const std::shared_ptr<Track> track = TrackAtRow(RowAt(event->scenePos().y()));
    if (track == nullptr || event->scenePos().y() < TopOffset()) {
        return;
    }
    const int tick = state_->x_axis()->PixelToTick(event->scenePos().x());
    if (track->type() == Track::kSing) {
        state_->CreateNewSingPattern(std::static_pointer_cast<SingTrack>(track), tick);
    } else {
        state_->ImportAudioForFileSelectDialog(std::static_pointer_cast<AudioTrack>(track), tick);
    }
}

void TrackScene::ShowSpaceMenu(QGraphicsSceneMouseEvent* event) {
    // The same conditions as for creating by double click, apart from the button, which the caller
    // has checked.
    if (!items(event->scenePos()).isEmpty() || !selectedItems().isEmpty() || IsPlaying()) {
        return;
    }
    const int row = RowAt(event->scenePos().y());
    const std::shared_ptr<Track> track = row >= 0 ? TrackAtRow(row) : nullptr;
    // UnitPixels() is the width of one tick: x 120 at 0.25 pixels per tick gives tick 480.
    const int tick = static_cast<int>(event->scenePos().x() / state_->x_axis()->UnitPixels());
    auto* menu = new QvMenu;
    // The menu has no parent, so closing it is what frees it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions capture this pointer instead of the scene, and the state is also their
    // connection context, so they are cut off if the state goes first.
    TrackState* state = state_;
    if (track != nullptr && track->type() == Track::kSing) {
        const auto sing = std::static_pointer_cast<SingTrack>(track);
        connect(menu->addAction(tr("新建分片")), &QAction::triggered, state,
                [state, sing, tick] { state->CreateNewSingPattern(sing, tick); });
    }
    // Under the last track both import actions appear. The cast of a null track stays null, which
    // passes "no track chosen" on to the import.
    if (track == nullptr || track->type() == Track::kSing) {
        const auto sing = std::static_pointer_cast<SingTrack>(track);
        connect(menu->addAction(tr("导入MIDI")), &QAction::triggered, state,
                [state, sing, tick] { state->ImportMidiForFileSelectDialog(sing, tick); });
    }
    if (track == nullptr || track->type() == Track::kAudio) {
        const auto audio = std::static_pointer_cast<AudioTrack>(track);
        connect(menu->addAction(tr("导入音频")), &QAction::triggered, state,
                [state, audio, tick] { state->ImportAudioForFileSelectDialog(audio, tick); });
    }
    menu->addSeparator();
    QvClipBoard* clipboard = Singleton<QvClipBoard>::Instance();
    QAction* paste = menu->addAction(tr("粘贴"));
    paste->setEnabled(clipboard->content_type() == kClipPatterns);
    connect(paste, &QAction::triggered, clipboard, &QvClipBoard::Paste);
    menu->move(event->screenPos());
    menu->show();
}

// --- File drops ---

QString TrackScene::DropPreviewText(int row) const {
    // Clamped just as the drop does it: with 3 tracks, row 7 becomes 3, the free space, and row -1
    // becomes 0.
    const std::shared_ptr<Track> track = TrackAtRow(std::clamp(row, 0, TrackCount()));
    const bool midi = drag_kind_ == kDragMidi;
    if (track == nullptr) {
        return midi ? (is_flow_ ? tr("导入节奏型") : tr("导入midi")) : tr("导入音频");
    }
    if (track->type() == Track::kAudio) {
        return midi ? (is_flow_ ? tr("该轨道不支持节奏型导入") : tr("该轨道不支持midi导入")) : tr("导入音频");
    }
    // Audio tracks have returned above, so the unchecked cast relies on every other track being a
    // SingTrack.
    if (static_cast<const SingTrack&>(*track).is_rap_track()) {
        return midi ? (is_flow_ ? tr("导入节奏型") : tr("导入midi")) : tr("该轨道不支持音频导入");
    }
    if (is_flow_) {
        return tr("该轨道不支持节奏型导入");
    }
    return midi ? tr("导入midi") : tr("该轨道不支持音频导入");
}

void TrackScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime == nullptr || !mime->hasUrls() || mime->urls().isEmpty()) {
        return;
    }
    // The kind comes from the first file; a drag none of whose files is known is left alone.
    const QList<QUrl> urls = mime->urls();
    // A mixed drag passes this test if one file is known, yet the kind is taken from the first
    // file alone: "a.png" with "b.mid" ends as kDragNone below and is not accepted.
    const bool any_known = std::any_of(urls.begin(), urls.end(),
                                       [](const QUrl& url) { return KindOfSuffix(LowerSuffix(url)) != kDragNone; });
    if (!any_known) {
        return;
    }
    drop_file_path_ = urls.first().toLocalFile();
    drop_paths_.clear();
    for (const QUrl& url : urls) {
        drop_paths_.append(url.toLocalFile());
    }
    // These are properties the drag source may set on the mime data. A drag without them gives
    // false for both flags, a tempo of 0 and an empty title.
    const QString type = mime->property("type").toString();
    is_beat_ = type == QStringLiteral("beat");
    is_flow_ = type == QStringLiteral("flow");
    material_bpm_ = mime->property("bpm").toFloat();
    material_title_ = mime->property("title").toString();
    drag_kind_ = KindOfSuffix(LowerSuffix(urls.first()));
    if (drag_kind_ == kDragNone) {
        return;
    }
    drop_tick_ = state_->x_axis()->PixelToTick(event->scenePos().x());
    drop_row_ = RowAt(event->scenePos().y());
    event->acceptProposedAction();
    event->accept();
    update();
}

void TrackScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event) {
    // The base is not called, since it would offer the drag to the items under the pointer instead
    // of to the row.
    if (drag_kind_ == kDragNone) {
        return;
    }
    drop_tick_ = state_->x_axis()->PixelToTick(event->scenePos().x());
    drop_row_ = RowAt(event->scenePos().y());
    update();
    event->acceptProposedAction();
    event->accept();
}

void TrackScene::dragLeaveEvent(QGraphicsSceneDragDropEvent* /*event*/) {
    // Resetting the kind is enough to hide the preview, as the foreground draws it only for audio
    // and MIDI drags.
    drag_kind_ = kDragNone;
    update();
}

void TrackScene::dropEvent(QGraphicsSceneDragDropEvent* event) {
    drop_row_ = std::clamp(drop_row_, 0, TrackCount());
    const std::shared_ptr<Track> track = TrackAtRow(drop_row_);
    // Free space takes either kind, while an existing track takes only its own: MIDI on a sing
    // track, audio on an audio track.
    bool allowed = track == nullptr || (track->type() == Track::kSing && drag_kind_ == kDragMidi) ||
                   (track->type() == Track::kAudio && drag_kind_ == kDragAudio);
    // Among the sing tracks, flow material goes to rap tracks only, matching what the preview text
    // says.
    if (allowed && is_flow_ && track != nullptr && track->type() == Track::kSing &&
        !static_cast<const SingTrack&>(*track).is_rap_track()) {
        allowed = false;
    }
    // Beat material starts at the beginning of the work wherever it is dropped; the preview bar is
    // moved there too.
    if (is_beat_) {
        drop_tick_ = 0;
    }
    // Below the last track a MIDI import makes its own tracks, so a full work
    // refuses it as the material library and the MIDI chooser do.
    if (allowed && drag_kind_ == kDragMidi && track == nullptr && TrackCount() >= TrackState::kMaxTrackCount) {
        TrackState::ShowToast(kToastError, tr("超出最大轨道限制"));
        allowed = false;
    }
    if (allowed && drag_kind_ == kDragMidi) {
        const auto sing = std::static_pointer_cast<SingTrack>(track);
        // Each file is handed the same track and tick, so several files are not laid end to end
        // here.
        for (const QString& path : drop_paths_) {
            state_->HandleMidiImport(path, sing, drop_tick_, is_flow_, material_title_);
        }
    } else if (allowed && drag_kind_ == kDragAudio) {
        const auto audio = std::static_pointer_cast<AudioTrack>(track);
        for (const QString& path : drop_paths_) {
            state_->HandleAudioImport(path, audio, drop_tick_, is_beat_, material_bpm_);
        }
    } else if (drag_kind_ == kDragWork) {
        // A work file opens whatever row it lands on, so the track rules above do not apply, and
        // only the first file of the drag is used.
        emit Singleton<CreateModuleService>::Instance()->SnOpenDropWorks(drop_file_path_);
    }
    event->acceptProposedAction();
    drag_kind_ = kDragNone;
    update();
}

// --- Painting ---

void TrackScene::drawBackground(QPainter* painter, const QRectF& rect) {
    const QRectF area = sceneRect();
    const int count = TrackCount();
    painter->save();
    painter->setOpacity(0.05);
    // The selected rows may outlast the tracks they named, so any row outside the current work is
    // skipped.
    for (int row : state_->selected_track_indexes()) {
        if (row >= 0 && row < count) {
            // Drawn before the base paints, so that its background lies over the highlight. Row 2
            // with a height of 70 and an offset of 30 starts at 2 * 70 + 30 = 170.
            painter->fillRect(QRectF(area.left(), row * RowHeight() + TopOffset(), area.width(), RowHeight()),
                              QColor(QStringLiteral("#E9E9E9")));
        }
    }
    painter->restore();
    QvGraphicsScene::drawBackground(painter, rect);
}

void TrackScene::drawForeground(QPainter* painter, const QRectF& rect) {
    QvGraphicsScene::drawForeground(painter, rect);
    // Comes before the early return below, because the lanes are painted on every pass and not
    // just during a drag.
    if (control_area_op_ != nullptr) {
        control_area_op_->Paint(painter, rect);
    }
    if (drag_kind_ != kDragAudio && drag_kind_ != kDragMidi) {
        return;
    }
    const int row = std::clamp(drop_row_, 0, TrackCount());
    if (is_beat_) {
        // Written back to the field, since each drag move sets the tick from the pointer again.
        drop_tick_ = 0;
    }
    const double x = drop_tick_ * state_->x_axis()->UnitPixels();
    const double y = row * RowHeight() + TopOffset();
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawRect(QRectF(x, y, kPreviewBarWidth, RowHeight()));
    QFont font;
    font.setPointSize(12);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // The point is the left end of the text baseline, 10 right of the bar's left edge and 15 below
    // the row's top. The unclamped row is fine here, as DropPreviewText clamps it to the same row.
    painter->drawText(QPoint(static_cast<int>(x) + 10, static_cast<int>(y) + 15), DropPreviewText(drop_row_));
    painter->restore();
}

}  // namespace quorvel
