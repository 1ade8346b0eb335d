/*
 * Builds the widgets, layouts and style strings from which the notice dialogs are put together.
 * What a builder makes is a child of the widget passed in and is deleted with it; the returned
 * pointer serves further set-up. Title strip and body both go through StyledWidget, and stacked
 * without a gap their 4 px corners form one rounded box.
 */
#include "view/dialog/dialog_form_parts.h"

namespace quorvel::dialog_form {

QWidget* StyledWidget(QWidget* parent, const char* name, const QString& style) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    if (!style.isEmpty()) {
        widget->setStyleSheet(style);
    }
    return widget;
}

QVBoxLayout* Column(QWidget* owner, const char* name, int spacing, const QMargins& margins) {
    // Constructing with an owner installs the layout on it at once, so a widget that already has a
    // layout cannot take a second one.
    auto* layout = new QVBoxLayout(owner);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QHBoxLayout* Row(QWidget* owner, const char* name, int spacing, const QMargins& margins) {
    auto* layout = new QHBoxLayout(owner);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QSize& size, const QString& style) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(size);
    button->setStyleSheet(style);
    // The dialogs' buttons react to clicks only; Return must not pick one.
    button->setAutoDefault(false);
    return button;
}

QWidget* TitleStrip(QWidget* dialog, const char* name) {
    // Without a selector the sheet reaches the strip's children too, so a title label gets the
    // same background.
    QWidget* strip = StyledWidget(dialog, name,
                                  QStringLiteral("background-color:#1C1F22;\nborder-top-left-radius:4px;\n"
                                                 "border-top-right-radius:4px;"));
    strip->setFixedHeight(30);
    return strip;
}

QWidget* Body(QWidget* dialog, const char* name) {
    return StyledWidget(dialog, name,
                        QStringLiteral("background-color:#24282C;\nborder-bottom-left-radius:4px;\n"
                                       "border-bottom-right-radius:4px;"));
}

QLabel* TitleLabel(QWidget* strip, const char* name, const QString& text, int padding) {
    auto* title = new QLabel(text, strip);
    title->setObjectName(QString::fromLatin1(name));
    // Padding on the right moves the centred text left by half its width: 30 px shift it by 15.
    title->setStyleSheet(QStringLiteral("color:white;\nfont-size:12px;\npadding-right:%1px;").arg(padding));
    title->setAlignment(Qt::AlignCenter);
    return title;
}

// The picture paths are Qt resources, which must be registered before the box is drawn.
QString NoticeCheckBoxStyle() {
    return QStringLiteral(
        "QCheckBox {\n    spacing:17px;\n    color: #dbffffff;\n    font-size:10px;\n}\n"
        "QCheckBox:indicator{\n    width:16px;\n    height:16px;\n}\n"
        "QCheckBox::indicator:checked{\n    image: url(:img/tips/cb_checked_corvane);\n}\n"
        // Left to the style, the clear box is drawn dark on the dark body and
        // cannot be seen.
        "QCheckBox::indicator:unchecked{\n    image: url(:img/tips/cb_unchecked);\n}");
}

}  // namespace quorvel::dialog_form
