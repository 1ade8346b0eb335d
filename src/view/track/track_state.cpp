/*
 * Keeps one graphics item per pattern of the current work and a list of selected track rows, and
 * updates both as the model changes. Signals about tracks being added, removed or moved renumber
 * the rows, while the Sync methods create or delete items in the scene and in pattern_items_,
 * which have to agree. The view and both axes are set first, then BindScene connects them and
 * installs probes through which the clipboard and the transport ask about the selection. Selection
 * changes made on behalf of a job or a reorder run inside KeepPianoWhile, so the piano roll stays
 * where it is.
 */
#include "view/track/track_state.h"

#include <QGraphicsView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QUndoCommand>

#include <algorithm>
#include <functional>
#include <utility>

#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/service/piano_module_service.h"
#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/common/dialog_seams.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/base_graphics_widget.h"
#include "view/graphics/base_scrollbar.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/track_scale_y_axis.h"
#include "view/track/item/audio_pattern_item.h"
#include "view/track/item/sing_pattern_item.h"
#include "view/track/track_scene.h"
#include "view/track/track_widget.h"
#include "works/bean/pattern_track.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

// A rendered fragment arrived: the patterns show their new state.
constexpr int kFragmentDelivered = 4;

// Gives every selected row its new number (-1: the row is gone); true when any changed.
bool RenumberRows(QList<int>& rows, const std::function<int(int)>& renumber) {
    // Built in the old order, so the selection order survives. With rows 1 and 3 selected and row
    // 1 removed, 1 maps to -1 and drops out, 3 becomes 2, and the result is just 2.
    QList<int> renumbered;
    for (int row : rows) {
        const int now = renumber(row);
        if (now >= 0) {
            renumbered.append(now);
        }
    }
    if (renumbered == rows) {
        return false;
    }
    rows = renumbered;
    return true;
}

}  // namespace

// Both keys are dereferenced, so a null pattern must not reach the map; FindPatternItem and
// SyncPatternToScene screen it out first. Two pointers with equal identity count as the same key.
bool PatternByIdentity::operator()(const std::shared_ptr<Pattern>& a, const std::shared_ptr<Pattern>& b) const {
    return a->identity() < b->identity();
}

TrackState::TrackState(QObject* parent) : TrackStateInterface(parent) {
    QvClipBoard* clipboard = Singleton<QvClipBoard>::Instance();
    connect(clipboard, &QvClipBoard::ExcuteOperate, this,
            [this](int focus, int operate) { HandleTrackClipOperate(focus, operate); });
    connect(clipboard, &QvClipBoard::ExcuteOperate, this,
            [this](int focus, int operate) { HandlePatternClipOperate(focus, operate); });
    AudioControl* transport = Singleton<AudioControl>::Instance();
    connect(transport, &AudioControl::ImportAudio, this, [this, transport] {
        emit transport->ForcePause();
        ImportAudioForFileSelectDialog(nullptr, 0);
    });
    connect(transport, &AudioControl::ImportMidi, this, [this, transport] {
        emit transport->ForcePause();
        ImportMidiForFileSelectDialog(nullptr, 0);
    });
    // The selected rows name tracks: a track put in, taken out or moved by a
    // command leaves the selection on the tracks it was on.
    const auto follow = [this](const std::function<int(int)>& renumber) {
        if (RenumberRows(selected_track_indexes_, renumber)) {
            emit SnSelectedTrackIndexChanged();
        }
    };
    connect(this, &TrackState::AddSingerToList, this, [follow](int index, const std::shared_ptr<Track>&) {
        // Rows at or below the insertion point shift down by one: with rows 1 and 2 selected, a
        // track put in at 2 leaves 1 and 3 selected.
        follow([index](int row) { return row >= index ? row + 1 : row; });
    });
    // Told before the work lets the track go; the scene's sync comes after.
    connect(this, &TrackState::RemoveSingerToList, this, [this](int index, const std::shared_ptr<Track>&) {
        // RenumberRows stands left of the || so that it runs even when the flag is already set.
        // The change signal is held back here; SyncTrackToScene sends it.
        rows_renumbered_ = RenumberRows(selected_track_indexes_, [index](int row) {
                               return row == index ? -1 : (row > index ? row - 1 : row);
                           }) ||
                           rows_renumbered_;
    });
    connect(this, &TrackState::SnChangeTrackSingerIndex, this, [follow](int before, int after) {
        // The moved row takes its new place and the rows between close the gap. Moving 1 to 3
        // turns 1, 2, 3 into 3, 1, 2; moving 3 to 1 turns them into 2, 3, 1.
        follow([before, after](int row) {
            if (row == before) {
                return after;
            }
            if (before < row && row <= after) {
                return row - 1;
            }
            return after <= row && row < before ? row + 1 : row;
        });
    });
    connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnRepRenderingByWorkRendering, this,
            [this](const WorkRenderingResponseEvent& response) {
                if (response.type == kFragmentDelivered) {
                    RepaintScene();
                }
            });
}

