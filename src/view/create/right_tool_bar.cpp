/*
 * Gives a bare widget a fallback object name, a starting size of 400 by 300 and a translated
 * title.
 */
#include "view/create/right_tool_bar.h"

#include <QCoreApplication>

namespace quorvel {

RightToolBar::RightToolBar(QWidget* parent) : QWidget(parent) {
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("quorvel__RightToolBar"));
    }
    resize(400, 300);
    setWindowTitle(QCoreApplication::translate("quorvel::RightToolBar", "RightToolBar"));
}

}  // namespace quorvel
