/*
 * Builds a frameless 500 x 250 text dialog in code and turns its two buttons into results. The
 * form is made first, because the constructor's connections and the setters use the widget
 * pointers that BuildForm fills. Confirming emits the typed text and then accepts; cancelling only
 * rejects. Either way the closed dialog deletes itself, so a caller must create it with new and
 * not use a plain pointer to it afterwards.
 */
#include "view/common/op_edit_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quorvel {
namespace {

// A free function has no tr() of the dialog's class, so the context is written out. It has to
// match the one in the translation catalogue; without a match the source text itself is shown.
QString OpEditText(const char* text) { return QCoreApplication::translate("quorvel::OpEditDialog", text); }

// Passing the owner to the layout installs it there, so the owner must not have a layout yet.
// Spacing and margins are zeroed because the style's defaults would leave gaps between the rows.
QVBoxLayout* BareColumn(QWidget* owner, const char* name) {
    auto* layout = new QVBoxLayout(owner);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The background is any colour a style sheet accepts and replaces %1: "#282C30" gives
// "background-color:#282C30". The button belongs to its owner.
QPushButton* DialogButton(QWidget* owner, const char* name, const QString& text, const char* background) {
    auto* button = new QPushButton(text, owner);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(60, 22);
    button->setFlat(false);
    button->setStyleSheet(QStringLiteral("font-size:10px;color:#ffffff;background-color:%1;border-radius:4px;")
                              .arg(QString::fromLatin1(background)));
    return button;
}

}  // namespace

OpEditDialog::OpEditDialog(QWidget* parent) : QDialog(parent) {
    BuildForm();
    // The flags are added to those QDialog already set, so it stays a dialog. Changing flags hides
    // a visible window, hence here, before it is ever shown.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Without this the area outside the 4 px rounded corners would be filled as an opaque square.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // Connected before accept(): slots run in the order of their connection, so receivers get the
    // text before the dialog closes.
    connect(confirm_bt_, &QPushButton::clicked, this, [this] { emit ConfirmContent(content_line_edit_->toPlainText()); });
    connect(confirm_bt_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_bt_, &QPushButton::clicked, this, &QDialog::reject);
}

void OpEditDialog::BuildForm() {
    setObjectName(QStringLiteral("quorvel__OpEditDialog"));
    setFixedSize(500, 250);
    // The sheet also applies to the child widgets; the edit and the buttons override its
    // background with their own.
    setStyleSheet(QStringLiteral("background-color:#1C1F22;border-radius:4px;"));
    setWindowTitle(OpEditText("OpEditDialog"));

    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    BareColumn(this, "verticalLayout")->addWidget(widget);
    QVBoxLayout* column = BareColumn(widget, "verticalLayout_2");

    auto* title_row = new QWidget(widget);
    title_row->setObjectName(QStringLiteral("widget_2"));
    title_row->setFixedWidth(500);
    auto* title_layout = new QHBoxLayout(title_row);
    title_layout->setObjectName(QStringLiteral("horizontalLayout"));
    title_layout->setSpacing(0);
    title_layout->setContentsMargins(16, 0, 0, 0);
    op_title_ = new QLabel(OpEditText("询问弹窗"), title_row);
    op_title_->setObjectName(QStringLiteral("op_title"));
    op_title_->setMinimumWidth(360);
    op_title_->setMaximumWidth(500);
    op_title_->setFixedHeight(30);
    op_title_->setStyleSheet(QStringLiteral("font-size:12px;color:#ffffff;padding-right:26px;"));
    op_title_->setAlignment(Qt::AlignCenter);
    title_layout->addWidget(op_title_);
    column->addWidget(title_row);

    // The edit takes the height the other rows leave: 250 - 30 for the title - 60 for the bottom
    // row = 160 px.
    content_line_edit_ = new QTextEdit(widget);
    content_line_edit_->setObjectName(QStringLiteral("content_line_edit"));
    // Pasted formatting is dropped, so what is seen matches the plain text that is emitted.
    content_line_edit_->setAcceptRichText(false);
    content_line_edit_->setStyleSheet(
        QStringLiteral("color:#ffffff;font-size:12px;background-color:#24282C;padding:10px;"));
    column->addWidget(content_line_edit_);

    auto* bottom = new QWidget(widget);
    bottom->setObjectName(QStringLiteral("op_bottom_widget"));
    bottom->setFixedHeight(60);
    bottom->setLayoutDirection(Qt::LeftToRight);
    auto* bottom_layout = new QHBoxLayout(bottom);
    bottom_layout->setObjectName(QStringLiteral("horizontalLayout_2"));
    bottom_layout->setSpacing(20);
    bottom_layout->setContentsMargins(20, 0, 20, 0);
    hint_label_ = new QLabel(bottom);
    hint_label_->setObjectName(QStringLiteral("hint_label"));
    hint_label_->setStyleSheet(QStringLiteral("font-size:10px;color:#e9e9e9;"));
    bottom_layout->addWidget(hint_label_);
    // The expanding spacer keeps the hint at the left and pushes both buttons to the right edge.
    bottom_layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    cancel_bt_ = DialogButton(bottom, "cancel_bt", OpEditText("取消"), "#282C30");
    cancel_bt_->setAutoDefault(true);
    cancel_bt_->setDefault(false);
    confirm_bt_ = DialogButton(bottom, "confirm_bt", OpEditText("确定"), "#FF3A3A");
    bottom_layout->addWidget(cancel_bt_);
    bottom_layout->addWidget(confirm_bt_);
    column->addWidget(bottom);
}

void OpEditDialog::SetTitle(const QString& title) { op_title_->setText(title); }

void OpEditDialog::SetHint(const QString& hint) { hint_label_->setText(hint); }

// The selection has to follow setPlainText, which resets the cursor. With everything selected, the
// first key typed replaces the old text.
void OpEditDialog::SetContent(const QString& content) {
    content_line_edit_->setPlainText(content);
    content_line_edit_->selectAll();
    content_line_edit_->setFocus(Qt::OtherFocusReason);
}

}  // namespace quorvel
