#include "view/track/track_singer_list.h"

#include <QAction>
#include <QCursor>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QScrollBar>

#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/common/lazy_row_widgets.h"
#include "view/common/qv_menu.h"
#include "view/graphics/track_scale_y_axis.h"
#include "view/track/control_area.h"
#include "view/track/new_track_menu.h"
#include "view/track/singer_head_item.h"
#include "view/track/singer_head_label.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "view/undo/command/track/track_index_cmd.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

using HeadRow = ContentListRow<std::shared_ptr<Track>>;

}  // namespace

TrackSingerList::TrackSingerList(TrackState* state)
    : state_(state),
      y_axis_(state->y_axis()),
      heads_(new LazyRowWidgets(this, SingerHeadItem::kHeight, [this](QListWidgetItem* row) { return MakeHead(row); })) {
    setAcceptDrops(true);
    // Rows line up with the track view's rows only without a frame.
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(state_, &TrackState::SnSyncTracksToSingerList, this, &TrackSingerList::SyncTracks);
    connect(y_axis_, &TrackScaleYAxis::TrackHeightChanged, this, &TrackSingerList::UpdateHeight);
    connect(state_, &TrackState::SnChangeTrackSingerIndex, this, &TrackSingerList::ChangedItemIndex);
    connect(state_, &TrackState::AddSingerToList, this, &TrackSingerList::AddItem);
    connect(state_, &TrackState::RemoveSingerToList, this, &TrackSingerList::RemoveItem);
    if (state_->view() != nullptr) {
        connect(state_->view()->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
                &QScrollBar::setValue);
    }
}

int TrackSingerList::RowHeight() const { return static_cast<int>(y_axis_->UnitPixels()); }

QSize TrackSingerList::HeadRowSize() const { return {SingerHeadItem::kWidth, RowHeight()}; }

QListWidgetItem* TrackSingerList::InsertRow(int row, QWidget* widget) {
    auto* item = new QListWidgetItem;
    item->setSizeHint(widget->size());
    item->setFlags(Qt::NoItemFlags);
    insertItem(row, item);
    return item;
}

void TrackSingerList::InsertHeadRow(int row, std::shared_ptr<Track> track) {
    auto* item = new HeadRow(std::move(track));
    item->setSizeHint(HeadRowSize());
    item->setFlags(Qt::NoItemFlags);
    insertItem(row, item);
}

SingerHeadItem* TrackSingerList::MakeHead(QListWidgetItem* row) {
    const HeadRow* head_row = HeadRow::Of(row);
    SingerHeadItem* head =
        head_row == nullptr ? nullptr : SingerHeadItem::CreateForTrack(head_row->content(), state_, viewport());
    if (head != nullptr) {
        head->setFixedHeight(RowHeight());
    }
    return head;
}

void TrackSingerList::PlaceRowWidget(QListWidgetItem* row) const {
    // The view would place it at its next layout; until then it would cover the first row.
    if (QWidget* widget = itemWidget(row)) {
        widget->setGeometry(visualItemRect(row));
    }
}

void TrackSingerList::PlaceAllRowWidgets() {
    // A row's rectangle lays out every row first: placing each row as it is
    // added would lay out the list once per row.
    for (int row = 0; row < count(); ++row) {
        PlaceRowWidget(item(row));
    }
}

void TrackSingerList::SyncTracks() {
    // Rows are inserted first and given their widgets after: each row inserted
    // while the list has row widgets lays out the whole list to place them.
    QList<QPair<QListWidgetItem*, QWidget*>> new_rows;
    ReplaceControlArea(new_rows);
    // The rows the column has take the new work's tracks, and their heads
    // show them: refilling a head costs far less than building and styling
    // one, and a work opens with all its rows at once.
    const int old_tracks = HeadRowCount();
    int shown = 0;
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    if (work != nullptr) {
        for (const std::shared_ptr<Track>& track : work->tracks()) {
            if (!SingerHeadItem::HasHead(track)) {
                continue;
            }
            if (shown < old_tracks) {
                HeadRow::Of(item(shown + 1))->set_content(track);
                if (auto* head = qobject_cast<SingerHeadItem*>(itemWidget(item(shown + 1)))) {
                    head->SetTrack(track);
                }
                FitRowHeight(shown + 1);
            } else {
                InsertHeadRow(shown + 1, track);
            }
            ++shown;
        }
    }
    for (int extra = old_tracks - 1; extra >= shown; --extra) {
        RemoveRow(extra + 1);
    }
    if (count() == shown + 1) {
        auto* spare_row = new QWidget(viewport());
        spare_row->setFixedSize(SingerHeadItem::kWidth, RowHeight());
        spare_row->setAttribute(Qt::WA_TransparentForMouseEvents);
        new_rows.append({InsertRow(count(), spare_row), spare_row});
    } else {
        FitRowHeight(count() - 1);
    }
    for (const auto& [row, widget] : new_rows) {
        setItemWidget(row, widget);
    }
    UpdateHeight();
    heads_->MakeRowsInView();
    PlaceAllRowWidgets();
}

