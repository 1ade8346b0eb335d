/*
 * Builds the small window that edits a mark's name and reports the outcome by signal, without
 * touching the mark. Return goes through the confirm button's click, so both ways emit ConfirmMark
 * with the current text, while the other button emits CancelMark. Neither hides the window; that
 * is left to the receiver, whereas Escape hides it here with no signal. An event filter on the
 * line edit explains the length limit, and hiding passes activation back to the parent's window.
 */
#include "view/track/mark_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "view/common/dialog_seams.h"
#include "view/common/popup_key_holder.h"
#include "view/common/qv_toast.h"

namespace quorvel {

namespace {

// The caller adds the button to a layout; `parent` owns it.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& style) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedWidth(86);
    button->setMaximumHeight(25);
    button->setStyleSheet(style);
    return button;
}

}  // namespace

MarkWidget::MarkWidget(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(334, 94);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("widget_2"));
    frame->setFixedSize(330, 90);
    frame->setStyleSheet(QStringLiteral("background-color:#24282C;\nborder: 1px solid white;\nborder-radius: 6px;"));
    outer->addWidget(frame);

    auto* column = new QVBoxLayout(frame);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(5);
    column->setContentsMargins(15, 5, 15, 0);
    mark_text_ = new QLineEdit(frame);
    mark_text_->setObjectName(QStringLiteral("mark_text"));
    mark_text_->setMaximumSize(290, 20);
    mark_text_->setStyleSheet(QStringLiteral("background-color:white; border:none; border-radius: 2px;"));
    mark_text_->setText(tr("前奏部分"));
    // The line edit enforces the limit itself, for pasted text too; the event filter adds the
    // message for typed keys. Length counts UTF-16 units, so a character beyond the basic plane
    // takes two of the four.
    mark_text_->setMaxLength(kMaxNameLength);
    mark_text_->installEventFilter(this);
    column->addWidget(mark_text_);

    auto* buttons = new QWidget(frame);
    buttons->setObjectName(QStringLiteral("widget"));
    buttons->setFixedHeight(30);
    buttons->setStyleSheet(QStringLiteral("border:none;"));
    auto* row = new QHBoxLayout(buttons);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(20);
    row->setContentsMargins(0, 0, 10, 0);
    row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    cancel_button_ = MakeButton(buttons, "cancel_button", tr("取消标记"),
                                QStringLiteral("color:gray;\nfont-size:14px;\nborder-radius:4px;\nbackground-color:#35383D;"));
    confirm_button_ = MakeButton(buttons, "confirm_button", tr("完成"),
                                 QStringLiteral("color:white;\nfont-size:14px;\nborder-radius:4px;\nbackground-color:#FF3A3A"));
    row->addWidget(cancel_button_);
    row->addWidget(confirm_button_);
    column->addWidget(buttons);

    connect(cancel_button_, &QPushButton::clicked, this, &MarkWidget::CancelMark);
    connect(confirm_button_, &QPushButton::clicked, this, [this] { emit ConfirmMark(mark_text_->text()); });
    connect(mark_text_, &QLineEdit::returnPressed, confirm_button_, &QPushButton::click);
}

void MarkWidget::ShowWithKeys() {
    // Rearms the toast. This also happens when an editor already visible is brought forward again.
    limit_told_ = false;
    show();
    raise();
    // Raising alone does not move the keyboard: the window has to be active for the focus in the
    // line edit to receive keys.
    activateWindow();
    mark_text_->setFocus();
}

bool MarkWidget::event(QEvent* event) {
    // Not modal, so the window's application-wide keys would fire behind it:
    // Space presses the focused button, and 0 does not start a recording.
    return HoldKeyFromShortcuts(event) || QWidget::event(event);
}

void MarkWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MarkWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Not modal, so nobody else hands the keys back to the window under it.
    QWidget* under = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    // Hands activation back only if this window still has it; when the user has moved on to
    // another window, hiding must not pull them away from it.
    if (under != nullptr && under->isVisible() && isActiveWindow()) {
        under->activateWindow();
    }
}

bool MarkWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mark_text_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Picks out keys that would insert a character. Backspace and Return carry control
        // characters, arrows carry no text, and combinations with Ctrl or Alt are shortcuts, so
        // these all pass through.
        const bool adds_text = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // With text selected the key replaces it and the name does not grow, so it is let through.
        // With four characters and no selection the fifth is refused.
        if (adds_text && !mark_text_->hasSelectedText() && mark_text_->text().size() >= kMaxNameLength) {
            // Once per opening: the rest of a long name typed on would queue a toast a key.
            const auto& toast = DialogSeams::Get().toast;
            if (toast && !limit_told_) {
                toast(kToastError, tr("标记名称最多%1个字").arg(kMaxNameLength));
            }
            limit_told_ = true;
            // Swallows the key on each further attempt as well, though the toast is not repeated.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MarkWidget::SetMarkText(const QString& text) {
    mark_text_->setText(text);
    // With the whole name selected, the first key typed replaces it, even when it is already at
    // full length.
    mark_text_->selectAll();
    mark_text_->setFocus();
}

}  // namespace quorvel
