#pragma once

#include <QCursor>
#include <QString>

namespace quorvel {

// A tool cursor drawn from an icon: 24 × 24 logical pixels at the widget's
// device pixel ratio, hot spot at the pen tip (6, 20).
QCursor IconCursor(const QString& path, qreal ratio);

}  // namespace quorvel
