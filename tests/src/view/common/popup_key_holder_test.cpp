/*
 * Opens three kinds of menu over a window that has transport keys and types into each, with one
 * event filter installed on the application. Signal spies on the window's keys, its save chord and
 * the menu entry show where each key press ended up. The filter goes on before the first menu
 * opens and stays until the last round is over, while window and menu are built anew for each
 * kind.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

#include "view/common/menu_common.h"
#include "window_transport_keys.h"
#include "view/common/popup_key_holder.h"
#include "view/common/qv_menu.h"

namespace quorvel {
namespace {

// The editor window with its transport keys; an application-wide chord stands
// for the menu bar's commands.
struct WindowKeys {
    // Declared first because the other two members take its address. Members are destroyed in
    // reverse order, so the shortcut leaves its parent before the window could try to delete it as
    // a child.
    QWidget window;
    test::WindowTransportKeys transport{&window};
    QShortcut save{QKeySequence(QStringLiteral("Ctrl+S")), &window};

    WindowKeys() {
        // The default context is tied to the shortcut's own window; the application context lets
        // the chord match while a popup has the keys.
        save.setContext(Qt::ApplicationShortcut);
        window.show();
    }
};

// Neither Space nor 0 reaches the window behind an open menu, which stays open
// for its own keys; a chord still reaches the window.
TEST(PopupKeyHolderTest, AnOpenMenuHoldsThePlainKeys) {
    PopupKeyHolder holder;
    qApp->installEventFilter(&holder);
    struct Case {
        const char* kind;
        std::function<QMenu*(QWidget*)> make;
    };
    // Each menu is parented to the round's window, which deletes it when the round ends.
    const Case cases[] = {
        {"context menu", [](QWidget* owner) { return new QvMenu(owner); }},
        {"drop-down list", [](QWidget* owner) { return new MenuCommon(120, owner); }},
        {"menu bar menu", [](QWidget* owner) { return new QMenu(owner); }},
    };
    for (const Case& c : cases) {
        WindowKeys keys;
        QSignalSpy& played = keys.transport.played;
        QSignalSpy& recorded = keys.transport.recorded;
        QSignalSpy saved(&keys.save, &QShortcut::activated);
        QMenu* menu = c.make(&keys.window);
        QAction* entry = menu->addAction(QStringLiteral("entry"));
        QSignalSpy picked(entry, &QAction::triggered);
        menu->popup(keys.window.mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << c.kind;
        ASSERT_EQ(QApplication::activePopupWidget(), menu) << c.kind;
        // Return triggers the active entry, so without this line the later press would pick
        // nothing.
        menu->setActiveAction(entry);

        QTest::keyClick(menu, Qt::Key_0);
        QTest::keyClick(menu, Qt::Key_Space);
        QTest::keyClick(menu, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(played.count(), 0) << c.kind;
        EXPECT_EQ(recorded.count(), 0) << c.kind;
        EXPECT_EQ(saved.count(), 1) << c.kind;
        EXPECT_TRUE(menu->isVisible()) << c.kind;
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_EQ(picked.count(), 1) << c.kind;
        EXPECT_FALSE(menu->isVisible()) << c.kind;

        // Closed, the keys are the window's again.
        keys.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&keys.window)) << c.kind;
        QTest::keyClick(&keys.window, Qt::Key_Space);
        // The count was 0 while the menu was open, so the 1 comes from this press alone, with the
        // filter still installed.
        EXPECT_EQ(played.count(), 1) << c.kind;
    }
    qApp->removeEventFilter(&holder);
}

}  // namespace
}  // namespace quorvel
