#include "view/piano/piano_state.h"

#include <QGraphicsScene>
#include <QScrollBar>
#include <QTimer>
#include <QUndoCommand>
#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "models/log/log_line.h"
#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_response_event.h"
#include "models/service/piano_module_service.h"
#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/view_mapping.h"
#include "view/piano/edit_word_manager.h"
#include "view/piano/note_edit_commands.h"
#include "view/piano/note_move_op.h"
#include "view/piano/midi_input_op.h"
#include "view/piano/note_guide_op.h"
#include "view/piano/piano_scene.h"
#include "view/piano/piano_widget.h"
#include "view/piano/scene_bar_index.h"
#include "view/piano/sing_note_item.h"
#include "view/undo/command/note/note_batch.h"
#include "view/undo/command/params/segment_command.h"
#include "works/bean/curve_container.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"

namespace quorvel {
namespace {

// Answers after which the work's prediction caches may hold other values: a
// fragment's parameters arrived, or a request ended, which also clears the
// predictions of notes that are gone without a fragment answer of its own.
bool ChangesPredictions(int response_type) {
    return response_type == kFragmentParametersResponse || response_type == kSingingDoneResponse ||
           response_type == kParametersDoneResponse;
}
constexpr double kCentrePitchWithoutNotes = 63.5;
// How long after the last zoom the items away from the view are moved.
constexpr int kPlaceWaitingAfterMs = 250;
// What a note's item may reach beyond its body, besides its consonant and
// breath: the breath mark's half width to the left, the invalid note's message
// to the right (px).
constexpr double kItemReachLeft = 8.0;
constexpr double kItemReachRight = 120.0;
// Around the pointer, what a pointer event asks about (px).
constexpr double kPointerReach = 2.0;

}  // namespace

PianoState::PianoState(QObject* parent)
    : QObject(parent), note_guide_(new NoteGuideOp(this)), scene_bars_(std::make_unique<SceneBarIndex>()) {
    InitMidiRecord();
    place_timer_ = new QTimer(this);
    place_timer_->setSingleShot(true);
    place_timer_->setInterval(kPlaceWaitingAfterMs);
    connect(place_timer_, &QTimer::timeout, this, &PianoState::PlaceWaitingItems);
    AudioControl* transport = Transport();
    connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnRepRenderingByWorkRendering, this,
            [this](const WorkRenderingResponseEvent& response) {
                if (ChangesPredictions(response.type)) {
                    RepaintViewport();
                    // The panels show the same predictions.
                    emit SnParamsWidgetChanged();
                }
            });
    connect(transport, &AudioControl::PlayStateChanged, this, [this](bool) { ClearState(true); });
    connect(transport, &AudioControl::StateChanged, this, [this] { ClearState(true); });
    // Leaving the open edit commits it, as a press elsewhere would.
    connect(Singleton<PianoModuleService>::Instance(), &PianoModuleService::FinishOpenEdits, this,
            [this] { ClearState(false); });
}

PianoState::~PianoState() {
    Transport()->SetPianoRecordProbe({});
    Singleton<QvClipBoard>::Instance()->SetNoteSelectionProbe({});
    // The items belong to the scene; the map only points at them.
    items_.clear();
}

void PianoState::SetScene(PianoScene* scene) {
    scene_ = scene;
    connect(LyricEntry(), &EditWordManager::EditModeChanged, this, &PianoState::OnEditModeChanged);
    connect(x_axis_, &ScaledXAxis::ScaleChanged, this, &PianoState::FollowZoom);
    connect(y_axis_, &PianoScaleYAxis::ScaleChanged, this, &PianoState::FollowZoom);
    connect(Transport(), &AudioControl::StateChanged, this, &PianoState::RefreshNoteItems);
    InitPianoOperate();
}

QGraphicsScene* PianoState::note_scene() const { return scene_; }

QvGraphicsWidget* PianoState::ScrollView() const { return view_; }

void PianoState::AlignPitchToY(double pitch, double y) {
    if (view_ != nullptr) {
        view_->AlignPitchToY(pitch, y);
    }
}

