/*
 * Checks the text replies of StartupProbe::Answer and the figures of Percentile95. The fixture
 * shows a real window with one visible and one hidden button, and each reply is compared either
 * with a rectangle measured on the live widgets or with the word "none". The window must be
 * exposed before a query is made, since both sides depend on where it really stands on the screen.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "probe/startup_probe.h"

namespace quorvel {
namespace {

// Builds the expected reply "x y width height" in global pixels: a widget at (40, 30) that is 200
// wide and 80 high gives "40 30 200 80". Mapping the widget's own origin serves the window and its
// buttons alike.
QByteArray RectOf(const QWidget* widget) {
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()) + ' ' +
           QByteArray::number(widget->width()) + ' ' + QByteArray::number(widget->height());
}

class StartupProbeAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        window_.setObjectName(QStringLiteral("road_window"));
        window_.move(40, 30);
        auto* layout = new QVBoxLayout(&window_);
        agree_ = new QPushButton(QStringLiteral("同意并继续"), &window_);
        agree_->setObjectName(QStringLiteral("post_bt"));
        hidden_ = new QPushButton(QStringLiteral("不同意并退出"), &window_);
        hidden_->setObjectName(QStringLiteral("cancel_bt"));
        layout->addWidget(agree_);
        layout->addWidget(hidden_);
        // Hidden explicitly before the window is shown, so showing the parent does not bring it up
        // with the other children.
        hidden_->hide();
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // Parent of the layout and both buttons, which are deleted with it; the raw pointers below own
    // nothing.
    QWidget window_;
    QPushButton* agree_ = nullptr;
    QPushButton* hidden_ = nullptr;
};

TEST_F(StartupProbeAnswers, FindsVisibleWidgetsByNameAndButtonsByText) {
    EXPECT_EQ(StartupProbe::Answer("widget post_bt"), RectOf(agree_));
    EXPECT_EQ(StartupProbe::Answer("widget road_window"), RectOf(&window_));
    EXPECT_EQ(StartupProbe::Answer("text 同意并继续"), RectOf(agree_));
    // What a person cannot see cannot be clicked.
    EXPECT_EQ(StartupProbe::Answer("widget cancel_bt"), "none");
    EXPECT_EQ(StartupProbe::Answer("text 不同意并退出"), "none");
}

TEST_F(StartupProbeAnswers, FindsTheEntriesOfAnOpenMenu) {
    QMenu menu;
    menu.addAction(QStringLiteral("MP3"));
    // The ampersand only marks the mnemonic; the query below has to find the entry as plain "WAV".
    QAction* wav = menu.addAction(QStringLiteral("&WAV"));
    // popup() returns at once, where exec() would block until the menu is closed.
    menu.popup(QPoint(200, 150));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // actionGeometry is relative to the menu, so the corner is mapped to global while the size is
    // taken as it is.
    const QRect entry = menu.actionGeometry(wav);
    const QPoint at = menu.mapToGlobal(entry.topLeft());
    EXPECT_EQ(StartupProbe::Answer("text WAV"), QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()) + ' ' +
                                                    QByteArray::number(entry.width()) + ' ' +
                                                    QByteArray::number(entry.height()));
    menu.close();
}

TEST_F(StartupProbeAnswers, AnswersNoneToWhatItDoesNotKnow) {
    for (const char* query : {"", "sync", "widget nobody", "text 没有", "pattern 0", "pattern a b", "roll 960 60",
                              "pattern 0 0", "roll 960 200"}) {
        EXPECT_EQ(StartupProbe::Answer(query), "none") << query;
    }
}

// The rank is 0.95 times the count, rounded up, in sorted order: 3 delays give 2.85, so the third,
// 3.0; 100 give the 95th. No delays at all give 0.0.
TEST(StartupProbeLateness, NinetyFifthPercentileIsTheNearestRank) {
    struct Case {
        std::vector<double> delays;
        double p95;
    };
    std::vector<double> hundred;
    for (int i = 1; i <= 100; ++i) {
        hundred.push_back(i);
    }
    const Case cases[] = {{{}, 0.0}, {{7.0}, 7.0}, {{3.0, 1.0, 2.0}, 3.0}, {hundred, 95.0}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(StartupProbe::Percentile95(c.delays), c.p95) << c.delays.size();
    }
}

}  // namespace
}  // namespace quorvel
