#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

namespace quorvel {

// Names a look from its parts, each after a colon. A column of heads names a
// look for every widget it paints, so the name is appended to in place, with
// no format string to scan and a number exact by its bits, not printed out.
class LookName {
public:
    explicit LookName(QLatin1String kind) : text_(kind) {}
    LookName& operator<<(int part);
    LookName& operator<<(double part);
    LookName& operator<<(const QString& part);
    const QString& text() const { return text_; }

private:
    QString text_;
};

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