void PianoState::SwitchPattern(const std::shared_ptr<SingTrack>& track, const std::shared_ptr<SingPattern>& pattern) {
    if ((track != track_ || pattern != pattern_) && midi_input_ != nullptr) {
        midi_input_->DropHeldNote();
    }
    const bool changed = track != track_ || pattern != pattern_;
    track_ = track;
    pattern_ = pattern;
    if (!changed) {
        return;
    }
    ShowItemsOfPattern();
    // Whoever switched, an undo bringing back another pattern's edit included,
    // the tool bars follow the pattern shown.
    emit SnShownPatternChanged();
}

void PianoState::ShowItemsOfPattern() {
    if (scene_ == nullptr) {
        return;
    }
    const std::shared_ptr<SingTrack>& track = track_;
    const std::shared_ptr<SingPattern>& pattern = pattern_;
    scene_->clearSelection();
    QV_DEBUG(LOG_CAT_CREATE) << "piano state switch pattern track: " << track.get() << " pattern: " << pattern.get();
    active_note_.reset();
    items_.clear();
    painting_themselves_.clear();
    scene_bars_->MarkStale();
    scene_->ClearNoteItems();
    items_waiting_ = false;
    place_timer_->stop();
    if (pattern != nullptr) {
        for (const std::shared_ptr<Note>& note : pattern->notes()) {
            AddNoteItem(note, false);
        }
        RestoreVisibleArea();
    }
    // Chosen here too: a scene rect the same as the last pattern's tells no one.
    scene_->ChooseItemIndex();
    if (view_ != nullptr) {
        // The cached background holds the other patterns' notes, this one's
        // excluded: the shown pattern changed which.
        view_->resetCachedContent();
    }
    RepaintScene();
}

void PianoState::AddNoteItem(const std::shared_ptr<Note>& note, bool select) {
    if (note == nullptr || scene_ == nullptr || items_.contains(note.get())) {
        return;
    }
    auto* item = new SingNoteItem(this, note);
    items_.insert(note.get(), item);
    // Until its first placement hands its bar to the scene.
    painting_themselves_.insert(item);
    // Placed before it joins the scene, which then indexes it once.
    item->UpdatePosition();
    scene_->addItem(item);
    if (select) {
        item->setSelected(true);
    }
}

void PianoState::RemoveNoteItem(const std::shared_ptr<Note>& note) {
    SingNoteItem* item = items_.take(note.get());
    if (item == nullptr) {
        return;
    }
    painting_themselves_.remove(item);
    if (active_note_ == note) {
        active_note_.reset();
    }
    if (scene_ != nullptr) {
        scene_->removeItem(item);
    }
    // The index may point at the note the item held.
    scene_bars_->MarkStale();
    delete item;
}

void PianoState::UpdateNoteItem(const std::shared_ptr<Note>& note) {
    if (SingNoteItem* item = ItemOf(note.get())) {
        item->RefreshGeometry();
        item->UpdateTexts();
    }
}

std::vector<SingNoteItem*> PianoState::ItemsInNoteOrder() const {
    std::vector<SingNoteItem*> ordered;
    ordered.reserve(items_.size());
    if (pattern_ != nullptr) {
        for (const std::shared_ptr<Note>& note : pattern_->notes()) {
            if (SingNoteItem* item = ItemOf(note.get())) {
                ordered.push_back(item);
            }
        }
    }
    if (ordered.size() != static_cast<std::size_t>(items_.size())) {
        ordered.assign(items_.cbegin(), items_.cend());
    }
    return ordered;
}

void PianoState::RefreshNoteItems() {
    ++placement_;
    items_waiting_ = true;
    PlaceWaitingItems();
}

void PianoState::FollowZoom() {
    ++placement_;
    items_waiting_ = true;
    // Zoomed in, thousands of notes lie away from the view, and moving each
    // costs Qt's bookkeeping of it in a frame that shows a few hundred: those
    // in view move before the view paints or replays the pointer (a zoom
    // scrolls after it scales), the rest when a scroll brings them in, before
    // a press, or once the zooms pause. Lyric entry follows its labels anywhere.
    if (view_ != nullptr && view_->isVisible() && !LyricEntry()->IsEditMode()) {
        RepaintScene();
        QMetaObject::invokeMethod(this, &PianoState::PlaceItemsInView, Qt::QueuedConnection);
        place_timer_->start();
        return;
    }
    PlaceWaitingItems();
}

