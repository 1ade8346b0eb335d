#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

#include "view/home/sort_list_widget_item.h"

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QVBoxLayout;

namespace quorvel {

class LazyRowWidgets;

// A row of a works list before and after its widget exists: the project file
// name the search looks at and the row's tick, so filtering and ticking never
// need the row's widget.
class WorksListRow : public SortListWidgetItem<QDateTime> {
public:
    static constexpr int kType = QListWidgetItem::UserType + 1;

    explicit WorksListRow(const QString& path) : SortListWidgetItem<QDateTime>(nullptr, kType) { SetPath(path); }

    // The path the row names, which a rename changes.
    const QString& path() const { return path_; }
    void SetPath(const QString& path);
    const QString& file_name() const { return file_name_; }
    bool checked() const { return checked_; }
    void set_checked(bool checked) { checked_ = checked; }

private:
    QString path_;
    QString file_name_;
    bool checked_ = false;
};

// A row with the entry it shows.
template <typename Info>
class WorksListEntry : public WorksListRow {
public:
    explicit WorksListEntry(std::shared_ptr<Info> info) : WorksListRow(info->path), info_(std::move(info)) {}
    const std::shared_ptr<Info>& info() const { return info_; }

private:
    std::shared_ptr<Info> info_;
};

// What both works lists share: the 550 x 230 frame with its header strip (rule,
// column titles, rule), the list and the empty-state widget that takes the
// list's place when no row shows, and the filter by project file name.
class WorksListFrame : public QWidget {
    Q_OBJECT
public:
    // The columns under the header, left edges and widths in the 550 px row.
    static constexpr int kNameX = 59;
    static constexpr int kNameWidth = 170;
    static constexpr int kSingersX = 239;
    static constexpr int kSingersWidth = 150;
    static constexpr int kDurationX = 399;
    static constexpr int kDurationWidth = 70;
    static constexpr int kLastX = 479;
    static constexpr int kLastWidth = 71;
    static constexpr int kRowHeight = 40;
    // The style of the rows' texts and check boxes, set once on the frame.
    static const QString& RowSheet();
    // A row text label, styled by the frame's sheet.
    static QLabel* RowLabel(QWidget* row, const char* name, const QString& text = QString());

    // `titles` are the four column titles; `leading` (may be null) sits before them.
    WorksListFrame(const QStringList& titles, QWidget* leading, QWidget* parent);

    QListWidget* list() const { return list_; }
    // The row of a list item of this frame, null for anything else.
    static WorksListRow* RowData(QListWidgetItem* item);
    QWidget* empty_state() const { return empty_state_; }
    bool IsListShown() const;

    // A label placed at a column of a row (or of the header).
    static void PlaceColumns(const QList<QWidget*>& labels, int height);

protected:
    // Builds the content area's list and the empty-state widget (owned from then on).
    void BuildContent(QWidget* empty_state);
    // The list, the header lines and titles when at least one row shows; else the
    // empty state.
    void ShowRowsOrEmpty(bool any_row);
    // Hides every row whose project file name (suffix included) does not contain
    // `text`, case-sensitively; an empty text shows all. Then updates the header.
    void FilterRows(const QString& text);
    void ShowRowsOrEmptyByVisibleRows();

    // Row widgets are made as their rows come into view (or when one is asked
    // for), not one per row up front: a thousand rows show and filter quickly.
    using RowMaker = std::function<QWidget*(WorksListRow*)>;
    void SetRowMaker(RowMaker maker) { row_maker_ = std::move(maker); }
    // The widget of a row, made now when it has none yet.
    QWidget* RowWidget(QListWidgetItem* item) const;
    // Makes the widgets of the rows the list shows now.
    void MakeRowsInView() const;

private:
    QFrame* top_line_ = nullptr;
    QWidget* columns_row_ = nullptr;
    QFrame* bottom_line_ = nullptr;
    QWidget* content_parent_layout_ = nullptr;
    QVBoxLayout* content_layout_ = nullptr;
    QListWidget* list_ = nullptr;
    QWidget* empty_state_ = nullptr;
    RowMaker row_maker_;
    LazyRowWidgets* lazy_rows_ = nullptr;
};

}  // namespace quorvel
