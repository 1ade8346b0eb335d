/*
 * Skips radio button and check box indicators whose rectangle is empty and passes other primitives
 * on to QProxyStyle.
 */
#include "view/common/empty_indicator_style.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOption>

namespace quorvel {

QStyle* EmptyIndicatorStyle::Shared() {
    // Becomes null when the application deletes the style, so a later call builds a new one
    // instead of returning a dangling pointer.
    static QPointer<EmptyIndicatorStyle> shared;
    if (shared == nullptr) {
        shared = new EmptyIndicatorStyle();
        shared->setParent(qApp);
    }
    return shared;
}

void EmptyIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const {
    const bool indicator = element == PE_IndicatorRadioButton || element == PE_IndicatorCheckBox;
    if (indicator && option != nullptr && option->rect.isEmpty()) {
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

}  // namespace quorvel
