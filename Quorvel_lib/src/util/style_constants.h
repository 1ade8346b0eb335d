#pragma once

#include <QString>

// The shared looks of the widget layer: style sheets for QWidget::setStyleSheet,
// colour texts for QColor and icon resource paths for QIcon. Built before main runs
// and never changed. The texts keep their original line breaks and indentation;
// the style engine ignores both.
namespace quorvel {

// The four sheets of the styled pop-up menu, by its style number 0..3.
extern const QString menu_style;
extern const QString check_menu_style;
extern const QString work_menu_style;
extern const QString param_menu_style;
// The same four, indexed by the style number.
extern const QString MenuStyleSheets[4];

// Vertical scroll bars of the work lists and the chat list (set on the bar itself).
extern const QString vertical_scroll_bar_style;
// The works area's tab buttons, checked and unchecked.
extern const QString tab_checked_style;
extern const QString tab_unchecked_style;
extern const QString work_list_style;
extern const QString rename_edit_style;

extern const QString anchor_point_color;
extern const QString param_curve_color;
extern const QString anchor_apply_icon_path;
extern const QString anchor_cancel_icon_path;

}  // namespace quorvel
