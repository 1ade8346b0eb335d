#include "view/common/focus_clear_line_edit.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>

#include "view/common/command_keys.h"

namespace quorvel {

FocusClearLineEdit::FocusClearLineEdit(QWidget* parent) : QLineEdit(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
    setStyleSheet(QStringLiteral(
        "background-color: #55BEF0;color: white;font-size:10px;border:1px solid #3C87AA;border-radius:0px;"));
    setAlignment(Qt::AlignCenter);
    // A file or text dragged over the field is meant for what lies under it (a
    // track head, the track view), never typed into a value no one commits.
    setAcceptDrops(false);
    hide();
    // Enter only drops the focus, so it commits the same way as leaving the field.
    auto* enter = new QShortcut(QKeySequence::InsertParagraphSeparator, this);
    enter->setContext(Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, [this] { clearFocus(); });
}

bool FocusClearLineEdit::event(QEvent* event) {
    // Escape belongs to the field while it is being typed into, not to a
    // shortcut of the window behind it.
    if (event->type() == QEvent::ShortcutOverride && IsEscapeKey(event)) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void FocusClearLineEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    Cancel();
}

void FocusClearLineEdit::Cancel() {
    if (!hasFocus()) {
        emit CancelValue();
        return;
    }
    cancelling_ = true;
    clearFocus();
    cancelling_ = false;
}

void FocusClearLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    qApp->installEventFilter(this);
}

void FocusClearLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    qApp->removeEventFilter(this);
    if (cancelling_) {
        emit CancelValue();
    } else {
        emit CommitValue(text());
    }
}

bool FocusClearLineEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched != this) {
        clearFocus();
    }
    return QLineEdit::eventFilter(watched, event);
}

}  // namespace quorvel
