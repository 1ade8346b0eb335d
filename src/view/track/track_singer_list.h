#pragma once

#include <QList>
#include <QListWidget>
#include <QPair>

#include <memory>

namespace quorvel {

class ControlArea;
class LazyRowWidgets;
class SingerHeadItem;
class Track;
class TrackScaleYAxis;
class TrackState;

// The rows of the header column, level with the track view's rows: the control
// lanes' header, one head per track, and the empty new-track row. It scrolls
// with the track view, hands it the wheel, and reorders tracks when a head is
// dropped onto another. A track's row carries its track, and gets its head
// when it comes into view (or one is asked for): a work of many tracks opens
// in the time of the heads on screen.
class TrackSingerList : public QListWidget {
    Q_OBJECT
public:
    // Presses above this y fall on the lanes' header, which has its own menu.
    static constexpr int kMenuTop = 30;

    explicit TrackSingerList(TrackState* state);

    void SetDropRow(int row);
    int drop_row() const { return drop_row_; }
    bool drop_above() const { return drop_above_; }
    ControlArea* control_area() const { return control_area_; }
    // The head of a track row (0 = first track), made now when the row has
    // none yet; null past the last.
    SingerHeadItem* HeadAt(int track_index) const;
    // Where a head dragged from `from` lands for the current drop row and half.
    int ReorderTarget(int from) const;

public slots:
    void SyncTracks();
    void UpdateHeight();
    void ChangedItemIndex(int before, int after);
    void AddItem(int index, std::shared_ptr<quorvel::Track> track);
    void RemoveItem(int index, std::shared_ptr<quorvel::Track> track);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int RowHeight() const;
    QSize HeadRowSize() const;
    // A row sized for the widget, which it does not hold yet.
    QListWidgetItem* InsertRow(int row, QWidget* widget);
    // A track's row, without its head.
    void InsertHeadRow(int row, std::shared_ptr<Track> track);
    // The head for a track's row, made as the row comes into view.
    SingerHeadItem* MakeHead(QListWidgetItem* row);
    void PlaceRowWidget(QListWidgetItem* row) const;
    void PlaceAllRowWidgets();
    // A row made for the new area joins new_rows, to be given its widget later.
    void ReplaceControlArea(QList<QPair<QListWidgetItem*, QWidget*>>& new_rows);
    // A kept row takes the current row height, as a row made now would.
    void FitRowHeight(int row);
    void RemoveRow(int row);
    // The track rows, which follow the lanes' header.
    int HeadRowCount() const;
    // The heads made so far.
    QList<SingerHeadItem*> Heads() const;
    bool IsOwnHead(const QObject* source) const;
    void ShowNewTrackMenu();

    TrackState* state_;
    TrackScaleYAxis* y_axis_;
    ControlArea* control_area_ = nullptr;
    LazyRowWidgets* heads_;
    int drop_row_ = -1;
    bool drop_above_ = false;
};

}  // namespace quorvel
