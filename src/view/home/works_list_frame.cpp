/*
 * Builds the fixed-size frame of a works list and decides whether the list or the empty state
 * shows. The constructor makes only the header strip and a bare content area. BuildContent() must
 * follow before IsListShown(), ShowRowsOrEmpty() or FilterRows(), which use list_ and empty_state_
 * without a null check. Filtering works on the names kept in the list items, hides the items that
 * do not match, swaps list and empty state, and last has lazy_rows_ make the widgets now in view.
 * RowWidget() and MakeRowsInView() may be called before BuildContent() and then do nothing.
 */
#include "view/home/works_list_frame.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

#include "util/style_constants.h"
#include "view/common/lazy_row_widgets.h"

namespace quorvel {

namespace {

// A one pixel line in white at alpha 0x1A, 26 of 255 or about 10 %; the parent owns it.
QFrame* Rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color:#1Affffff;border:none;"));
    return line;
}

}  // namespace

// The one place that writes either field, so the name the filter reads cannot drift from the path
// after a rename. "/works/Song.abc" gives "Song.abc".
void WorksListRow::SetPath(const QString& path) {
    path_ = path;
    file_name_ = QFileInfo(path).fileName();
}

// The item's type tag stands in for a run-time type check: the cast holds as long as only
// WorksListRow and its subclasses are created with kType. An item with the default type gives
// null.
WorksListRow* WorksListFrame::RowData(QListWidgetItem* item) {
    return item != nullptr && item->type() == WorksListRow::kType ? static_cast<WorksListRow*>(item) : nullptr;
}

// The constructor sets this on the frame, and Qt passes it down to the row widgets made later, so
// these need no sheet of their own.
const QString& WorksListFrame::RowSheet() {
    // One sheet for every row: a sheet per row widget costs more than the rows.
    static const QString sheet = QStringLiteral(
        "QLabel[row_text=\"true\"]{font-size:10px;color:#dbffffff;background:transparent;}"
        "QCheckBox{background:transparent;}QCheckBox::indicator{width:16px;height:16px;}"
        "QCheckBox::indicator:unchecked{image:url(:/img/home/default_cbx);}"
        "QCheckBox::indicator:checked{image:url(:/img/tips/cb_checked_corvane);}");
    return sheet;
}