void PianoState::PlaceItemsInView() {
    if (view_ != nullptr) {
        const double left = MapViewXToScene(view_, 0);
        PlaceItemsNear(left, left + view_->viewport()->width());
    }
}

void PianoState::PlaceWaitingItems() {
    if (!items_waiting_) {
        return;
    }
    items_waiting_ = false;
    place_timer_->stop();
    // Every item moves: the whole scene's repaint, asked first, spares the
    // scene noting each item's old and new place for a repaint of its own.
    RepaintScene();
    // Thousands of items, visited in the map's order, wait on memory at each;
    // in the order they lie they come at the pace of the arithmetic.
    for (SingNoteItem* item : ItemsInNoteOrder()) {
        if (!item->IsPlaced()) {
            item->RefreshGeometry();
        }
    }
}

void PianoState::NotePaintsItself(SingNoteItem* item, bool itself) {
    if (ItemOf(item->note().get()) != item) {
        return;  // the note being drawn, or an item on its way out
    }
    if (itself) {
        painting_themselves_.insert(item);
    } else {
        painting_themselves_.remove(item);
    }
}

bool PianoState::BarsCanWait() {
    return !LyricEntry()->IsEditMode() && scene_bars_->StaySlimAt(x_axis_->UnitPixels(), *this);
}

void PianoState::PlaceItemsPaintingThemselves() {
    // Placing one may hand its bar to the scene, which takes it off the list.
    const QList<SingNoteItem*> itself = painting_themselves_.values();
    for (SingNoteItem* item : itself) {
        if (!item->IsPlaced()) {
            item->RefreshGeometry();
        }
    }
}

void PianoState::WaitingItemsIn(const QRectF& area, std::vector<SingNoteItem*>& found) const {
    const auto take = [this, &found](QGraphicsItem* item) {
        auto* note_item = dynamic_cast<SingNoteItem*>(item);
        if (note_item != nullptr && !note_item->IsPlaced() && ItemOf(note_item->note().get()) == note_item) {
            found.push_back(note_item);
        }
    };
    // Where the index holds them, from an older zoom ...
    for (QGraphicsItem* item : scene_->items(area, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder)) {
        take(item);
    }
    // ... and where their notes lie at this one: read from the notes, which lie
    // together, the items only of those near.
    const double w = x_axis_->UnitPixels();
    const int real_pos = pattern_->real_pos();
    for (const std::shared_ptr<Note>& note : pattern_->notes()) {
        const int start = note->start() + real_pos;
        const int lead = std::abs(note->ConsonantLen()) + std::abs(note->SpLen());
        const double note_left = (start - lead) * w - kItemReachLeft;
        const double note_right = (start + std::max(note->width(), 0)) * w + kItemReachRight;
        if (note_right >= area.left() && note_left <= area.right()) {
            if (SingNoteItem* item = ItemOf(note.get()); item != nullptr && !item->IsPlaced()) {
                found.push_back(item);
            }
        }
    }
}

