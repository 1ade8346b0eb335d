/*
 * Feeds lines to the two log windows and reads back the text they show. For the rendering log it
 * checks the form, the page that is cleared once it has grown past its limit, and the scroll
 * position. Both windows then go through one shared template, which clicks and selects in the text
 * between appends to show that new lines do not depend on the view's cursor.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "view/monitor/app_log_monitor_widget.h"
#include "view/monitor/logcat_rendering_widget.h"

namespace quorvel {
namespace {

class LogcatRenderingWidgetTest : public ::testing::Test {
protected:
    QString Shown() const { return view->toPlainText(); }

    // Declared before `view`, whose initialiser searches this window; members are initialised in
    // the order of declaration. The window owns the text view.
    LogcatRenderingWidget window;
    QPlainTextEdit* view = window.findChild<QPlainTextEdit*>("logcat_et_");
};

TEST_F(LogcatRenderingWidgetTest, FormMatchesTheWindowLayout) {
    EXPECT_EQ(window.objectName(), "quorvel__LogcatRenderingWidget");
    EXPECT_EQ(window.size(), QSize(800, 300));
    EXPECT_EQ(window.minimumWidth(), 800);
    EXPECT_EQ(window.windowTitle(), "LogcatRenderingWidget");
    EXPECT_EQ(window.parent(), nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->textCursor().blockFormat().lineHeight(), 40.0);
    EXPECT_EQ(view->textCursor().blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
}

TEST_F(LogcatRenderingWidgetTest, AppendsLinesAndStartsAFreshPagePastTheLimit) {
    window.SlReceiveRenderingLog(QString());
    // An empty line still adds its line break, one character that counts in the sizes below.
    EXPECT_EQ(Shown(), "\n");

    window.SlReceiveRenderingLog(QString(3998, 'a'));
    // 1 + 3998 + 1 = 4000 characters, which does not yet start a new page; the next line brings it
    // to 4000 + 200 + 1 = 4201, which does.
    ASSERT_EQ(Shown().size(), 4000);
    // The limit is tested before a line goes in, so this one still joins the page.
    window.SlReceiveRenderingLog(QString(200, 'b'));
    EXPECT_EQ(Shown().size(), 4201);
    window.SlReceiveRenderingLog("next");
    EXPECT_EQ(Shown(), "next\n");

    window.SlReceiveRenderingLog(QString(5000, 'c'));
    // "next" and its break are 5 characters, plus 5001: a single line longer than a page is kept
    // whole.
    EXPECT_EQ(Shown().size(), 5006);
    window.SlReceiveRenderingLog("after");
    EXPECT_EQ(Shown(), "after\n");
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
}


// A person clicks into the text or selects a word to copy it; the lines that
// come next still go to the end and the selected text stays.
template <typename Window>
void SelectFirstWordThenAppend(Window& window, QPlainTextEdit* view, const std::function<void(const QString&)>& append) {
    window.show();
    // The window has to be on screen before the clicks, which rely on real text positions. A
    // failed ASSERT here leaves only this helper, not the calling test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    append("first line");
    append("second");
    QTextCursor start(view->document());
    // A few pixels right of the text's start, so that the click lands inside the first word.
    const QPoint word = view->cursorRect(start).center() + QPoint(4, 0);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, word);
    ASSERT_EQ(view->textCursor().selectedText(), "first");
    append("third");
    // An insert at the view's own cursor would have replaced the selected "first" or landed in the
    // first line.
    EXPECT_EQ(view->toPlainText(), QStringLiteral("first line\nsecond\nthird\n"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, word);
    append("fourth");
    EXPECT_EQ(view->toPlainText(), QStringLiteral("first line\nsecond\nthird\nfourth\n"));
}

TEST_F(LogcatRenderingWidgetTest, LinesGoToTheEndWhereverThePersonClickedOrSelected) {
    SelectFirstWordThenAppend(window, view, [this](const QString& line) { window.SlReceiveRenderingLog(line); });
}

TEST(AppLogMonitorWidgetTest, LinesGoToTheEndWhereverThePersonClickedOrSelected) {
    AppLogMonitorWidget monitor;
    auto* text = monitor.findChild<QPlainTextEdit*>("log_text");
    ASSERT_NE(text, nullptr);
    // The append call is passed in because the two windows name it differently.
    SelectFirstWordThenAppend(monitor, text, [&monitor](const QString& line) { monitor.AppendLine(line); });
}

}  // namespace
}  // namespace quorvel
