/*
 * Loads the whole file into memory and has MidiProjectReader parse it, together with the first
 * tempo of the current work.
 */
#include "view/midi/midi_import.h"

#include <QFile>

#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "works/bean/work.h"
#include "works/midi/midi_project_reader.h"

namespace quorvel {

std::shared_ptr<MidiProject> ParseMidiFile(const QString& path, int offset, int range_start, int range_end,
                                           bool a2m_mode) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    // The tempo is null when there is no current work or it has no tempo; parsing goes ahead all
    // the same.
    std::shared_ptr<Tempo> project_tempo = work != nullptr && work->tempo_count() > 0 ? work->GetTempo(0) : nullptr;
    return MidiProjectReader::Parse(bytes, offset, range_start, range_end, a2m_mode, std::move(project_tempo));
}

}  // namespace quorvel
