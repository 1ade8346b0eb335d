#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>

#include <map>
#include <set>

#include "view/common/lazy_row_widgets.h"

namespace quorvel::test {
namespace {

using NumberRow = ContentListRow<int>;

constexpr int kRows = 100;
constexpr int kRowHeight = 30;

// A list with gaps between its rows (spacing 6) and a lower header given its
// widget directly; the maker labels a row with its number.
class LazyRowWidgetsTest : public ::testing::Test {
protected:
    LazyRowWidgetsTest() {
        list_.resize(200, 200);
        list_.setSpacing(6);
        header_ = new QListWidgetItem(&list_);
        header_->setSizeHint(QSize(150, 10));
        list_.setItemWidget(header_, new QLabel(QStringLiteral("header")));
        for (int i = 0; i < kRows; ++i) {
            auto* row = new NumberRow(i);
            row->setSizeHint(QSize(150, kRowHeight));
            list_.addItem(row);
        }
        rows_ = new LazyRowWidgets(&list_, kRowHeight, [this](QListWidgetItem* item) -> QWidget* {
            const NumberRow* row = NumberRow::Of(item);
            if (row == nullptr) {
                return nullptr;
            }
            made_.insert(row->content());
            return new QLabel(QString::number(row->content()));
        });
    }

    // The numbers of the rows the list shows now, by their place.
    std::set<int> NumbersInView() {
        std::set<int> numbers;
        for (int i = 1; i < list_.count(); ++i) {
            QListWidgetItem* item = list_.item(i);
            if (!item->isHidden() && list_.visualItemRect(item).intersects(list_.viewport()->rect())) {
                numbers.insert(NumberRow::Of(item)->content());
            }
        }
        return numbers;
    }
    // Every number in view has its row's widget.
    void ExpectViewMade() {
        const std::set<int> in_view = NumbersInView();
        ASSERT_FALSE(in_view.empty());
        for (const int number : in_view) {
            EXPECT_EQ(made_.count(number), 1U) << number;
        }
    }

    QListWidget list_;
    QListWidgetItem* header_ = nullptr;
    LazyRowWidgets* rows_ = nullptr;
    std::set<int> made_;
};

TEST_F(LazyRowWidgetsTest, RowsGetWidgetsAsTheyComeIntoView) {
    rows_->MakeRowsInView();
    EXPECT_TRUE(made_.empty()) << "nothing is made out of sight";
    list_.show();
    ExpectViewMade();
    EXPECT_EQ(made_, NumbersInView()) << "the rows in view and no others";
    EXPECT_EQ(qobject_cast<QLabel*>(rows_->RowWidget(header_))->text(), "header");

    list_.verticalScrollBar()->setValue(list_.verticalScrollBar()->maximum() / 2);
    ExpectViewMade();
    list_.resize(200, 400);
    QApplication::processEvents();
    ExpectViewMade();

    // Hidden rows are passed over; those a filter brings into view are made
    // when asked.
    list_.verticalScrollBar()->setValue(0);
    for (int i = 1; i < list_.count(); ++i) {
        list_.item(i)->setHidden(NumberRow::Of(list_.item(i))->content() < 90);
    }
    ASSERT_EQ(made_.count(90), 0U);
    rows_->MakeRowsInView();
    ExpectViewMade();
    EXPECT_EQ(made_.count(90), 1U);
}

TEST_F(LazyRowWidgetsTest, AWidgetAskedForIsMadeOnceAndOnlyForItsOwnList) {
    QListWidgetItem* far = list_.item(kRows);
    QWidget* widget = rows_->RowWidget(far);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(widget)->text(), QString::number(kRows - 1));
    EXPECT_EQ(rows_->RowWidget(far), widget);
    EXPECT_EQ(list_.itemWidget(far), widget);
    EXPECT_EQ(made_.size(), 1U);

    QListWidget other;
    auto* stranger = new NumberRow(-1);
    other.addItem(stranger);
    EXPECT_EQ(rows_->RowWidget(stranger), nullptr);
    EXPECT_EQ(rows_->RowWidget(nullptr), nullptr);
    // A row the maker has nothing for stays without a widget.
    auto* plain = new QListWidgetItem(&list_);
    EXPECT_EQ(rows_->RowWidget(plain), nullptr);
    EXPECT_EQ(list_.itemWidget(plain), nullptr);
}

// Keeping only the rows near the view: a widget far from it goes, whoever made
// it, and its row gets a new one when it comes back.
TEST(LazyRowWidgetsNearViewTest, WidgetsFarFromTheViewGoAndAreMadeAgain) {
    QListWidget list;
    list.resize(200, 200);
    for (int i = 0; i < kRows; ++i) {
        auto* row = new NumberRow(i);
        row->setSizeHint(QSize(150, kRowHeight));
        list.addItem(row);
    }
    std::map<int, int> made;
    LazyRowWidgets rows(
        &list, kRowHeight,
        [&made](QListWidgetItem* item) -> QWidget* {
            ++made[NumberRow::Of(item)->content()];
            return new QLabel(QString::number(NumberRow::Of(item)->content()));
        },
        LazyRowWidgets::Keep::kNearView);
    // One given directly, as a list does for the row it adds.
    auto* given = new QLabel(QStringLiteral("given"));
    list.setItemWidget(list.item(1), given);
    QPointer<QWidget> first_of_0 = rows.RowWidget(list.item(0));
    QPointer<QWidget> given_widget = given;
    list.show();

    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first_of_0.isNull());
    EXPECT_TRUE(given_widget.isNull());
    EXPECT_EQ(list.itemWidget(list.item(0)), nullptr);
    ASSERT_NE(list.itemWidget(list.item(kRows - 1)), nullptr);
    EXPECT_LT(list.viewport()->findChildren<QLabel*>().size(), 3 * 200 / kRowHeight + 2);

    list.verticalScrollBar()->setValue(0);
    auto* again = qobject_cast<QLabel*>(list.itemWidget(list.item(0)));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), "0");
    EXPECT_EQ(made[0], 2);
    EXPECT_EQ(made[1], 1) << "the given row is made by the maker once it comes back";
}

}  // namespace
}  // namespace quorvel::test
