#include "view/piano/piano_scene.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <array>
#include <cmath>

#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/common/menu_edit_obj.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/view_mapping.h"
#include "view/piano/edit_word_manager.h"
#include "view/piano/params/pitch_line_editor.h"
#include "view/piano/piano_state.h"
#include "view/piano/piano_widget.h"
#include "view/piano/roll/piano_roll_widget.h"
#include "view/piano/sing_note_item.h"
#include "view/undo/command/note/note_changed_cmd.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/tone.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

constexpr int kSceneKeyCount = 128;
constexpr int kRapCentrePitch = 60;
// The scene's width, in widths of the view, above which its items are kept in
// a tree index, and below which they are not.
constexpr double kTreeIndexAbove = 4.0;
constexpr double kNoIndexBelow = 2.0;
// The tree's depth. Left to itself it grows with the items to about one leaf
// each (16,384 leaves for 16,000 notes), all made anew at each zoom, as the
// scene's width changes; with a few notes a leaf a paint costs the same and a
// zoom far less.
constexpr int kTreeIndexDepth = 10;
// Guide bars closer than this (px) merge.
constexpr double kMergeGap = 0.5;
const QColor kBlackRow("#16181A");
const QColor kWhiteRow("#1C1F22");

}  // namespace

PianoScene::PianoScene(PianoState* controller, QObject* parent)
    : QvGraphicsScene(controller->x_axis(), parent), controller_(controller), y_axis_(controller->y_axis()) {
    UseTreeIndex();
    KeepIndexBoundsThroughZooms();
    // Queued: a new index must not miss the change the old one is still hearing.
    connect(this, &QvGraphicsScene::ContentRectChanged, this, &PianoScene::ChooseItemIndex, Qt::QueuedConnection);
    controller_->SetScene(this);
    pitch_line_editor_ = new PitchLineEditor(controller_, this);
    connect(y_axis_, &PianoScaleYAxis::ScaleChanged, this, &QvGraphicsScene::SyncSceneRect);
    connect(LyricEntry(), &EditWordManager::EditModeChanged, this, [this] { update(); });
    connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::OccursChanged, this,
            &PianoScene::DropStaleGuideBars);
}

void PianoScene::DropStaleGuideBars() {
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    if (work == nullptr || !guide_notes_.IsStale(*work, controller_->CurrentPattern().get())) {
        return;
    }
    for (QGraphicsView* view : views()) {
        view->resetCachedContent();
        view->viewport()->update();
    }
}

double PianoScene::SceneHeight() const { return kSceneKeyCount * RowHeight(); }

void PianoScene::ChooseItemIndex() {
    // Zoomed in, thousands of notes lie outside the view: a paint, a hover and a
    // press ask the tree for what lies under them instead of visiting every
    // item. Zoomed out to where the view shows most of the song, the tree has
    // nothing to leave out and costs a sort of every item a paint: none then.
    // The two widths apart keep a zoom about one of them from rebuilding it.
    const QList<QGraphicsView*> shown = views();
    const double view_width = shown.isEmpty() ? 0.0 : shown.first()->viewport()->width();
    const double width = ContentRect().width();
    if (itemIndexMethod() == QGraphicsScene::NoIndex && width > kTreeIndexAbove * view_width) {
        UseTreeIndex();
    } else if (itemIndexMethod() == QGraphicsScene::BspTreeIndex && width < kNoIndexBelow * view_width) {
        setItemIndexMethod(QGraphicsScene::NoIndex);
    }
}

void PianoScene::UseTreeIndex() {
    setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    setBspTreeDepth(kTreeIndexDepth);
}

double PianoScene::RowHeight() const { return y_axis_->UnitPixels(); }

void PianoScene::ClearNoteItems() {
    drawing_item_ = nullptr;
    clear();
    // The widths apart keep a choice through the zooms of one pattern, never
    // into the next: whatever comes now starts from the index a new scene has.
    UseTreeIndex();
}

std::shared_ptr<Note> PianoScene::DrawnNote() const { return drawing_item_ ? drawing_item_->note() : nullptr; }

bool PianoScene::InPatternRange(double scene_x) const {
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    const int tick = static_cast<int>(scene_x / x_axis()->UnitPixels());
    return pattern && tick >= pattern->real_pos() && tick <= pattern->real_pos() + pattern->real_dur();
}

