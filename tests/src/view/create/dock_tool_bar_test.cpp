/*
 * Drives a dock's custom title bar with real mouse clicks, then checks the names, sizes and a
 * child widget of two plain panels. The bar is bound to the dock before it is installed as its
 * title bar, and the window has to be exposed before visibility checks and clicks mean anything.
 */
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "ui_dock_tool_bar.h"
#include "view/create/dock_tool_bar.h"
#include "view/create/right_tool_bar.h"
#include "view/create/work_list_widget.h"

namespace quorvel {
namespace {

TEST(DockToolBarTest, BoundBarHidesAndFloatsItsDockAndKeepsTheFirstTitle) {
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("历史记录"), &window);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    auto* bar = new DockToolBar();
    EXPECT_EQ(bar->objectName(), QStringLiteral("quorvel__DockToolBar"));
    EXPECT_EQ(bar->height(), 30);
    bar->BindDock(dock);
    dock->setTitleBarWidget(bar);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(bar->form()->title->text(), QStringLiteral("历史记录"));
    EXPECT_FALSE(bar->form()->dock_btn->isVisible());
    // The title is taken when the dock is bound, so a later rename must not reach the label.
    dock->setWindowTitle(QStringLiteral("later"));
    EXPECT_EQ(bar->form()->title->text(), QStringLiteral("历史记录"));

    QTest::mouseClick(bar->form()->close_btn, Qt::LeftButton);
    EXPECT_FALSE(dock->isVisible());
    dock->show();
    EXPECT_EQ(dock->titleBarWidget(), bar);
    EXPECT_TRUE(bar->isVisible());

    // The button was hidden until now and is shown by hand so it can be clicked. The first click
    // floats the dock, the second puts it back.
    bar->form()->dock_btn->show();
    QTest::mouseClick(bar->form()->dock_btn, Qt::LeftButton);
    EXPECT_TRUE(dock->isFloating());
    QTest::mouseClick(bar->form()->dock_btn, Qt::LeftButton);
    EXPECT_FALSE(dock->isFloating());
}

TEST(DockToolBarTest, EmptyPanelsHaveTheirForms) {
    RightToolBar right;
    EXPECT_EQ(right.objectName(), QStringLiteral("quorvel__RightToolBar"));
    EXPECT_EQ(right.size(), QSize(400, 300));
    WorkListWidget list;
    EXPECT_EQ(list.objectName(), QStringLiteral("quorvel__WorkListWidget"));
    EXPECT_EQ(list.size(), QSize(250, 2000));
    EXPECT_NE(list.findChild<QWidget*>(QStringLiteral("widget")), nullptr);
}

}  // namespace
}  // namespace quorvel
