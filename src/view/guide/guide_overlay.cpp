/*
 * Base for guides that cover a parent window and show cards above it. It filters the parent's
 * events to follow its size and position, and the cards' events so that Escape ends the guide and
 * Return confirms a card. Moves and resizes are gathered by a timer into Relayout, which refreshes
 * the rectangles and then lets FollowWindow move the cards. Subclasses change the ending through
 * EndGuide and the following through FollowWindow.
 */
#include "view/guide/guide_overlay.h"

#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <utility>

#include "view/common/command_keys.h"
#include "view/guide/guide_card.h"

namespace quorvel {

namespace {

bool IsEscape(const QEvent* event, QEvent::Type type) {
    // The type is tested first, since the cast is valid only for key events.
    return event->type() == type && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

bool IsReturn(const QEvent* event) {
    return event->type() == QEvent::KeyPress && IsReturnKey(static_cast<const QKeyEvent*>(event)->key());
}

// Escape comes as a key press, not as the window's shortcut on that key
// ("取消选择"), which would take it while the editor window is the active one.
bool ClaimEscape(QEvent* event) {
    if (!IsEscape(event, QEvent::ShortcutOverride)) {
        return false;
    }
    event->accept();
    return true;
}

}  // namespace

GuideOverlay::GuideOverlay(QWidget* parent) : QWidget(parent) {
    // The focus stays here while a guide shows, so Escape reaches it between cards too.
    setFocusPolicy(Qt::StrongFocus);
    relayout_timer_.setSingleShot(true);
    // A zero interval runs Relayout once control is back in the event loop, and restarting the
    // timer merges a burst of moves and resizes into one pass.
    relayout_timer_.setInterval(0);
    connect(&relayout_timer_, &QTimer::timeout, this, &GuideOverlay::Relayout);
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
}

// The source is read at once and again on each Relayout; an empty source clears the rectangles.
void GuideOverlay::set_rect_source(RectSource source) {
    rect_source_ = std::move(source);
    guide_rects_ = rect_source_ ? rect_source_() : QList<QRect>();
}

void GuideOverlay::set_guide_rects(const QList<QRect>& rects) {
    set_rect_source([rects] { return rects; });
}

void GuideOverlay::Relayout() {
    if (!isVisible()) {
        return;
    }
    if (rect_source_) {
        guide_rects_ = rect_source_();
    }
    // FollowWindow measures the shift against the old placed_origin_, so the new origin is stored
    // only afterwards. The other order would make every shift zero.
    FollowWindow();
    placed_origin_ = ScreenOrigin();
    update();
}

void GuideOverlay::FollowWindow() {
    const QPoint shift = ScreenOrigin() - placed_origin_;
    for (QWidget* card : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Cards that are windows of their own do not move with the parent, unlike plain child
        // widgets. An origin going from (100, 100) to (130, 90) moves them by (30, -10).
        if (card->isWindow() && card->isVisible()) {
            card->move(card->pos() + shift);
        }
    }
}

bool GuideOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            resize(parentWidget()->size());
        }
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            relayout_timer_.start();
        }
    } else if (ClaimEscape(event)) {
        return true;
    } else if (IsEscape(event, QEvent::KeyPress)) {
        EndGuide();
        return true;
    } else if (IsReturn(event)) {
        // Asked only of Return, not of every event the cards receive.
        if (auto* card = dynamic_cast<ReturnConfirmedCard*>(watched)) {
            card->Confirm();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GuideOverlay::EndGuide() {
    PutAwayCards();
    close();
}

void GuideOverlay::EndWithCard(QDialog* card) {
    // EndGuide is virtual, so a rejected card runs the subclass's ending.
    connect(card, &QDialog::rejected, this, &GuideOverlay::EndGuide);
    EndOnEscape(card);
}

void GuideOverlay::EndOnEscape(QWidget* widget) { widget->installEventFilter(this); }

void GuideOverlay::PutAway(QWidget* card) {
    if (card != nullptr) {
        // Hiding does not emit rejected, so putting a card away does not end the guide.
        card->hide();
    }
}

void GuideOverlay::PutAwayCards() {
    for (QWidget* card : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (card->isWindow()) {
            card->hide();
        }
    }
}

QPoint GuideOverlay::ScreenOrigin() const {
    QWidget* window = parentWidget();
    // With a top-level parent, mapToParent gives screen coordinates, which the cards need because
    // they are placed as windows.
    return window != nullptr ? window->mapToParent(pos()) : pos();
}

void GuideOverlay::PlaceCard(QWidget* card, const QPoint& offset) const { card->move(ScreenOrigin() + offset); }

// The returned image is a member that the next call repaints, so use it before calling again.
const QImage& GuideOverlay::DimmedImage(const QList<QRect>& lit) {
    if (dimmed_.size() != size()) {
        dimmed_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    }
    // The image is reused while the size stays the same; without clearing, the dimming would build
    // up with each paint.
    dimmed_.fill(Qt::transparent);
    QPainter painter(&dimmed_);
    painter.setOpacity(0.7);
    painter.fillRect(dimmed_.rect(), Qt::black);
    // SourceOut replaces what is there and weakens the new black by the opacity already present,
    // so lit areas turn out fainter than the surrounding dimming.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOut);
    for (const QRect& area : lit) {
        painter.fillRect(area, QBrush(Qt::black));
    }
    return dimmed_;
}

void GuideOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placed_origin_ = ScreenOrigin();
    setFocus(Qt::OtherFocusReason);
}

bool GuideOverlay::event(QEvent* event) { return ClaimEscape(event) || QWidget::event(event); }

void GuideOverlay::keyPressEvent(QKeyEvent* event) {
    if (IsEscape(event, QEvent::KeyPress)) {
        EndGuide();
        return;
    }
    if (IsReturn(event)) {
        // The card shown last is the one the guide waits on.
        const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Walks the children backwards and skips hidden cards, so an earlier card that was put
        // away is not confirmed again.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (auto* card = dynamic_cast<ReturnConfirmedCard*>(*child); card != nullptr && (*child)->isVisible()) {
                card->Confirm();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

// The presses end here: neither the widgets below nor the window see them.
void GuideOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }
void GuideOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void GuideOverlay::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void GuideOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }

}  // namespace quorvel
