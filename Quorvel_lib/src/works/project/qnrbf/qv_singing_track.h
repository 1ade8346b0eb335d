#pragma once

#include "works/project/qnrbf/qv_i_track.h"
#include "works/project/qnrbf/qv_note.h"

#include <QList>
#include <QString>

#include <optional>

namespace QNrbf {

class QvSingingTrack : public QvITrack {
public:
    static constexpr int kKind = 0;
    int Kind() const override { return kKind; }

    double volume = 0.0;
    double pan = 0.0;
    QString name;
    bool mute = false;
    bool solo = false;
    QList<QvNote> notes;
    // Absent in projects whose user never drew a pitch line.
    std::optional<QList<QvPitchPoint>> pitch_points;
};

}  // namespace QNrbf
