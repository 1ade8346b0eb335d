/*
 * Runs an in-place name edit: StartEdit fills, shows and focuses the field, and FinishEdit or
 * Escape hides and empties it.
 */
#include "view/common/rename_line_edit.h"

#include <QKeyEvent>

#include "util/style_constants.h"

namespace quorvel {

RenameLineEdit::RenameLineEdit(QWidget* parent) : QLineEdit(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
    setStyleSheet(rename_edit_style);
    setFocusPolicy(Qt::StrongFocus);
}

void RenameLineEdit::StartEdit(const QString& text) {
    kept_text_ = text;
    setText(text);
    show();
    selectAll();
    setFocus();
}

void RenameLineEdit::FinishEdit() {
    // Read before clear(), which would leave an empty name to keep.
    kept_text_ = text();
    hide();
    clear();
}

void RenameLineEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        clear();
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace quorvel
