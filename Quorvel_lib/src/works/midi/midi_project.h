#pragma once

#include <QList>
#include <QStringList>

#include <memory>

#include "works/bean/sing_pattern.h"
#include "works/bean/tempo.h"

namespace quorvel {

// What a MIDI file brings into a work: its tempo changes in file order (neither
// sorted nor merged), one singing pattern per track that holds notes, and the
// track names in file order. The names pair with the patterns only when the file
// names exactly the tracks that hold notes, so `pattern_names` holds, beside each
// pattern, the first name of its own track (empty when that track has none): a
// named conductor track or an unnamed one must not shift the names of the rest.
struct MidiProject {
    QList<std::shared_ptr<Tempo>> tempos;
    QList<std::shared_ptr<SingPattern>> patterns;
    QStringList track_names;
    QStringList pattern_names;
};

}  // namespace quorvel
