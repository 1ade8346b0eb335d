#pragma once

#include <QListWidgetItem>
#include <QObject>

#include <functional>
#include <utility>

class QListWidget;

namespace quorvel {

// A list row that carries what its widget is made from, so filters and
// look-ups read the row and never need its widget.
template <typename Content>
class ContentListRow : public QListWidgetItem {
public:
    explicit ContentListRow(Content content) : content_(std::move(content)) {}
    const Content& content() const { return content_; }
    // A row kept for other content: its widget, when it has one, is the
    // owner's to refresh.
    void set_content(Content content) { content_ = std::move(content); }
    // The row of `item` when it carries this kind of content, else null.
    static ContentListRow* Of(QListWidgetItem* item) { return dynamic_cast<ContentListRow*>(item); }

private:
    Content content_;
};

// Gives the rows of a list their widgets only as the rows come into view (or
// when one is asked for), not one per row up front: a long list builds, shows
// and filters in the time of the few rows on screen. By default a widget once
// made stays until its row goes, and rows given a widget directly are left as
// they are.
class LazyRowWidgets : public QObject {
public:
    // The widget for a row that has none yet; null leaves the row without one.
    using RowMaker = std::function<QWidget*(QListWidgetItem*)>;

    // What becomes of a widget whose row has left the view.
    enum class Keep {
        kAll,
        // Deleted once its row is more than a view's height away, whoever made
        // it: a list that only grows then holds the widgets of a few screens,
        // not of every row it ever showed. Its maker must build it again as it was.
        kNearView,
    };

    // `smallest_row_height`: the height of the lowest row the maker serves;
    // every row of at least that height in view is found.
    LazyRowWidgets(QListWidget* list, int smallest_row_height, RowMaker maker, Keep keep = Keep::kAll);

    // The widget of a row, made now when it has none yet.
    QWidget* RowWidget(QListWidgetItem* item) const;
    // Makes the widgets of the rows the list shows now; nothing while the list
    // is out of sight (its showing makes them).
    void MakeRowsInView() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ProbeView() const;
    void ReleaseRowsFarFromView() const;

    QListWidget* list_;
    int probe_step_;
    RowMaker maker_;
    Keep keep_;
    // A widget made while the rows are found may move the scroll bar, which
    // asks again from inside: that ask is noted and answered by another round.
    mutable bool making_ = false;
    mutable bool asked_again_ = false;
};

}  // namespace quorvel
