#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>

class QDialog;

namespace quorvel {

// The base of the guide overlays: a child of the editor window over all of it
// that takes every press, so nothing below reacts while a guide shows.
class GuideOverlay : public QWidget {
    Q_OBJECT
public:
    // The lit areas in the window's coordinates, read again whenever the window
    // changes its size or place, so a card keeps pointing at its area.
    using RectSource = std::function<QList<QRect>()>;

    explicit GuideOverlay(QWidget* parent);

    void set_rect_source(RectSource source);
    // Areas that never move (the source then always gives these).
    void set_guide_rects(const QList<QRect>& rects);
    QRect GuideRect(int index) const { return guide_rects_.value(index); }

    // The overlay's top-left corner on the screen (mapped by the editor window),
    // from which the cards, which are windows of their own, are placed.
    QPoint ScreenOrigin() const;
    void PlaceCard(QWidget* card, const QPoint& offset) const;

    // The overlay dimmed with black at 0.7, where each lit area keeps only
    // 0.7 x 0.3 of it: composed anew on each call into a transparent image of the
    // overlay's size, which is kept between paints so a repaint allocates nothing.
    const QImage& DimmedImage(const QList<QRect>& lit);

protected:
    // Ends the guide the way its "跳过介绍" does: by default the cards go and the
    // overlay closes.
    virtual void EndGuide();
    // A card that closes without the guide putting it away (the window manager's
    // close) or takes Escape ends the guide: the overlay would otherwise stay and
    // take every press with nothing left to click.
    void EndWithCard(QDialog* card);
    // Escape on `widget` (a card, a tip's window) ends the guide; Return on a
    // card confirmed by it presses the card's right-hand button.
    void EndOnEscape(QWidget* widget);
    // Hides a card as the guide moves on; unlike closing it, this ends nothing.
    static void PutAway(QWidget* card);
    // Hides the cards that are windows of their own now, not with the overlay's deletion.
    void PutAwayCards();
    // Lights the fresh areas and puts the card shown now back beside its area,
    // after the window was resized or moved: the cards are windows of their own,
    // placed on the screen, and would stay where the window no longer is. By
    // default the cards shown go along with the window's corner.
    virtual void FollowWindow();

    // Follows the window's size, so a late resize leaves no part uncovered.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Relayout();

    QImage dimmed_;
    RectSource rect_source_;
    // The overlay's corner on the screen when the cards were last placed.
    QPoint placed_origin_;
    QList<QRect> guide_rects_;
    // The window's moves and resizes come in bursts and its docks are laid out
    // after it has its new size: one relayout once they have settled.
    QTimer relayout_timer_;
};

}  // namespace quorvel