void PianoState::PlaceItemsNear(double left, double right) {
    if (!items_waiting_ || scene_ == nullptr || pattern_ == nullptr ||
        (near_placement_ == placement_ && near_left_ == left && near_right_ == right)) {
        return;
    }
    near_placement_ = placement_;
    near_left_ = left;
    near_right_ = right;
    const QRectF scene = scene_->ContentRect();
    // An item held by the pointer, or being edited, follows its edit copy,
    // wherever the note is.
    if (scene_->mouseGrabberItem() != nullptr) {
        PlaceWaitingItems();
        return;
    }
    // The bars the scene fills show where their notes lie whatever place their
    // items hold: those wait even in view, but for those the pointer meets.
    const bool bars_wait = BarsCanWait();
    // Without the tree the index visits every item anyway, and a view showing
    // about all the song has every item near.
    if (scene_->itemIndexMethod() != QGraphicsScene::BspTreeIndex ||
        (left <= scene.left() && right >= scene.right())) {
        if (bars_wait) {
            PlaceItemsPaintingThemselves();
        } else {
            PlaceWaitingItems();
        }
        return;
    }
    std::vector<SingNoteItem*> near;
    for (QGraphicsItem* item : scene_->selectedItems()) {
        auto* note_item = dynamic_cast<SingNoteItem*>(item);
        if (note_item != nullptr && !note_item->IsPlaced() && ItemOf(note_item->note().get()) == note_item) {
            near.push_back(note_item);
        }
    }
    WaitingItemsIn(QRectF(left, scene.top() - scene.height(), right - left, 3 * scene.height()), near);
    for (SingNoteItem* item : near) {
        if (!item->IsPlaced() && !(bars_wait && item->painted_by_scene())) {
            item->RefreshGeometry();
        }
    }
}

void PianoState::PlaceItemsAround(const QPointF& scene_pos) {
    if (!items_waiting_ || scene_ == nullptr || pattern_ == nullptr) {
        return;
    }
    // What the view asks for a pointer event: the items a device pixel there
    // touches.
    std::vector<SingNoteItem*> near;
    WaitingItemsIn(QRectF(scene_pos - QPointF(kPointerReach, kPointerReach),
                          QSizeF(2 * kPointerReach, 2 * kPointerReach)),
                   near);
    for (SingNoteItem* item : near) {
        if (!item->IsPlaced()) {
            item->RefreshGeometry();
        }
    }
}

void PianoState::RefreshPattern(const std::shared_ptr<SingPattern>& pattern) {
    if (pattern == nullptr || pattern != pattern_) {
        return;
    }
    RefreshNoteItems();
    RepaintScene();
}

void PianoState::RepaintScene() {
    if (scene_ != nullptr) {
        scene_->update();
    }
}

void PianoState::RepaintViewport() {
    if (view_ != nullptr) {
        view_->viewport()->update();
    }
}

void PianoState::OnEditModeChanged() {
    const bool on = LyricEntry()->IsEditMode();
    for (SingNoteItem* item : std::as_const(items_)) {
        item->ShowEntryLabels(on);
    }
}

QList<NoteEditTarget*> PianoState::Sorted(bool selected_only) const {
    QList<SingNoteItem*> items;
    if (selected_only) {
        // The scene keeps its selection apart: a drag motion asks for it each
        // time, and a selection of one must not cost a visit to every note.
        // The note being drawn is selected too but has no entry in the map.
        const QList<QGraphicsItem*> selected = scene_ != nullptr ? scene_->selectedItems() : QList<QGraphicsItem*>();
        items.reserve(selected.size());
        for (QGraphicsItem* item : selected) {
            auto* note_item = dynamic_cast<SingNoteItem*>(item);
            if (note_item != nullptr && ItemOf(note_item->note().get()) == note_item) {
                items.append(note_item);
            }
        }
    } else {
        items.reserve(items_.size());
        for (SingNoteItem* item : std::as_const(items_)) {
            items.append(item);
        }
    }
    std::sort(items.begin(), items.end(),
              [](SingNoteItem* a, SingNoteItem* b) { return a->note()->start() < b->note()->start(); });
    return QList<NoteEditTarget*>(items.begin(), items.end());
}

QList<NoteEditTarget*> PianoState::SortedNoteItems() const { return Sorted(false); }

QList<NoteEditTarget*> PianoState::SelectedNoteItems() const { return Sorted(true); }

