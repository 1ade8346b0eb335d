/*
 * Joins an icon and a line edit supplied by the owner into a search field that reports text
 * changes through ChangeText. AttachForm must come first, since the other methods use those two
 * widgets.
 */
#include "view/common/search_box.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>

#include "resources/img/image_resources.h"
#include "view/common/command_keys.h"

namespace quorvel {

SearchBox::SearchBox(QWidget* parent) : QWidget(parent) { InitImageResources(); }

void SearchBox::AttachForm(QLabel* icon, QLineEdit* line_edit) {
    icon_ = icon;
    line_edit_ = line_edit;
    RefreshIcon();
    connect(line_edit_, &QLineEdit::textChanged, this, &SearchBox::OnTextChanged);
    line_edit_->installEventFilter(this);
    // Reports the starting text by hand, so ChangeText is emitted once on attaching even if
    // nothing is typed.
    OnTextChanged(line_edit_->text());
}

bool SearchBox::eventFilter(QObject* watched, QEvent* event) {
    // With no text to clear, Escape passes on to the window.
    if (watched != line_edit_ || !IsEscapeKey(event) || line_edit_->text().isEmpty()) {
        return QWidget::eventFilter(watched, event);
    }
    // Claimed before the shortcut lookup too, so the window's own Escape does
    // not act while a search is being cancelled.
    event->accept();
    // Clearing already at the shortcut lookup would leave the key press an empty field, and it
    // would then pass on.
    if (event->type() == QEvent::KeyPress) {
        line_edit_->clear();
    }
    return true;
}

QString SearchBox::Text() const { return line_edit_->text(); }

void SearchBox::SetPlaceholderText(const QString& text) { line_edit_->setPlaceholderText(text); }

void SearchBox::RefreshIcon() {
    const QString path = QStringLiteral(":/img/singer/%1").arg(QStringLiteral("search_icon"));
    icon_->setPixmap(QIcon(path).pixmap(icon_->size(), devicePixelRatioF()));
}

void SearchBox::OnTextChanged(const QString& text) {
    ShowText(text);
    emit ChangeText();
}

void SearchBox::ShowText(const QString&) {}

}  // namespace quorvel
