#pragma once

#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace quorvel::test {

// What a shown check box's indicator looks like in its current state, from a
// grab of the window around it: the dialogs are dark, and an indicator left to
// the platform style is drawn dark on them and cannot be seen.
struct CheckBoxLook {
    QSize size;
    QColor corner;     // the top-left pixel: the body's colour around a rounded box
    int lightest = 0;  // the lightest pixel's lightness
    int reddest = 0;   // the largest red-over-green excess (the ticked mark is red)
};

inline CheckBoxLook LookOf(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QWidget* window = box->window();
    const QImage image =
        window->grab(QRect(box->mapTo(window, indicator.topLeft()), indicator.size())).toImage();
    CheckBoxLook look{indicator.size(), image.pixelColor(0, 0)};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            look.lightest = std::max(look.lightest, pixel.lightness());
            look.reddest = std::max(look.reddest, pixel.red() - pixel.green());
        }
    }
    return look;
}

}  // namespace quorvel::test
