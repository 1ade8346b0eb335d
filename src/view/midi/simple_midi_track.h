#pragma once

#include <QString>

namespace quorvel {

// One row of the MIDI track choice: a parsed track the user may import.
struct SimpleMidiTrack {
    QString name;
    QString note_count;  // decimal text, as the row shows it
    bool selected = true;
};

}  // namespace quorvel
