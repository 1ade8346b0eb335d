#include "view/piano/params/column_lines.h"

#include <QLineF>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>

namespace quorvel::column_lines {
namespace {
constexpr qsizetype kSegmentsPerCall = 16;
}  // namespace

void Smooth(QList<float>& columns, int count, float empty_at) {
    count = std::min(count, static_cast<int>(columns.size()));
    if (count < 7) {
        return;
    }
    // The means read the unsmoothed values: a sliding window over the original
    // entries keeps the pass linear in the column count.
    const QList<float> original = columns;
    auto holds = [empty_at](float v) { return v > empty_at; };
    double sum = 0.0;
    int held = 0;
    for (int k = 0; k < 7; ++k) {
        if (holds(original[k])) {
            sum += original[k];
            ++held;
        }
    }
    for (int k = 3; k <= count - 4; ++k) {
        if (k > 3) {
            const float leaving = original[k - 4];
            const float entering = original[k + 3];
            if (holds(leaving)) {
                sum -= leaving;
                --held;
            }
            if (holds(entering)) {
                sum += entering;
                ++held;
            }
        }
        if (holds(original[k]) && held > 0) {
            columns[k] = static_cast<float>(sum / held);
        }
    }
}

void Draw(QPainter& painter, const QList<float>& columns, int left, int count, float empty_at) {
    count = std::min(count, static_cast<int>(columns.size()));
    QVarLengthArray<QLineF, 2048> segments;
    for (int k = 0; k + 1 < count; ++k) {
        if (columns[k] > empty_at && columns[k + 1] > empty_at) {
            segments.append(QLineF(left + k, columns[k], left + k + 1, columns[k + 1]));
        }
    }
    // In small batches: a fill of many spans at once sends the raster engine
    // through its thread pool, which costs more than it saves on thin lines.
    for (qsizetype i = 0; i < segments.size(); i += kSegmentsPerCall) {
        painter.drawLines(segments.constData() + i, static_cast<int>(std::min(kSegmentsPerCall, segments.size() - i)));
    }
}

}  // namespace quorvel::column_lines