bool PianoScene::HitsConsonantEdge(const QPointF& scene_pos) const {
    if (!controller_->is_phoneme_mode()) {
        return false;
    }
    const QList<QGraphicsItem*> under = items(scene_pos, Qt::IntersectsItemShape, Qt::DescendingOrder);
    if (under.isEmpty()) {
        return false;
    }
    auto* item = dynamic_cast<SingNoteItem*>(under.first());
    if (item == nullptr) {
        return false;
    }
    const QRectF consonant = item->ConsonantRect();
    return !consonant.isEmpty() && std::abs(scene_pos.x() - (item->x() + consonant.x())) < SingNoteItem::kEdgeGrab;
}

void PianoScene::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (!controller_->HasPattern()) {
        return;
    }
    const QPointF pos = event->scenePos();
    if (controller_->is_pitch_mode() && InPatternRange(pos.x())) {
        // Presses off a consonant edge belong to the pitch-line editor.
        if (HitsConsonantEdge(pos)) {
            pass_through_ = true;
            QGraphicsScene::mousePressEvent(event);
        } else {
            pitch_line_editor_->OnMousePress(event);
        }
        return;
    }
    if (LyricEntry()->RouteEditModePress(this, pos)) {
        return;
    }
    QGraphicsScene::mousePressEvent(event);
    if (controller_->IsRhythmRap()) {
        CentreRapPitch();
    }
    if (!InPatternRange(pos.x()) || itemAt(pos, QTransform()) != nullptr || event->button() != Qt::LeftButton) {
        return;
    }
    if (controller_->active_note() != nullptr) {
        controller_->set_active_note(nullptr);
        controller_->RefreshNoteItems();
        update();
    }
    if (Singleton<MenuEditObj>::Instance()->LastTool(kNoteObject) != kPenTool) {
        return;
    }
    StartDrawing(event);
}

void PianoScene::StartDrawing(QGraphicsSceneMouseEvent* event) {
    clearSelection();
    const int tick = x_axis()->PixelToTick(event->scenePos().x());
    // A pattern off the grid would snap the first cell before its start.
    const int start = std::max(controller_->ToPatternTick(tick), 0);
    int pitch = std::clamp(static_cast<int>(128 - event->scenePos().y() / RowHeight()), 0, kSceneKeyCount - 1);
    if (controller_->IsRhythmRap()) {
        const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
        const std::shared_ptr<Tone> tone = work ? work->ToneAt(tick) : nullptr;
        pitch = Work::KeyTextToRapPitch(tone ? tone->text() : QStringLiteral("-"));
    }
    const int real_pos = controller_->CurrentPattern()->real_pos();
    const int length = x_axis()->DefaultNoteLength(start + real_pos);
    auto note = std::make_shared<Note>(start, length, pitch);
    note->set_rap_base_pitch(pitch);
    note->set_lyric(QStringLiteral("啦"));
    note->set_pronouncing(QStringLiteral("la"));
    drawing_item_ = new SingNoteItem(controller_, note);
    addItem(drawing_item_);
    drawing_item_->setSelected(true);
    drawing_item_->RefreshGeometry();
    Singleton<AudioBridge>::Instance()->PreviewPianoKey(pitch);
}

void PianoScene::CentreRapPitch() {
    PianoWidget* view = controller_->view();
    if (view == nullptr) {
        return;
    }
    const double h = RowHeight();
    const double top = 128 - MapViewYToScene(view, 0) / h - 1;
    const double bottom = 128 - MapViewYToScene(view, view->viewport()->height()) / h + 1;
    if (kRapCentrePitch > top || bottom > kRapCentrePitch) {
        view->AlignPitchToY(kRapCentrePitch, view->viewport()->height() * 0.5);
    }
}

void PianoScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!controller_->HasPattern()) {
        return;
    }
    if (controller_->is_pitch_mode()) {
        if (pass_through_ || HitsConsonantEdge(event->scenePos())) {
            QGraphicsScene::mouseMoveEvent(event);
        } else {
            pitch_line_editor_->OnMouseMove(event);
        }
        return;
    }
    QGraphicsScene::mouseMoveEvent(event);
    if (drawing_item_ == nullptr) {
        return;
    }
    const std::shared_ptr<Note>& note = drawing_item_->note();
    const int real_pos = controller_->CurrentPattern()->real_pos();
    const int tick = x_axis()->PixelToTick(event->scenePos().x()) - real_pos;
    note->set_width(std::max(tick - note->start(), x_axis()->DefaultNoteLength(note->start() + real_pos)));
    drawing_item_->RefreshGeometry();
}

void PianoScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    QGraphicsScene::mouseReleaseEvent(event);
    if (pass_through_) {
        pass_through_ = false;
        clearSelection();
    }
    std::shared_ptr<Note> drawn;
    if (drawing_item_ != nullptr) {
        drawn = drawing_item_->note();
        removeItem(drawing_item_);
        delete drawing_item_;
        drawing_item_ = nullptr;
    }
    if (!controller_->HasPattern()) {
        return;
    }
    // A pitch gesture left pitch mode under it still ends there.
    if (controller_->is_pitch_mode() || pitch_line_editor_->in_gesture()) {
        pitch_line_editor_->OnMouseRelease(event);
        return;
    }
    if (drawn == nullptr) {
        return;
    }
    auto* command = new NoteChangedCmd(controller_, drawn);
    command->setText(tr("添加音符"));
    command->SetIsDelete(false);
    emit Singleton<UndoModuleService>::Instance()->PushCommand(command);
    Singleton<AudioControl>::Instance()->LocateToTick(controller_->CurrentPattern()->real_pos() + drawn->start());
}

void PianoScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    if (controller_->HasPattern() && !controller_->is_pitch_mode() && !LyricEntry()->IsEditMode()) {
        QGraphicsScene::mouseDoubleClickEvent(event);
    }
}

void PianoScene::drawBackground(QPainter* painter, const QRectF& rect) {
    const double h = RowHeight();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    const int first = std::clamp(static_cast<int>(127 - (rect.bottom() / h)), 0, 127);
    const int last = std::clamp(static_cast<int>(128 - rect.top() / h), 0, 127);
    for (int p = first; p <= last; ++p) {
        const QRectF row(rect.x(), (127 - p) * h, rect.width(), h);
        if (PianoRollWidget::IsBlackKey(p)) {
            painter->setOpacity(0.5);
            painter->fillRect(row, kBlackRow);
        } else {
            painter->setOpacity(1.0);
            painter->fillRect(row, kWhiteRow);
        }
    }
    painter->setOpacity(0.36);
    const double width = ContentRect().width();
    for (int p = 0; p < kSceneKeyCount; p += 12) {
        for (const int border : {p, p + 5}) {
            painter->fillRect(QRectF(0, (128 - border) * h - 0.5, width, 1), Qt::black);
        }
    }
    PaintOtherPatterns(painter, rect);
    painter->restore();
    QvGraphicsScene::drawBackground(painter, rect);
}

