#pragma once

#include "view/graphics/base_scrollbar.h"

namespace quorvel {

// The track view's horizontal bar: 30 px high, zoom grips at the handle's ends
// and a miniature of every track's patterns seen through the handle.
class QvTrackHorScrollBar : public BaseScrollbar {
    Q_OBJECT
public:
    explicit QvTrackHorScrollBar(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintPatterns(QPainter& painter, const QRect& handle);
};

}  // namespace quorvel
