#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>

namespace quorvel {

// The keys of the commands whose bindings are the platform's plus one of ours,
// because some desktops bind nothing (Save As) or not the key users expect
// (Redo). The main window's menu binds them; the shortcut table shows the first.
inline QList<QKeySequence> StandardKeysWith(QKeySequence::StandardKey command, const QKeySequence& ours) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(command);
    if (!keys.contains(ours)) {
        keys.append(ours);
    }
    return keys;
}

inline QList<QKeySequence> SaveAsKeys() {
    return StandardKeysWith(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
}

// Some platforms bind no quit key; the shortcut table promises Ctrl+Q.
inline QList<QKeySequence> QuitKeys() { return StandardKeysWith(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)); }

inline QList<QKeySequence> RedoKeys() {
    return StandardKeysWith(QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
}

// Return or the keypad's Enter: the key that confirms.
inline bool IsReturnKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Escape pressed, or the shortcut lookup before the press: an inline editor
// claims both, so the window's own Escape ("取消选择") stays out of its edit.
inline bool IsEscapeKey(const QEvent* event) {
    return (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
           static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

}  // namespace quorvel
