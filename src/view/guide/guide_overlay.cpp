#include "view/guide/guide_overlay.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace quorvel {

GuideOverlay::GuideOverlay(QWidget* parent) : QWidget(parent) {
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
}

bool GuideOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        resize(parentWidget()->size());
    }
    return QWidget::eventFilter(watched, event);
}

QPoint GuideOverlay::ScreenOrigin() const {
    QWidget* window = parentWidget();
    return window != nullptr ? window->mapToParent(pos()) : pos();
}

void GuideOverlay::PlaceCard(QWidget* card, const QPoint& offset) const { card->move(ScreenOrigin() + offset); }

const QImage& GuideOverlay::DimmedImage(const QList<QRect>& lit) {
    if (dimmed_.size() != size()) {
        dimmed_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    }
    dimmed_.fill(Qt::transparent);
    QPainter painter(&dimmed_);
    painter.setOpacity(0.7);
    painter.fillRect(dimmed_.rect(), Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOut);
    for (const QRect& area : lit) {
        painter.fillRect(area, QBrush(Qt::black));
    }
    return dimmed_;
}

// The presses end here: neither the widgets below nor the window see them.
void GuideOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }
void GuideOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void GuideOverlay::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void GuideOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }

}  // namespace quorvel