void TrackSingerList::FitRowHeight(int row) {
    if (QWidget* widget = itemWidget(item(row))) {
        widget->setFixedHeight(RowHeight());
        item(row)->setSizeHint(widget->size());
    } else {
        item(row)->setSizeHint(HeadRowSize());
    }
}

void TrackSingerList::ReplaceControlArea(QList<QPair<QListWidgetItem*, QWidget*>>& new_rows) {
    // Rows are made on the viewport, where the list puts its row widgets: made
    // elsewhere, each would be moved and styled a second time.
    auto* control_area = new ControlArea(state_, viewport());
    control_area->resize(SingerHeadItem::kWidth, static_cast<int>(y_axis_->offset_y()));
    if (count() == 0) {
        new_rows.append({InsertRow(0, control_area), control_area});
    } else {
        // The old one is deleted later; until then it must not show.
        control_area_->hide();
        setItemWidget(item(0), control_area);
    }
    control_area_ = control_area;
}

void TrackSingerList::UpdateHeight() {
    if (count() > 0 && control_area_ != nullptr) {
        item(0)->setSizeHint(QSize(control_area_->width(), static_cast<int>(y_axis_->offset_y())));
        // Lanes closing pull rows below the view up into it.
        heads_->MakeRowsInView();
    }
}

SingerHeadItem* TrackSingerList::HeadAt(int track_index) const {
    QListWidgetItem* row = item(track_index + 1);
    if (HeadRow::Of(row) == nullptr) {
        return nullptr;
    }
    const bool had_head = itemWidget(row) != nullptr;
    auto* head = qobject_cast<SingerHeadItem*>(heads_->RowWidget(row));
    if (!had_head) {
        PlaceRowWidget(row);
    }
    return head;
}

int TrackSingerList::HeadRowCount() const {
    int rows = 0;
    while (HeadRow::Of(item(rows + 1)) != nullptr) {
        ++rows;
    }
    return rows;
}

QList<SingerHeadItem*> TrackSingerList::Heads() const {
    QList<SingerHeadItem*> heads;
    for (int row = 1; row < count(); ++row) {
        if (auto* head = qobject_cast<SingerHeadItem*>(itemWidget(item(row)))) {
            heads.append(head);
        }
    }
    return heads;
}

void TrackSingerList::AddItem(int index, std::shared_ptr<Track> track) {
    if (SingerHeadItem::HasHead(track)) {
        InsertHeadRow(index + 1, std::move(track));
        heads_->MakeRowsInView();
        PlaceRowWidget(item(index + 1));
    }
}

void TrackSingerList::RemoveItem(int index, std::shared_ptr<Track> /*track*/) {
    RemoveRow(index + 1);
    // The rows below move up, and one may come into view.
    heads_->MakeRowsInView();
}

void TrackSingerList::RemoveRow(int row) {
    QListWidgetItem* item = this->item(row);
    if (item == nullptr) {
        return;
    }
    // The widget goes with its row, later; until then it must not show.
    if (QWidget* widget = itemWidget(item)) {
        widget->hide();
        widget->deleteLater();
    }
    delete takeItem(row);
}

void TrackSingerList::ChangedItemIndex(int before, int after) {
    QListWidgetItem* row = item(before + 1);
    if (HeadRow::Of(row) == nullptr || HeadRow::Of(item(after + 1)) == nullptr) {
        return;
    }
    // Taking the widget off its row schedules its deletion; until then it must not show.
    if (QWidget* old_head = itemWidget(row)) {
        old_head->hide();
        removeItemWidget(row);
    }
    takeItem(before + 1);
    insertItem(after + 1, row);
    heads_->MakeRowsInView();
    PlaceRowWidget(row);
}

// --- Reordering by drag and drop ---

void TrackSingerList::SetDropRow(int row) {
    drop_row_ = row;
    if (row == -1) {
        for (SingerHeadItem* head : Heads()) {
            head->SetDropHint(SingerHeadLabel::kNoHint);
        }
    }
}

bool TrackSingerList::IsOwnHead(const QObject* source) const {
    for (SingerHeadItem* head : Heads()) {
        if (head == source) {
            return true;
        }
    }
    return false;
}