void PianoState::CommitNoteEdits(bool move_params, bool set_text, QUndoCommand* parent, bool push) {
    QUndoCommand* target = parent != nullptr ? parent : new NoteBatchCmd();
    int from_start = 0;
    int from_end = 0;
    int to_start = 0;
    int to_end = 0;
    int key_delta = 0;
    if (move_params) {
        QList<NoteEditTarget*> edited = SelectedNoteItems();
        edited.erase(std::remove_if(edited.begin(), edited.end(), [](NoteEditTarget* item) { return !item->IsEditing(); }),
                     edited.end());
        if (edited.isEmpty()) {
            if (parent == nullptr) {
                delete target;
            }
            return;
        }
        NoteEditTarget* first = edited.first();
        NoteEditTarget* last = edited.last();
        from_start = first->note()->start();
        from_end = last->note()->start() + last->note()->width();
        to_start = first->edit_copy().start;
        to_end = last->CurrentStart() + last->CurrentLength();
        key_delta = first->edit_copy().key - first->note()->key_index();
    }
    CommitEditedNoteItems(SortedNoteItems(), set_text, target, false);
    if (move_params && ((from_start != to_start && from_end != to_end) || key_delta != 0)) {
        CommitMoveParams(from_start, from_end, to_start, to_end, key_delta, target);
    }
    if (push) {
        if (target->childCount() > 0) {
            emit Singleton<UndoModuleService>::Instance()->PushCommand(target);
        } else {
            delete target;
        }
    } else if (parent == nullptr) {
        // Nobody could keep an unpushed parent made here.
        delete target;
    }
}

void PianoState::CommitMoveParams(int from_start, int from_end, int to_start, int to_end, int key_delta,
                                  QUndoCommand* parent) {
    LOG(INFO) << "quorvel::PianoState::CommitMoveParams";
    if (pattern_ == nullptr || from_start >= from_end || to_start >= to_end || from_start < 0 || to_start < 0) {
        return;
    }
    const std::shared_ptr<CurveContainer> source = pattern_->CurveSlice(from_start, from_end - from_start);
    const std::shared_ptr<CurveContainer> destination = pattern_->CurveSlice(to_start, to_end - to_start);
    if (source == nullptr || destination == nullptr) {
        // A range past the content has no curves to carry.
        return;
    }
    auto shifted = std::make_shared<CurveContainer>(source);
    for (float& value : *shifted->GetCurve(CurveContainer::kPitchCurve)) {
        if (value >= 0.0f && value <= 127.0f) {
            value += static_cast<float>(key_delta);
        }
    }
    auto cleared = std::make_shared<CurveContainer>(from_end - from_start);
    new SegmentCommand(pattern_, source, cleared, from_start, parent);
    new SegmentCommand(pattern_, destination, shifted, to_start, parent);
}

void PianoState::NudgeSelectedNotes(int tick_delta, int key_delta, bool snap) {
    if (LyricEntry()->IsEditMode() || note_mover_ == nullptr) {
        return;
    }
    if (IsRhythmRap()) {
        // These notes sit on the key's reference row: a key step would shift
        // only their hidden keys and the pitch curve under them.
        key_delta = 0;
    }
    if (tick_delta == 0 && key_delta == 0) {
        return;
    }
    note_mover_->MoveSelected(tick_delta, key_delta, snap);
    CommitNoteEdits(true, true, nullptr, true);
}

void PianoState::ClearState(bool clear_selection) {
    EditWordManager* entry = LyricEntry();
    if (entry->IsEditMode()) {
        entry->SetEditItem(nullptr);
        entry->SetEditMode(false);
    }
    active_note_.reset();
    if (clear_selection && scene_ != nullptr) {
        // A drag losing its selection would commit nothing on release and leave
        // its notes drawn at the pointer: it is called off first.
        if (IsDraggingNotes()) {
            CancelNoteDrag();
        }
        scene_->clearSelection();
    }
    emit SnClearState();
}

void PianoState::SaveVisibleArea() {
    if (!HasPattern() || view_ == nullptr) {
        return;
    }
    const QRect port = view_->viewport()->rect();
    const double px = x_axis_->UnitPixels();
    const double row = y_axis_->UnitPixels();
    const int left = static_cast<int>(MapViewXToScene(view_, port.left()) / px);
    const int right = static_cast<int>(MapViewXToScene(view_, port.right()) / px);
    const double low = 128.0 - MapViewYToScene(view_, port.bottom()) / row;
    const double high = 128.0 - MapViewYToScene(view_, port.top()) / row;
    pattern_->SetVisibleArea(left, right, low, high);
}

