#pragma once

#include <QList>
#include <QString>

namespace quorvel {

// One entry of the material catalogue: an accompaniment ("beat") or a rhythm
// pattern for rap ("flow").
struct MaterialData {
    QString type;
    QString title;
    QString style;
    float bpm = 120.0F;
    int beat_x = 4;
    int beat_y = 4;
    float duration = 0.0F;  // seconds
    QString tone = QStringLiteral("C大调");
    QString author;
    int bars = 0;
    QList<int> segments;  // characters per segment of a rhythm pattern
    QString sample_url;
    QString url;
    QString md5;
    QString sample_md5;
    qint64 file_size = 0;
};

}  // namespace quorvel
