// The track view's side of the editors' clipboard: track rows (focus 1) and
// patterns (focus 2). The clipboard has already checked that the operation may
// run; these handlers collect the selection and build the delete steps.
#include <QUndoCommand>

#include <functional>

#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/track/item/base_pattern_item.h"
#include "view/track/track_scene.h"
#include "view/track/track_state.h"
#include "view/undo/command/pattern/pattern_changed_cmd.h"
#include "view/undo/command/track/track_changed_cmd.h"
#include "works/bean/pattern_track.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

// A delete step with nothing in it leaves no entry on the stack.
void PushIfAny(QUndoCommand* parent) {
    if (parent->childCount() > 0) {
        emit Singleton<UndoModuleService>::Instance()->PushCommand(parent);
    } else {
        delete parent;
    }
}

// What cut, copy, paste, clone and delete do for one kind of selection.
struct ClipActions {
    std::function<void()> copy;
    std::function<void(bool is_clone)> paste;
    std::function<void()> remove;
};

// The operations tracks and patterns share; false for the others.
bool RunSharedOperate(int operate, const ClipActions& actions) {
    switch (operate) {
        case kClipCopy:
            actions.copy();
            return true;
        case kClipPaste:
            actions.paste(false);
            return true;
        case kClipDelete:
            actions.remove();
            return true;
        case kClipCut:
            actions.copy();
            actions.remove();
            return true;
        case kClipClone: {
            // The user's own clip is back once the clone is made.
            QvClipBoard* clipboard = Singleton<QvClipBoard>::Instance();
            clipboard->SaveContent();
            actions.copy();
            actions.paste(true);
            clipboard->RestoreContent();
            return true;
        }
        default:
            return false;
    }
}

void Refused(const QString& text) { TrackState::ShowToast(kToastError, text); }

// Scene items in the scene's own default order, which the pattern handler walks.
QList<BasePatternItem*> SelectedItemsInSceneOrder(QGraphicsScene* scene) {
    QList<BasePatternItem*> items;
    for (QGraphicsItem* graphics_item : scene->items()) {
        auto* item = dynamic_cast<BasePatternItem*>(graphics_item);
        if (item != nullptr && item->isSelected()) {
            items.append(item);
        }
    }
    return items;
}

}  // namespace

void TrackState::HandleTrackClipOperate(int focus, int operate) {
    if (focus != kClipTracks) {
        return;
    }
    QvClipBoard* clipboard = Singleton<QvClipBoard>::Instance();
    const std::shared_ptr<Work> work = CurrentWork();
    const int count = work == nullptr ? 0 : work->track_count();
    ClipActions actions;
    actions.copy = [&] {
        QList<std::shared_ptr<Track>> tracks;
        for (int i = 0; i < count; ++i) {
            if (selected_track_indexes_.contains(i)) {
                tracks.append(work->GetTrack(i));
            }
        }
        clipboard->CopyTracks(tracks);
    };
    actions.paste = [&](bool /*is_clone*/) {
        if (!clipboard->PasteTracks(this)) {
            Refused(tr("粘贴失败，超出最大轨道数量或类型不兼容"));
        }
    };
    // From the last row up, so every child's index holds when the children run
    // in order, and again backwards on undo.
    actions.remove = [&] {
        auto* parent = new QUndoCommand(tr("删除轨道"));
        for (int i = count - 1; i >= 0; --i) {
            if (selected_track_indexes_.removeOne(i)) {
                auto* command = new TrackChangedCmd(this, work->GetTrack(i), parent);
                command->SetValues(true, i);
            }
        }
        PushIfAny(parent);
    };
    if (RunSharedOperate(operate, actions)) {
        return;
    }
    if (operate == kClipSelectAll) {
        selected_track_indexes_.clear();
        for (int i = 0; i < count; ++i) {
            selected_track_indexes_.append(i);
        }
        emit SnSelectedTrackIndexChanged();
    } else if (operate == kClipDeselect) {
        selected_track_indexes_.clear();
        emit SnSelectedTrackIndexChanged();
    }
    // Tracks are not split.
}

void TrackState::HandlePatternClipOperate(int focus, int operate) {
    if (focus != kClipPatterns || scene_ == nullptr) {
        return;
    }
    QvClipBoard* clipboard = Singleton<QvClipBoard>::Instance();
    ClipActions actions;
    actions.copy = [&] {
        QList<std::shared_ptr<Pattern>> patterns;
        for (BasePatternItem* item : SelectedItemsInSceneOrder(scene_)) {
            patterns.append(item->pattern());
        }
        clipboard->CopyPatterns(patterns);
    };
    actions.paste = [&](bool is_clone) {
        if (!clipboard->PastePatterns(this, is_clone)) {
            Refused(tr("无法完成操作，类型不兼容或其他问题"));
        }
    };
    actions.remove = [&] {
        auto* parent = new QUndoCommand(tr("删除分片"));
        for (BasePatternItem* item : SelectedItemsInSceneOrder(scene_)) {
            auto* command = new PatternChangedCmd(this, item->track(), item->pattern(), parent);
            command->SetIsDelete(true);
        }
        PushIfAny(parent);
    };
    if (RunSharedOperate(operate, actions)) {
        return;
    }
    if (operate == kClipSplit) {
        if (!clipboard->SplitPatterns(this)) {
            Refused(tr("操作失败，无经过时间轴分片"));
        }
    } else if (operate == kClipSelectAll) {
        for (QGraphicsItem* item : scene_->items()) {
            if (dynamic_cast<BasePatternItem*>(item) != nullptr && !item->isSelected()) {
                item->setSelected(true);
            }
        }
    } else if (operate == kClipDeselect) {
        scene_->clearSelection();
    }
}

}  // namespace quorvel
