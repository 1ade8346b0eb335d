#pragma once

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace quorvel::test {

// What a widget paints by itself, on a transparent image: the cards' own pixels.
inline QImage Painted(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How many pixels of the area are dark (text in black).
inline int DarkPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            count += colour.alpha() > 200 && colour.red() < 100 && colour.green() < 100 && colour.blue() < 100 ? 1 : 0;
        }
    }
    return count;
}

// How many pixels of the area are red (#FF3A3A, antialiased).
inline int RedPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            count += colour.alpha() > 100 && colour.red() > 200 && colour.green() < 150 && colour.blue() < 150 ? 1 : 0;
        }
    }
    return count;
}

inline void Press(QWidget* widget, const QPoint& point) { QTest::mousePress(widget, Qt::LeftButton, {}, point); }

}  // namespace quorvel::test
