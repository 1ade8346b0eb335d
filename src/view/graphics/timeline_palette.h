#pragma once

#include <QColor>
#include <QPen>

namespace quorvel::timeline_palette {

// Colours the timeline widgets share.
inline const QColor kGridLine(0x3F, 0x42, 0x44);   // bar, beat and grid lines
inline const QColor kHandle(0x53, 0x56, 0x59);     // scroll-bar handles at rest
inline const QColor kHandleActive(0x6F, 0x72, 0x74);
inline const QColor kAccent(0xFF, 0x3A, 0x3A);     // looping on, the playback start marker
inline const QColor kDeep(0x10, 0x12, 0x16);       // the ruler's lower band, the zoom groove
inline const QColor kLight(0xE9, 0xE9, 0xE9);      // labels, loop handles

// The pen of a bar or beat line (solid) or of a grid-cell line (dashed).
inline QPen GridPen(bool dashed) {
    QPen pen(kGridLine, 1);
    if (dashed) {
        pen.setDashPattern({3, 6});
    }
    return pen;
}

}  // namespace quorvel::timeline_palette