double PianoState::VisibleRollTop() const {
    return view_ != nullptr ? MapViewYToScene(view_, 0) : -std::numeric_limits<double>::infinity();
}

void PianoState::PlaceEntryLabels() {
    if (!LyricEntry()->IsEditMode()) {
        return;
    }
    for (SingNoteItem* item : std::as_const(items_)) {
        item->PlaceEntryLabels();
    }
}

void PianoState::RestoreVisibleArea() {
    if (!HasPattern() || view_ == nullptr) {
        return;
    }
    const VisibleArea area = pattern_->visible_area();
    const QRect port = view_->viewport()->rect();
    const bool usable = area.left >= 0 && area.right >= 0 && area.first_bound >= 0 && area.first_bound <= 127 &&
                        area.second_bound >= 0 && area.second_bound <= 127 && area.left < area.right &&
                        area.first_bound < area.second_bound;
    if (usable) {
        const float ticks_per_px = static_cast<float>(port.width()) / std::abs(area.right - area.left);
        x_axis_->set_scale_factor(ticks_per_px / x_axis_->base());
        view_->ScrollTickToViewX(area.left, 0);
        y_axis_->set_scale_factor(port.height() / y_axis_->base() / (area.second_bound - area.first_bound));
        view_->AlignPitchToY(area.second_bound, 0);
        return;
    }
    x_axis_->set_scale_factor(1.0);
    y_axis_->set_scale_factor(1.0);
    view_->ScrollTickToViewX(pattern_->real_pos() + pattern_->play_pos(), 0);
    double pitch = kCentrePitchWithoutNotes;
    if (!pattern_->notes().isEmpty()) {
        int low = 128;
        int high = 0;
        for (const std::shared_ptr<Note>& note : pattern_->notes()) {
            low = std::min(low, note->key_index());
            high = std::max(high, note->key_index());
        }
        pitch = static_cast<int>(low + (high - low) * 0.5);
    }
    view_->AlignPitchToY(pitch, port.height() * 0.5);
}

int PianoState::ToPatternTick(int tick) const { return pattern_ ? tick - pattern_->real_pos() : 0; }

int PianoState::ToAbsoluteTick(int tick) const { return pattern_ ? tick + pattern_->real_pos() : tick; }

bool PianoState::IsRhythmRap() const { return pattern_ != nullptr && pattern_->rap_type() == SingPattern::kRapRhythm; }

void PianoState::OpenParamsArea(bool open) {
    params_area_open_ = open;
    if (open && panel_count_ == 0) {
        panel_count_ = 1;
        emit SnAddNewParamsWidget();
        emit SnParamsWidgetChanged();
    }
    emit SnOpenParamsArea(open);
    emit SnParamsWidgetChanged();
}

void PianoState::AddParamsPanel() {
    ++panel_count_;
    emit SnAddNewParamsWidget();
    emit SnParamsWidgetChanged();
}

void PianoState::RemoveParamsPanel(QWidget* panel) {
    --panel_count_;
    emit SnRemoveParamsWidget(panel);
    emit SnParamsWidgetChanged();
}

void PianoState::SetPitchMode(bool on) {
    pitch_mode_ = on;
    emit SnPianoToolChanged();
}

void PianoState::SetPhonemeMode(bool on) {
    phoneme_mode_ = on;
    RefreshNoteItems();
    emit SnPianoToolChanged();
}

void PianoState::SetVibratoOverlay(bool on) {
    vibrato_overlay_ = on;
    RepaintScene();
}

void PianoState::StartNoteGuide() { note_guide_->StartGuide(); }

void PianoState::InsertGuideNote() { note_guide_->InsertGuideNote(); }

std::shared_ptr<Note> PianoState::GuideNote() const { return note_guide_->GuideNote(); }

void PianoState::InitMidiRecord() {
    Transport()->SetPianoRecordProbe([this] { return RecordTargetHook(); });
    // It connects the facade's key and recording signals itself, once.
    midi_input_ = new MidiInputOp(this);
}

bool PianoState::RecordTargetHook() {
    if (!HasPattern()) {
        return false;
    }
    Transport()->SetRecordTrack(track_);
    return true;
}

}  // namespace quorvel
