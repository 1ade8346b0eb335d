#pragma once

#include <QColor>
#include <QLabel>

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
    int border_width_ = 1;
    QColor border_color_ = Qt::white;
};

}  // namespace quorvel