void TrackSingerList::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QLatin1String(SingerHeadItem::kTrackIndexMime))) {
        event->acceptProposedAction();
        SetDropRow(-1);
        return;
    }
    QListWidget::dragEnterEvent(event);
}

void TrackSingerList::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(QLatin1String(SingerHeadItem::kTrackIndexMime))) {
        QListWidget::dragMoveEvent(event);
        return;
    }
    event->acceptProposedAction();
    const QPoint at = event->position().toPoint();
    bool inside_any = false;
    for (int row = 1; row < count(); ++row) {
        auto* head = qobject_cast<SingerHeadItem*>(itemWidget(item(row)));
        if (head == nullptr) {
            continue;
        }
        // The row's own rectangle: a head made for a moved row is placed only at the next layout.
        const QRect rect = visualItemRect(item(row));
        if (!rect.contains(at)) {
            head->SetDropHint(SingerHeadLabel::kNoHint);
            continue;
        }
        inside_any = true;
        const std::shared_ptr<Work> work = TrackState::CurrentWork();
        SetDropRow(work == nullptr ? -1 : work->IndexOfTrack(head->track()));
        drop_above_ = at.y() < rect.center().y();
        head->SetDropHint(drop_above_ ? SingerHeadLabel::kInsertAbove : SingerHeadLabel::kInsertBelow);
    }
    if (!inside_any) {
        SetDropRow(-1);
    }
}

void TrackSingerList::dragLeaveEvent(QDragLeaveEvent* event) {
    QListWidget::dragLeaveEvent(event);
    SetDropRow(-1);
}

int TrackSingerList::ReorderTarget(int from) const {
    if (from < drop_row_) {
        return drop_above_ ? drop_row_ - 1 : drop_row_;
    }
    if (from > drop_row_) {
        return drop_above_ ? drop_row_ : drop_row_ + 1;
    }
    return from;
}

void TrackSingerList::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasFormat(QLatin1String(SingerHeadItem::kTrackIndexMime))) {
        return;
    }
    bool is_number = false;
    const int from = event->mimeData()->data(QLatin1String(SingerHeadItem::kTrackIndexMime)).toInt(&is_number, 10);
    const std::shared_ptr<Work> work = TrackState::CurrentWork();
    // Only a head of this column names a row that exists; anything else is foreign.
    const bool own = IsOwnHead(event->source()) || IsOwnHead(SingerHeadItem::dragging_head());
    const bool valid = is_number && own && work != nullptr && from >= 0 &&
                       from < work->track_count();
    if (!valid || drop_row_ == -1) {
        SetDropRow(-1);
        event->ignore();
        return;
    }
    const int target = ReorderTarget(from);
    if (target == from) {
        SetDropRow(-1);
        event->ignore();
        return;
    }
    event->accept();
    auto* command = new TrackIndexCmd(state_);
    command->SetFromIndex(from);
    command->SetToIndex(target);
    emit Singleton<UndoModuleService>::Instance()->PushCommand(command);
    state_->selected_track_indexes() = {target};
    emit state_->SnSelectedTrackIndexChanged();
    SetDropRow(-1);
}

// --- Mouse, wheel and focus ---

void TrackSingerList::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    if (!state_->selected_track_indexes().isEmpty()) {
        state_->selected_track_indexes().clear();
        emit state_->SnSelectedTrackIndexChanged();
    }
}

void TrackSingerList::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton && event->position().y() > kMenuTop) {
        ShowNewTrackMenu();
    }
}

void TrackSingerList::ShowNewTrackMenu() {
    auto* menu = new QvMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddNewTrackActions(menu, state_);
    QvClipBoard* clipboard = Singleton<QvClipBoard>::Instance();
    QAction* paste = menu->addAction(tr("粘贴"));
    paste->setEnabled(clipboard->content_type() == kClipTracks);
    connect(paste, &QAction::triggered, clipboard, &QvClipBoard::Paste);
    menu->move(QCursor::pos());
    menu->show();
}

void TrackSingerList::wheelEvent(QWheelEvent* event) { emit y_axis_->OtherWidgetScrollChanged(event); }

void TrackSingerList::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    Singleton<QvClipBoard>::Instance()->set_focus_type(kClipTracks);
}

void TrackSingerList::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    // A menu popped up over the tracks (the Edit menu, a head's menu) acts on
    // them: the focus comes back after it.
    if (event->reason() != Qt::PopupFocusReason) {
        Singleton<QvClipBoard>::Instance()->set_focus_type(kClipNone);
    }
}

}  // namespace quorvel