// The probes capture this object but are held by singletons, so they have to be cleared before it
// goes.
TrackState::~TrackState() { ResetProbes(); }

std::shared_ptr<Work> TrackState::CurrentWork() { return Singleton<UserWorkCenter>::Instance()->CurrentWork(); }

int TrackState::CurrentTrackCount() {
    const std::shared_ptr<Work> work = CurrentWork();
    return work == nullptr ? 0 : work->track_count();
}

void TrackState::ShowToast(int level, const QString& text) {
    // With no toast function installed the message is dropped.
    if (const auto& toast = DialogSeams::Get().toast) {
        toast(level, text);
    }
}

int TrackState::TrackIndexOf(const std::shared_ptr<Track>& track) {
    const std::shared_ptr<Work> work = CurrentWork();
    return work == nullptr ? -1 : work->IndexOfTrack(track);
}

// Both axes must be set before this call, because connecting to a null axis makes no connection
// and the items would then miss its changes.
void TrackState::BindScene(TrackScene* scene) {
    scene_ = scene;
    connect(Singleton<AudioBridge>::Instance(), &AudioBridge::RefreshAudioPatternResult, this,
            [this](const std::shared_ptr<Pattern>& pattern) { RefreshItemsOfPattern(pattern); });
    connect(x_axis_, &BaseScale::ScaleChanged, this, &TrackState::RefreshAllPatternItems);
    connect(y_axis_, &TrackScaleYAxis::TrackHeightChanged, this, [this] {
        RefreshAllPatternItems();
        if (view_ != nullptr) {
            // Rows drawn at the old height may sit in the view's cached background, so the cache
            // is dropped before the viewport repaints.
            view_->resetCachedContent();
            view_->viewport()->update();
        }
    });
    connect(y_axis_, &BaseScale::ScaleChanged, this, &TrackState::RefreshAllPatternItems);
    InstallProbes();
}

void TrackState::UnbindScene() {
    scene_ = nullptr;
    // Only the pointers are forgotten here: the scene owns the items and destroys them itself.
    pattern_items_.clear();
}

void TrackState::InstallProbes() {
    QvClipBoard* clipboard = Singleton<QvClipBoard>::Instance();
    // The probes work out their answer at each call, so they follow later changes of scene, work
    // and selection without being installed again.
    clipboard->SetPatternSelectionProbe([this] { return scene_ != nullptr && !scene_->selectedItems().isEmpty(); });
    clipboard->SetTrackSelectionProbe([this] {
        const std::shared_ptr<Work> work = CurrentWork();
        const int count = work == nullptr ? 0 : work->track_count();
        for (int row : selected_track_indexes_) {
            // A selected row may lie outside the current work and then does not count: row 3 alone
            // gives false in a work of two tracks.
            if (row >= 0 && row < count) {
                return true;
            }
        }
        return false;
    });
    // The lowest selected singing row records, not the first selected.
    Singleton<AudioControl>::Instance()->SetTrackRecordProbe([this] {
        const std::shared_ptr<Work> work = CurrentWork();
        if (work == nullptr) {
            return false;
        }
        for (int i = 0; i < work->track_count(); ++i) {
            // Walks the work's rows rather than the selection list, so with singing rows 4 and 2
            // selected in that order, row 2 is taken. Answering true also sets the transport's
            // record track; answering false leaves that track as it was.
            if (selected_track_indexes_.contains(i) && work->GetTrack(i)->type() == Track::kSing) {
                Singleton<AudioControl>::Instance()->SetRecordTrack(work->GetTrack(i));
                return true;
            }
        }
        return false;
    });
}