QLabel* WorksListFrame::RowLabel(QWidget* row, const char* name, const QString& text) {
    auto* label = new QLabel(text, row);
    label->setObjectName(QString::fromLatin1(name));
    // Matched by the QLabel[row_text="true"] selector in RowSheet(). It has to be set before the
    // label is first shown, as Qt does not look at such selectors again when a property changes
    // later.
    label->setProperty("row_text", true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Goes by position in the list: the second label gets x 239 and width 150, ends at 389 and leaves
// 10 px before the next column at 399. Fewer than four labels fill from the left; labels past the
// fourth keep the geometry they had.
void WorksListFrame::PlaceColumns(const QList<QWidget*>& labels, int height) {
    const int xs[] = {kNameX, kSingersX, kDurationX, kLastX};
    const int widths[] = {kNameWidth, kSingersWidth, kDurationWidth, kLastWidth};
    for (int i = 0; i < labels.size() && i < 4; ++i) {
        labels[i]->setGeometry(xs[i], 0, widths[i], height);
    }
}

WorksListFrame::WorksListFrame(const QStringList& titles, QWidget* leading, QWidget* parent) : QWidget(parent) {
    setFixedSize(550, 230);
    setStyleSheet(RowSheet());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    top_line_ = Rule(this);
    top_line_->setObjectName(QStringLiteral("top_line_"));
    columns_row_ = new QWidget(this);
    columns_row_->setObjectName(QStringLiteral("columns_row_"));
    columns_row_->setFixedSize(550, 23);
    if (leading != nullptr) {
        leading->setParent(columns_row_);
        // Centres the widget in the 23 px strip: a hint 16 px high gives y = 3. The strip owns the
        // widget from here on.
        leading->move(20, (23 - leading->sizeHint().height()) / 2);
    }
    QList<QWidget*> labels;
    for (const QString& title : titles) {
        auto* label = new QLabel(title, columns_row_);
        label->setStyleSheet(QStringLiteral("font-size:10px;color:#a3ffffff;background:transparent;"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labels.append(label);
    }
    // The same column table that serves the rows, so titles and cells line up.
    PlaceColumns(labels, 23);
    bottom_line_ = Rule(this);
    bottom_line_->setObjectName(QStringLiteral("bottom_line_"));
    layout->addWidget(top_line_);
    layout->addWidget(columns_row_);
    layout->addWidget(bottom_line_);
    // The strip takes 1 + 23 + 1 px and this gap 20, which leaves 185 of the 230 px: exactly the
    // fixed height BuildContent() gives the list. Change one of these numbers and the others have
    // to follow.
    layout->addSpacing(20);
    content_parent_layout_ = new QWidget(this);
    content_parent_layout_->setObjectName(QStringLiteral("content_parent_layout_"));
    content_parent_layout_->setFixedWidth(550);
    layout->addWidget(content_parent_layout_, 1);
}

// To be called once, with a widget that is not null. It is separate from the constructor, so a
// subclass can create its empty state first.
void WorksListFrame::BuildContent(QWidget* empty_state) {
    content_layout_ = new QVBoxLayout(content_parent_layout_);
    content_layout_->setContentsMargins(0, 0, 0, 0);
    content_layout_->setSpacing(0);
    content_layout_->setAlignment(Qt::AlignHCenter);
    list_ = new QListWidget(content_parent_layout_);
    list_->setObjectName(QStringLiteral("works_list_"));
    list_->setFixedSize(550, 185);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets the view measure one item for all of them, which holds only while the rows share one
    // height.
    list_->setUniformItemSizes(true);
    list_->setStyleSheet(work_list_style);
    // On the bar itself: a sheet on the list would not reach its scroll bar.
    list_->verticalScrollBar()->setStyleSheet(vertical_scroll_bar_style);
    // row_maker_ is read when a row is made, not here, so SetRowMaker() may be called after
    // BuildContent(). Until then, and for items that are not works rows, the result is null.
    lazy_rows_ = new LazyRowWidgets(list_, kRowHeight, [this](QListWidgetItem* item) -> QWidget* {
        WorksListRow* row = RowData(item);
        return row != nullptr && row_maker_ ? row_maker_(row) : nullptr;
    });
    empty_state_ = empty_state;
    empty_state_->setParent(content_parent_layout_);
    empty_state_->hide();
    content_layout_->addWidget(list_);
    content_layout_->addWidget(empty_state_, 0, Qt::AlignTop);
}

// Asks for the list's own hidden flag, not isVisible(), which would also be false while the frame
// or its window is not on screen.
bool WorksListFrame::IsListShown() const { return !list_->isHidden(); }

void WorksListFrame::ShowRowsOrEmpty(bool any_row) {
    // The casts give the braced list a single element type; without them its type cannot be
    // deduced.
    for (QWidget* part : {static_cast<QWidget*>(top_line_), columns_row_, static_cast<QWidget*>(bottom_line_),
                          static_cast<QWidget*>(list_)}) {
        part->setVisible(any_row);
    }
    empty_state_->setVisible(!any_row);
}

// The list's items stay in place and only their hidden flag changes, so ticks and order survive a
// search. The text "Demo" keeps "My Demo.abc" and hides "demo.abc".
void WorksListFrame::FilterRows(const QString& text) {
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const WorksListRow* data = RowData(item);
        // An item that is not a works row has no name to compare and shows only while the text is
        // empty.
        const bool matches =
            text.isEmpty() || (data != nullptr && data->file_name().contains(text, Qt::CaseSensitive));
        // Equal values mean the item is in the wrong state: hidden though it matches, or shown
        // though it does not. Items already right are not touched, which spares the view needless
        // layout work.
        if (item->isHidden() == matches) {
            item->setHidden(!matches);
        }
    }
    // Hiding comes first, since it moves other rows up into view; only then is it settled which
    // rows need widgets.
    ShowRowsOrEmptyByVisibleRows();
    MakeRowsInView();
}

// Stops at the first row that shows. A list without items counts as no row and brings up the empty
// state.
void WorksListFrame::ShowRowsOrEmptyByVisibleRows() {
    bool any = false;
    for (int row = 0; row < list_->count() && !any; ++row) {
        any = !list_->item(row)->isHidden();
    }
    ShowRowsOrEmpty(any);
}

QWidget* WorksListFrame::RowWidget(QListWidgetItem* item) const {
    return lazy_rows_ != nullptr ? lazy_rows_->RowWidget(item) : nullptr;
}

void WorksListFrame::MakeRowsInView() const {
    if (lazy_rows_ != nullptr) {
        lazy_rows_->MakeRowsInView();
    }
}

}  // namespace quorvel
