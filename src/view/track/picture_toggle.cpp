/*
 * Draws a checkable button as one of two pictures, chosen by isChecked() at each paint and scaled
 * to the widget's whole rectangle. Both kinds of button share PaintPicture and leave out the base
 * class's painting, so no indicator, text or frame of Qt's appears.
 */
#include "view/track/picture_toggle.h"

#include <QPainter>

#include "view/track/image_utils.h"

namespace quorvel {

namespace {

void PaintPicture(QWidget* widget, bool checked, const QString& on, const QString& off) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(widget->rect(), ImageUtils::GetIconPixmap(checked ? on : off));
}

}  // namespace

PictureCheckBox::PictureCheckBox(const QString& on, const QString& off, QWidget* parent)
    : QCheckBox(parent), on_(on), off_(off) {}

void PictureCheckBox::paintEvent(QPaintEvent* /*event*/) { PaintPicture(this, isChecked(), on_, off_); }

PicturePushButton::PicturePushButton(const QString& on, const QString& off, QWidget* parent)
    : QPushButton(parent), on_(on), off_(off) {
    setFlat(true);
}

void PicturePushButton::paintEvent(QPaintEvent* /*event*/) { PaintPicture(this, isChecked(), on_, off_); }

}  // namespace quorvel