void TrackState::ResetProbes() {
    QvClipBoard* clipboard = Singleton<QvClipBoard>::Instance();
    clipboard->SetTrackSelectionProbe(nullptr);
    clipboard->SetPatternSelectionProbe(nullptr);
    Singleton<AudioControl>::Instance()->SetTrackRecordProbe(nullptr);
}

// --- Items ---

QList<BasePatternItem*> TrackState::PatternItemsWhere(const std::function<bool(const BasePatternItem&)>& test) const {
    // The result follows the map's order, by pattern identity, not the order in which items were
    // selected or their place on screen.
    QList<BasePatternItem*> items;
    for (const auto& [pattern, item] : pattern_items_) {
        if (test(*item)) {
            items.append(item);
        }
    }
    return items;
}

QList<BasePatternItem*> TrackState::SelectedPatternItems() const {
    return PatternItemsWhere([](const BasePatternItem& item) { return item.isSelected(); });
}

QList<BasePatternItem*> TrackState::DraggedPatternItems() const {
    return PatternItemsWhere([](const BasePatternItem& item) { return item.in_drag(); });
}

QList<PatternEditInterface*> TrackState::SelectedPatternEdits() const {
    QList<PatternEditInterface*> edits;
    for (BasePatternItem* item : SelectedPatternItems()) {
        edits.append(item);
    }
    return edits;
}

void TrackState::ClearPatternSelection() {
    if (scene_ != nullptr) {
        scene_->clearSelection();
    }
}

BasePatternItem* TrackState::FindPatternItem(const std::shared_ptr<Pattern>& pattern) const {
    // A null pattern goes straight to end(), since the map's comparison would dereference it.
    const auto found = pattern == nullptr ? pattern_items_.end() : pattern_items_.find(pattern);
    return found == pattern_items_.end() ? nullptr : found->second;
}

void TrackState::SelectOnlyPatternItem(const std::shared_ptr<Pattern>& pattern) {
    BasePatternItem* item = FindPatternItem(pattern);
    if (item == nullptr || scene_ == nullptr) {
        return;
    }
    // Clearing and selecting are two selection changes, and both have to happen while the piano
    // sync is off.
    KeepPianoWhile([this, item] {
        scene_->clearSelection();
        item->setSelected(true);
    });
}

void TrackState::KeepPianoWhile(const std::function<void()>& change) {
    // The earlier value is put back rather than true, so in nested calls the sync stays off until
    // the outermost one ends.
    const bool before = sync_piano_on_select_;
    sync_piano_on_select_ = false;
    change();
    sync_piano_on_select_ = before;
}

// Drops the row without sending SnSelectedTrackIndexChanged; an index that is not selected changes
// nothing.
void TrackState::RemoveSelectedTrackIndex(int index) { selected_track_indexes_.removeOne(index); }

void TrackState::RefreshAllPatternItems() {
    for (const auto& [pattern, item] : pattern_items_) {
        item->RefreshGeometry();
    }
}

void TrackState::RefreshItemsOfPattern(const std::shared_ptr<Pattern>& pattern) {
    if (BasePatternItem* item = FindPatternItem(pattern)) {
        item->RefreshGeometry();
    }
}

void TrackState::RefreshPatternItem(const std::shared_ptr<Pattern>& pattern) {
    RefreshItemsOfPattern(pattern);
    if (pattern != nullptr && pattern->type() == Pattern::kSing) {
        const auto sing = std::static_pointer_cast<SingPattern>(pattern);
        // The notes are validated before the piano module is told, so it updates from the checked
        // pattern. Without a work the check is skipped but the update still goes out.
        if (const std::shared_ptr<Work> work = CurrentWork()) {
            work->ValidateNotes(sing);
        }
        emit Singleton<PianoModuleService>::Instance()->UpdatePattern(sing);
    }
}

