#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QVBoxLayout;

namespace quorvel {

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
    void FilterRows(const QString& text, const std::function<QString(QListWidgetItem*)>& path_of);
    void ShowRowsOrEmptyByVisibleRows();

private:
    QFrame* top_line_ = nullptr;
    QWidget* columns_row_ = nullptr;
    QFrame* bottom_line_ = nullptr;
    QWidget* content_parent_layout_ = nullptr;
    QVBoxLayout* content_layout_ = nullptr;
    QListWidget* list_ = nullptr;
    QWidget* empty_state_ = nullptr;
};

}  // namespace quorvel
