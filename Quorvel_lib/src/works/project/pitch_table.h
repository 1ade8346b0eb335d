#pragma once

#include <QJsonObject>
#include <QString>

#include <gflags/gflags_declare.h>

DECLARE_string(pitch_table_path_client);

namespace quorvel {

// Note names ("C4", "A#3") to MIDI key numbers, read once per process from the
// file named by --pitch_table_path_client (the built-in table by default).
// Use it through Singleton<PitchTable>; it is only read after construction.
class PitchTable {
public:
    PitchTable();

    // The key of a name; text after a "/" is ignored (C#4/Db4 reads as C#4).
    // 0 for a name the table lacks.
    int NameToKey(const QString& name) const;

private:
    QJsonObject table_;
};

}  // namespace quorvel