void TrackState::RemovePatternItem(const std::shared_ptr<Pattern>& pattern) {
    BasePatternItem* item = FindPatternItem(pattern);
    if (item == nullptr || scene_ == nullptr) {
        return;
    }
    // Order matters: the item is deselected while the scene and the map still hold it, and it
    // leaves both before it is deleted. removeItem hands ownership back to the caller, hence the
    // delete. A pattern without an item returned above, so removing it twice does no harm.
    item->setSelected(false);
    scene_->removeItem(item);
    pattern_items_.erase(pattern);
    delete item;
}

void TrackState::RepaintScene() {
    if (scene_ != nullptr) {
        scene_->update();
    }
}

// --- Following the model ---

void TrackState::ResizeView() {
    if (view_ != nullptr) {
        SendResizeEvent(view_);
    }
}

void TrackState::ScrollTracksIntoView(const QList<std::shared_ptr<Track>>& tracks) {
    if (view_ == nullptr || scene_ == nullptr) {
        return;
    }
    // The view keeps its place in time; the horizontal bar lies over the rows' bottom.
    const double x = view_->mapToScene(view_->viewport()->rect().center()).x();
    const BaseScrollbar* bar = view_->hor_scrollbar();
    // From the bar's top edge to the viewport's bottom: the bar sits a little
    // above the view's edge.
    const QRect viewport = view_->viewport()->geometry();
    // How much of the viewport's bottom the bar covers: a viewport from 0 with height 600 and a
    // bar whose top is at 580 give 20. A hidden bar, or one starting below the viewport, gives 0.
    const int margin =
        bar != nullptr && !bar->isHidden() ? std::max(0, viewport.y() + viewport.height() - bar->geometry().top()) : 0;
    const int row_height = scene_->RowHeight();
    // Goes from last to first, because each call may scroll away what the one before showed; the
    // first track is handled last and so ends up visible. The rectangle has no width and lies at
    // the current centre, which keeps the horizontal position.
    for (auto it = tracks.crbegin(); it != tracks.crend(); ++it) {
        const int row = TrackIndexOf(*it);
        // A track that is no longer in the work has row -1 and is passed over.
        if (row >= 0) {
            view_->ensureVisible(QRectF(x, row * row_height + scene_->TopOffset(), 0.0, row_height), 0, margin);
        }
    }
}

void TrackState::SyncAllTrackToScene(bool is_new_works) {
    if (scene_ == nullptr) {
        return;
    }
    const auto rebuild = [this] {
        // The map is emptied before clear() deletes the items, so a lookup made during the
        // clearing cannot find a dying item.
        pattern_items_.clear();
        scene_->clear();
        const std::shared_ptr<Work> work = CurrentWork();
        if (work != nullptr) {
            for (const std::shared_ptr<Track>& track : work->tracks()) {
                SyncTrackToScene(track, false);
            }
        }
    };
    if (!is_new_works) {
        // The same work with its rows in another order: the new items keep the
        // selection of the old ones, and the piano roll the pattern it shows.
        QList<std::shared_ptr<Pattern>> selected;
        // Patterns are remembered instead of items because the rebuild deletes every item; the
        // shared pointers stay valid across it.
        for (BasePatternItem* item : SelectedPatternItems()) {
            selected.append(item->pattern());
        }
        KeepPianoWhile([&] {
            rebuild();
            for (const std::shared_ptr<Pattern>& pattern : selected) {
                // A pattern that got no new item in the rebuild simply drops out of the selection.
                if (BasePatternItem* item = FindPatternItem(pattern)) {
                    item->setSelected(true);
                }
            }
        });
        ResizeView();
        return;
    }
    rebuild();
    x_axis_->set_scale_factor(1.0);
    if (view_ != nullptr) {
        view_->ScrollTickToViewX(0, 0);
        // From its first track too: the rows the last work was scrolled to
        // would hide the new work's first tracks.
        view_->verticalScrollBar()->setValue(0);
    }
    // Sent only on the new-work path; the reorder path above returns without it.
    emit SnSyncTracksToSingerList();
    // The item first in stacking order opens in the piano roll when it sings.
    const QList<QGraphicsItem*> items = scene_->items(Qt::AscendingOrder);
    auto* first = items.isEmpty() ? nullptr : dynamic_cast<BasePatternItem*>(items.first());
    if (first != nullptr) {
        // Just this one item is tried: if it belongs to an audio track, nothing is selected or
        // opened here, even when singing patterns follow. The type check is also what the two
        // static casts below rely on.
        if (first->track()->type() == Track::kSing) {
            first->setSelected(true);
            emit Singleton<PianoModuleService>::Instance()->SwitchPattern(
                std::static_pointer_cast<SingTrack>(first->track()),
                std::static_pointer_cast<SingPattern>(first->pattern()));
        }
    }
    ResizeView();
}

