#pragma once

#include <QImage>
#include <QPoint>
#include <QTest>
#include <QWidget>

namespace quorvel::test {

// What a user's double click delivers to a widget: a click, then the double
// click event in place of the second press, then its release.
inline void DoubleClick(QWidget* widget, const QPoint& pos) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

inline QImage Paint(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

}  // namespace quorvel::test
