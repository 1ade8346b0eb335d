/*
 * Keeps plain keys from firing shortcuts while a pop-up is open. The filter picks the shortcut
 * overrides to hold and HoldKeyFromShortcuts accepts them, after which Qt delivers the key as an
 * ordinary press.
 */
#include "view/common/popup_key_holder.h"

#include <QApplication>
#include <QKeyEvent>

namespace quorvel {

bool HoldKeyFromShortcuts(QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    event->accept();
    return true;
}

PopupKeyHolder::PopupKeyHolder(QObject* parent) : QObject(parent) {}

bool PopupKeyHolder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget() != nullptr) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift is not in the mask: Shift+A is held like A, while Ctrl+S passes on.
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0) {
            return HoldKeyFromShortcuts(event);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvel
