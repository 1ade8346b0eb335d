/*
 * Checks the two menu classes and the image resources they and other widgets draw on. One group
 * covers which style sheet a number selects and how a menu treats shortcut events of its actions.
 * Another covers lifetime: a QvMenu deletes itself on close only when it has no parent, a
 * MenuCommon even when it has one. The list tests refill one MenuCommon several times and read its
 * actions back.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QShortcutEvent>

#include "common_widgets_test_support.h"
#include "resources/img/image_resources.h"
#include "util/style_constants.h"
#include "view/common/menu_common.h"
#include "view/common/qv_menu.h"

namespace quorvel {
namespace {

// Styles 1 to 3 have sheets of their own; 0 and numbers outside the table, such as -1, 4 and 7,
// get the default sheet instead of reading past its end.
TEST(QvMenuTest, StyleNumberPicksItsSheet) {
    struct Case {
        int style;
        // A reference to the global sheet, which outlives the cases.
        const QString& sheet;
    };
    for (const Case& c : {Case{0, menu_style}, Case{1, check_menu_style}, Case{2, work_menu_style},
                          Case{3, param_menu_style}, Case{4, menu_style}, Case{-1, menu_style},
                          Case{7, menu_style}}) {
        QWidget owner;
        QvMenu menu(&owner, c.style);
        EXPECT_EQ(menu.styleSheet(), c.sheet) << c.style;
        EXPECT_TRUE(menu.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(menu.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
        EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
    }
    // The table and the lookup function must agree for each valid index.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(MenuStyleSheets[i], QvMenu::StyleSheetOf(i));
    }
    // The sheets keep their leading line break and closing blank line.
    EXPECT_TRUE(menu_style.startsWith("\n        QMenu {"));
    EXPECT_TRUE(menu_style.endsWith("margin: 1px 0; }\n        "));
    EXPECT_TRUE(rename_edit_style.endsWith("}\n\n\t"));
    EXPECT_EQ(anchor_apply_icon_path, ":/img/params/apply_button");
    EXPECT_EQ(anchor_cancel_icon_path, ":/img/params/cancel_button");
}

TEST(QvMenuTest, ParentlessMenuDeletesItselfOnCloseAParentedOneDoesNot) {
    // QPointer turns null when its object is deleted, so the check after closing never touches
    // freed memory.
    QPointer<QvMenu> alone = new QvMenu();
    QWidget owner;
    QPointer<QvMenu> owned = new QvMenu(&owner, 1);
    for (QvMenu* menu : {alone.data(), owned.data()}) {
        menu->addAction("x");
        menu->popup(QPoint(10, 10));
        menu->close();
    }
    // Delete-on-close only posts the deletion; it has to be carried out here because no event loop
    // runs in the test.
    test::RunDeferredDeletes();
    EXPECT_TRUE(alone.isNull());
    EXPECT_FALSE(owned.isNull());
}

TEST(QvMenuTest, SwallowsShortcutsOfTheActionsThatWatchIt) {
    QvMenu menu;
    QAction* action = menu.addAction("copy");
    // The menu filters its action's events. Returning true keeps the shortcut event from the
    // action, which would otherwise trigger.
    action->installEventFilter(&menu);
    QShortcutEvent shortcut(QKeySequence("Ctrl+C"), 0);
    EXPECT_TRUE(menu.eventFilter(action, &shortcut));
    QEvent other(QEvent::ToolTip);
    EXPECT_FALSE(menu.eventFilter(action, &other));
    // The same event is let through when the watched object is the menu and not an action.
    EXPECT_FALSE(menu.eventFilter(&menu, &shortcut));
}

TEST(ImageResourcesTest, EveryNamedImageLoads) {
    InitImageResources();
    // Some paths start with ":img" and others with ":/img"; both spellings have to resolve.
    const char* paths[] = {":img/tips/info",        ":img/tips/right",         ":img/tips/error",
                           ":/img/tips/close",      ":/img/singer/item_checked", ":/img/singer/item_unchecked_hover",
                           ":/img/singer/search_icon", ":/img/params/apply_button", ":/img/params/cancel_button",
                           ":/img/home/login_default", ":/img/home/login_out",   ":/img/menu/mouse",
                           ":/img/menu/pen",        ":/img/menu/eraser",       ":/img/menu/mute",
                           ":/img/menu/cut",        ":/img/menu/control_point", ":/img/menu/vibrato",
                           ":/img/menu/fader",      ":/img/menu/brush",        ":/img/menu/copy"};
    for (const char* path : paths) {
        EXPECT_FALSE(QPixmap(path).isNull()) << path;
        // An icon built from a missing file need not be null, so a pixmap is rendered from it to
        // prove that the image loads.
        EXPECT_FALSE(QIcon(path).pixmap(QSize(20, 20)).isNull()) << path;
    }
    EXPECT_EQ(QPixmap(":/img/params/apply_button").size(), QSize(26, 26));
    EXPECT_EQ(QPixmap(":/img/singer/item_checked").size(), QSize(12, 12));
}

QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions()) {
        texts << action->text();
    }
    return texts;
}

// Returns positions rather than texts, so a wrong or second tick shows up directly.
QList<int> Checked(const QMenu& menu) {
    QList<int> checked;
    for (int i = 0; i < menu.actions().size(); ++i) {
        if (menu.actions()[i]->isChecked()) {
            checked << i;
        }
    }
    return checked;
}

// An index outside the list ticks nothing: with three items, -1 and 3 both leave every entry
// unticked.
TEST(MenuCommonTest, SetItemsTicksOnlyTheIndexAndReplacesEarlierLists) {
    QWidget owner;
    auto* menu = new MenuCommon(90, &owner);
    EXPECT_EQ(menu->minimumWidth(), 90);

    struct Case {
        int index;
        QList<int> checked;
    };
    for (const Case& c : {Case{1, {1}}, Case{-1, {}}, Case{3, {}}}) {
        menu->SetItems({"44.100 kHz", "48.000 kHz", "96.000 kHz"}, c.index);
        EXPECT_EQ(Checked(*menu), c.checked) << c.index;
        // Still three after the second and third call, not six or nine, because each call clears
        // the earlier list.
        EXPECT_EQ(menu->actions().size(), 3);
    }
    menu->SetItems({"a", "b"}, 0);
    EXPECT_EQ(Texts(*menu), QStringList({"a", "b"}));
    // The entry carries its text as data too, so a handler can read the choice from the action.
    EXPECT_EQ(menu->actions()[1]->data().toString(), "b");
    // Entries other than the chosen one are not even checkable.
    EXPECT_FALSE(menu->actions()[1]->isCheckable());
    // Index 0 has no entry to tick in an empty list, which just empties the menu.
    menu->SetItems({}, 0);
    EXPECT_TRUE(menu->actions().isEmpty());
}

// The parent is still alive when the pointer is checked, so the deletion comes from closing and
// not from the owner.
TEST(MenuCommonTest, DeletedOnCloseEvenWithAParent) {
    QWidget owner;
    QPointer<MenuCommon> menu = new MenuCommon(60, &owner);
    menu->SetItems({"WAV"}, 0);
    menu->popup(QPoint(0, 0));
    menu->close();
    test::RunDeferredDeletes();
    EXPECT_TRUE(menu.isNull());
}

}  // namespace
}  // namespace quorvel
