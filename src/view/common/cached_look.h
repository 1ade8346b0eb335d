#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

namespace quorvel {

// Paints a widget from a picture drawn once for each look and shared by every
// widget that looks the same: a column of heads shows the same knobs and bars
// dozens of times. The picture is drawn over `backdrop`, which must be the
// opaque colour beneath the whole widget, so blitting it leaves the very pixels
// drawing in place would. `look` names everything `draw` shows apart from the
// size, the pixel ratio and the backdrop, which the key adds. Without a valid
// backdrop, or at a fractional pixel ratio, it draws in place.
void PaintCachedLook(QWidget* widget, const QColor& backdrop, const QString& look,
                     const std::function<void(QPainter&)>& draw);

}  // namespace quorvel
