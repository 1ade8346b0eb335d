#pragma once

#include <QBoxLayout>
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

// The check-box look of the notices: 10 px text, 16 px indicator, the ticked
// image when checked.
QString NoticeCheckBoxStyle();

}  // namespace quorvel::dialog_form