void PianoScene::PaintOtherPatterns(QPainter* painter, const QRectF& rect) {
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    if (work == nullptr) {
        return;
    }
    const double w = x_axis()->UnitPixels();
    const int range_start = static_cast<int>(rect.x() / w);
    const int range_end = static_cast<int>((rect.x() + rect.width()) / w);
    // A scroll up or down paints the same bars again: they are collected only
    // when the notes or where and how large they show changed.
    const bool notes_changed = guide_notes_.Refresh(*work, controller_->CurrentPattern().get(), kSceneKeyCount);
    const GuidePlace place{w, RowHeight(), range_start, range_end};
    if (notes_changed || place != guide_place_) {
        guide_place_ = place;
        CollectGuideBars(range_start, range_end);
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setOpacity(0.38);
    // A repaint of the same bars at the same place draws them from pictures.
    if (guide_layers_.Paint(painter, rect, guide_bars_, guide_keys_, guide_runs_)) {
        return;
    }
    painter->setPen(Qt::NoPen);
    for (const GuideBarLayers::Run& run : guide_runs_) {
        painter->setBrush(run.colour);
        painter->drawRects(guide_bars_.constData() + run.begin, run.end - run.begin);
    }
}

void PianoScene::CollectGuideBars(int range_start, int range_end) {
    const double w = x_axis()->UnitPixels();
    const double h = RowHeight();
    guide_bars_.clear();
    guide_keys_.clear();
    guide_runs_.clear();
    for (const GuideNotes::Pattern& pattern : guide_notes_.patterns()) {
        if (pattern.real_pos > range_end || pattern.real_pos + pattern.real_dur < range_start) {
            // The whole pattern lies outside the exposed range.
            continue;
        }
        // Zoomed out, thousands of bars fall on a few pixels of each row: bars
        // of one row that touch are painted as one. The bars of a pattern go
        // to one fill call, in the order they close: the same pixels as a
        // fill each, without the cost of thousands of calls.
        const int begin = guide_bars_.size();
        std::array<QRectF, kSceneKeyCount> pending{};
        const auto close = [this](const QRectF& open, int key) {
            guide_bars_.append(open);
            guide_keys_.push_back(key);
        };
        for (const GuideNotes::Span& note : pattern.notes) {
            const int s = note.start;
            const int e = s + note.width;
            if (std::max(range_start, s) > std::min(range_end, e)) {
                continue;
            }
            const QRectF bar(s * w, (128 - (note.key + 0.5)) * h - 1.5, note.width * w, 3);
            QRectF& open = pending[note.key];
            if (!open.isNull() && bar.left() <= open.right() + kMergeGap && bar.right() >= open.left() - kMergeGap) {
                open.setLeft(std::min(open.left(), bar.left()));
                open.setRight(std::max(open.right(), bar.right()));
                continue;
            }
            if (!open.isNull()) {
                close(open, note.key);
            }
            open = bar;
        }
        for (int key = 0; key < kSceneKeyCount; ++key) {
            if (!pending[key].isNull()) {
                close(pending[key], key);
            }
        }
        guide_runs_.push_back({pattern.colour, begin, static_cast<int>(guide_bars_.size())});
    }
}

void PianoScene::drawForeground(QPainter* painter, const QRectF& rect) {
    // Over the items, under all the foreground: the bars the notes leave to the
    // scene (they lie below nothing but another note).
    SingNoteItem::PaintSceneBars(painter, rect, *controller_);
    QvGraphicsScene::drawForeground(painter, rect);
    painter->save();
    pitch_line_editor_->DrawForeground(painter, rect);
    painter->restore();
    const double h = RowHeight();
    const QRectF scene = ContentRect();
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    if (pattern == nullptr) {
        painter->setOpacity(0.3);
        painter->drawRect(rect);
        painter->restore();
        return;
    }
    painter->setOpacity(0.24);
    const double top_band = (127 - kHighestEditableKey) * h;
    const double bottom_band = (128 - kLowestEditableKey) * h;
    painter->drawRect(QRectF(rect.x(), scene.top(), rect.width(), top_band - scene.top()));
    painter->drawRect(QRectF(rect.x(), bottom_band, rect.width(), scene.bottom() - bottom_band));

    const double w = x_axis()->UnitPixels();
    const double s = pattern->real_pos() * w;
    const double e = (pattern->real_pos() + pattern->real_dur()) * w;
    const double a = (pattern->real_pos() + pattern->play_pos()) * w;
    const double b = (pattern->real_pos() + pattern->play_pos() + pattern->play_dur()) * w;
    const double band_height = bottom_band - top_band;
    const double right = rect.x() + rect.width();
    if (s > rect.x()) {
        painter->drawRect(QRectF(rect.x(), top_band, s - rect.x(), band_height));
    }
    if (right > e) {
        painter->drawRect(QRectF(e, top_band, right - e, band_height));
    }
    painter->setOpacity(0.12);
    if (a > rect.x() && a > s) {
        painter->drawRect(QRectF(s, top_band, a - s, band_height));
    }
    if (right > b && e > b) {
        painter->drawRect(QRectF(b, top_band, e - b, band_height));
    }
    painter->setOpacity(0.4);
    const std::shared_ptr<SingTrack> track = controller_->CurrentTrack();
    painter->setBrush(QColor::fromString(track ? track->color() : QString()));
    painter->drawRect(QRectF(a - 0.5, scene.top(), 1, scene.height()));
    painter->drawRect(QRectF(b - 0.5, scene.top(), 1, scene.height()));
    painter->restore();
}

}  // namespace quorvel
