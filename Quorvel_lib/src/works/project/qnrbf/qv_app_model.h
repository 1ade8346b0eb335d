#pragma once

#include "works/project/qnrbf/qv_i_track.h"

#include <QList>
#include <QtGlobal>

#include <memory>

namespace QNrbf {

struct QvTempo {
    qint32 pos = 0;    // ticks
    qint32 value = 0;  // hundredths of a beat per minute
};

struct QvTimeSignature {
    qint32 bar = 0;
    qint32 numerator = 0;
    qint32 denominator = 0;
};

// The content of an older project file after its magic and version strings.
struct QvAppModel {
    QList<QvTempo> tempos;
    QList<QvTimeSignature> time_signatures;
    // In project order; an entry may be empty.
    QList<std::shared_ptr<QvITrack>> tracks;
};

}  // namespace QNrbf