void TrackState::SyncTrackToScene(const std::shared_ptr<Track>& track, bool is_delete) {
    // A track that holds no patterns casts to null and has no items to sync, but the rows and the
    // view below are still brought up to date.
    const auto holder = std::dynamic_pointer_cast<PatternTrack>(track);
    if (holder != nullptr) {
        for (const std::shared_ptr<Pattern>& pattern : holder->patterns()) {
            SyncPatternToScene(track, pattern, is_delete, false);
        }
    }
    // Taking the flag and clearing it in one step sends the held-back signal once, however many
    // tracks are synced afterwards.
    if (std::exchange(rows_renumbered_, false)) {
        emit SnSelectedTrackIndexChanged();
    }
    // The tracks below moved a row: their items follow.
    RefreshAllPatternItems();
    ResizeView();
}

void TrackState::SyncPatternToScene(const std::shared_ptr<Track>& track, const std::shared_ptr<Pattern>& pattern,
                                    bool is_delete, bool need_select) {
    if (is_delete) {
        // Removal works from the pattern alone, so the track is not looked at on this path.
        RemovePatternItem(pattern);
        RepaintScene();
        return;
    }
    const auto holder = std::dynamic_pointer_cast<PatternTrack>(track);
    // A pattern that already has an item is left as it is, so syncing the same track again makes
    // no duplicates.
    if (scene_ == nullptr || holder == nullptr || pattern == nullptr || FindPatternItem(pattern) != nullptr) {
        RepaintScene();
        return;
    }
    BasePatternItem* item = nullptr;
    if (pattern->type() == Pattern::kSing) {
        item = new SingPatternItem(this, holder, pattern);
    } else {
        item = new AudioPatternItem(this, holder, pattern);
    }
    // Entered in the map before addItem, so that anything reacting to the item's arrival can
    // already find it. Geometry is refreshed once the item is in the scene, and selection comes
    // last so that the scene counts it.
    pattern_items_.emplace(pattern, item);
    pattern->is_dirty = true;
    scene_->addItem(item);
    item->RefreshGeometry();
    if (need_select) {
        item->setSelected(true);
    }
    RepaintScene();
}

void TrackState::CommitPatternEdits(bool with_texts, QUndoCommand* parent) {
    // This call takes over the parent command, given or made here: it is either pushed or deleted,
    // so the caller must not use it afterwards.
    if (parent == nullptr) {
        parent = new QUndoCommand;
    }
    if (scene_ != nullptr) {
        for (QGraphicsItem* graphics_item : scene_->items()) {
            // The scene may hold items that are not patterns; the cast skips them.
            if (auto* item = dynamic_cast<BasePatternItem*>(graphics_item)) {
                item->CommitEdit(with_texts, parent);
            }
        }
    }
    // An edit that changed nothing leaves no children, and pushing it would add an empty undo
    // step. Children the caller attached beforehand count too, so such a parent is pushed even
    // when no item adds to it.
    if (parent->childCount() > 0) {
        emit Singleton<UndoModuleService>::Instance()->PushCommand(parent);
    } else {
        delete parent;
    }
}

void TrackState::ExpandWorksDurationWhenNeed(int end) {
    // Without a bound scene the request is ignored.
    if (scene_ != nullptr) {
        scene_->ExpandWorksDurationWhenNeed(end);
    }
}

}  // namespace quorvel
