#pragma once

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace quorvel::dialog_form {

// The small notice dialogs share their building blocks: named widgets with a
// style sheet, layouts with given spacing and margins, fixed-size buttons.
QWidget* StyledWidget(QWidget* parent, const char* name, const QString& style = QString());
QVBoxLayout* Column(QWidget* owner, const char* name, int spacing, const QMargins& margins);
QHBoxLayout* Row(QWidget* owner, const char* name, int spacing, const QMargins& margins);
QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QSize& size, const QString& style);

// The 30 px title strip in #1C1F22 with rounded top corners, and the body in
// #24282C with rounded bottom corners, both named as the forms name them.
QWidget* TitleStrip(QWidget* dialog, const char* name);
QWidget* Body(QWidget* dialog, const char* name);
// The strip's centred title text, white 12 px, padded right by `padding` px.
QLabel* TitleLabel(QWidget* strip, const char* name, const QString& text, int padding);

// The check-box look of the notices: 10 px text, 16 px indicator, the ticked
// image when checked and a light outlined square when not.
QString NoticeCheckBoxStyle();

}  // namespace quorvel::dialog_form
