/*
 * Shows two cards in turn over an evenly dimmed window: confirming the first hides it and opens
 * the second. Skipping the first or closing the second runs the inherited EndGuide.
 */
#include "view/guide/function_guide_widget.h"

#include <QPainter>

#include "view/guide/function_guide_dialog.h"

namespace quorvel {

FunctionGuideWidget::FunctionGuideWidget(QWidget* parent) : GuideOverlay(parent) {}

void FunctionGuideWidget::StartGuide() {
    show();
    raise();
    auto* card = new FunctionGuideDialog(this);
    connect(card, &FunctionGuideDialog::SlNextGuide, this, [this, card] {
        // The card is only hidden, since this runs inside a signal that the card itself is
        // emitting.
        PutAway(card);
        auto* figure = new FunctionFigureGuideDialog(this);
        connect(figure, &FunctionFigureGuideDialog::SlCloseGuide, this, &FunctionGuideWidget::EndGuide);
        EndWithCard(figure);
        figure->show();
    });
    connect(card, &FunctionGuideDialog::SlCloseGuide, this, &FunctionGuideWidget::EndGuide);
    EndWithCard(card);
    card->show();
    update();
}

void FunctionGuideWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(0.6);
    painter.fillRect(rect(), Qt::black);
}

}  // namespace quorvel
