#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>

namespace quorvel {

// A label that shows its picture cut to a circle with a thin ring around it:
// the singer cards' and the account button's avatars.
class AvatarIcon : public QLabel {
public:
    explicit AvatarIcon(QWidget* parent = nullptr);

    int border_width() const { return border_width_; }
    void set_border_width(int width);
    QColor border_color() const { return border_color_; }
    void set_border_color(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture already cut to the circle. Clipping to a round path on every
    // paint cost more than the rest of a singer card; the cut is made again only
    // when the picture, the size or the ring changes.
    const QPixmap& Face();

    QPixmap face_;
    qint64 face_picture_key_ = 0;
    QSize face_size_;
    int face_border_width_ = -1;
    int border_width_ = 1;
    QColor border_color_ = Qt::white;
};

}  // namespace quorvel
