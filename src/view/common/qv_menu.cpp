/*
 * Sets up a frameless, translucent menu with one of four style sheets and swallows shortcut events
 * bound for the actions it filters.
 */
#include "view/common/qv_menu.h"

#include <QAction>
#include <QEvent>

#include "resources/img/image_resources.h"
#include "util/style_constants.h"

namespace quorvel {

QvMenu::QvMenu(QWidget* parent, int style_type) : QMenu(parent) {
    InitImageResources();
    // With no parent to delete it, the menu deletes itself on closing, so such a menu must be
    // created with new.
    if (parent == nullptr) {
        setAttribute(Qt::WA_DeleteOnClose);
    }
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(StyleSheetOf(style_type));
}

// A type outside 1 to 3, such as -1 or 7, gets sheet 0 and never indexes past the table.
const QString& QvMenu::StyleSheetOf(int style_type) {
    return style_type >= 1 && style_type <= 3 ? MenuStyleSheets[style_type] : MenuStyleSheets[0];
}

bool QvMenu::eventFilter(QObject* watched, QEvent* event) {
    if (qobject_cast<QAction*>(watched) != nullptr && event->type() == QEvent::Shortcut) {
        return true;
    }
    return QMenu::eventFilter(watched, event);
}

}  // namespace quorvel
