#include "works/project/pitch_table.h"

#include <QFile>
#include <QJsonDocument>

#include <gflags/gflags.h>

DEFINE_string(pitch_table_path_client, ":/json/pitch_table", "Pitch table");

// The table is a resource of this static library; registering it here keeps the
// linker from dropping it.
static void InitPitchTableResource() { Q_INIT_RESOURCE(project_resources); }

namespace quorvel {

PitchTable::PitchTable() {
    InitPitchTableResource();
    QFile file(QString::fromStdString(FLAGS_pitch_table_path_client));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    table_ = QJsonDocument::fromJson(file.readAll()).object();
}

int PitchTable::NameToKey(const QString& name) const {
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    const QString key = slash < 0 ? name : name.left(slash);
    return table_.value(key).toInt(0);
}

}  // namespace quorvel
