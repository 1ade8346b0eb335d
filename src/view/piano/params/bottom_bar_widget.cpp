/*
 * A strip of fixed height whose dark background and top border come from its style sheet.
 */
#include "view/piano/params/bottom_bar_widget.h"

namespace quorvel {

BottomBarWidget::BottomBarWidget(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:#101216;border-top: 1px solid #5B5D60;"));
}

}  // namespace quorvel
