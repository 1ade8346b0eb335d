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
// names exactly the tracks that hold notes; the track view falls back to
// "未命名" where a name is missing.
struct MidiProject {
    QList<std::shared_ptr<Tempo>> tempos;
    QList<std::shared_ptr<SingPattern>> patterns;
    QStringList track_names;
};

}  // namespace quorvel
