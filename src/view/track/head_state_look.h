#pragma once

#include <QColor>
#include <QString>

class QPainter;
class QRect;

namespace quorvel {

// The state flags a track head shows by colour, shared by its background and
// its avatar: recording wins over selected, selected over hovered.
struct HeadStateLook {
    bool selected = false;
    bool recording = false;
    bool hovered = false;
    QString colour;  // the track colour, for the selected look

    QColor Fill() const;
    double Opacity() const;
    // Fills rect with the state colour at the state's opacity, without pen; the
    // painter keeps that opacity.
    void Paint(QPainter& painter, const QRect& rect) const;
};

}  // namespace quorvel
