#pragma once

#include <QString>
#include <QtGlobal>

namespace QNrbf {

// One note of an older singing track. Keys count twelve higher than the editor's.
struct QvNote {
    qint32 start = 0;
    qint32 length = 0;
    qint32 key = 0;
    QString lyric;
    // 0 for a note that is sung; anything else marks a note the editor skips.
    qint32 marker = 0;
};

// One point of an older user pitch line: ticks and hundredths of a semitone.
struct QvPitchPoint {
    qint32 pos = 0;
    qint32 value = 0;
};

}  // namespace QNrbf
