// Any bytes go through the MIDI file layer and the import's conversion without a
// crash, and whatever the layer reads it writes back to the same events.
#include "../project/quiet_logs.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <sstream>

#include "util/midi/smf_sequence.h"
#include "util/pinyin/pinyin.h"
#include "works/midi/midi_project_reader.h"

namespace {

bool SameEvents(const quorvel::SmfSequence& a, const quorvel::SmfSequence& b) {
    if (a.track_count() != b.track_count()) {
        return false;
    }
    for (int i = 0; i < a.track_count(); ++i) {
        const auto& left = a.track(i);
        const auto& right = b.track(i);
        if (left.size() != right.size()) {
            return false;
        }
        for (size_t k = 0; k < left.size(); ++k) {
            if (left[k].tick() != right[k].tick() || left[k].bytes() != right[k].bytes()) {
                return false;
            }
        }
    }
    return true;
}

void CheckRoundTrip(const QByteArray& bytes) {
    quorvel::SmfSequence file;
    if (!file.Read(bytes)) {
        return;
    }
    file.PairNotes();
    std::ostringstream out;
    // SMPTE files have no quarter notes to write, and skipped SysEx can leave two
    // events further apart than one delta time holds: those may fail to write.
    if (!file.Write(out)) {
        return;
    }
    quorvel::SmfSequence again;
    if (!again.Read(QByteArray::fromStdString(out.str())) || !SameEvents(file, again)) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietLogs();
    quorvel::LoadPronunciationTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckRoundTrip(bytes);
    quorvel::MidiProjectReader::Parse(bytes, 960, 0, 0, false, nullptr);
    quorvel::MidiProjectReader::Parse(bytes, 1000, 1480, 9160, true, std::make_shared<quorvel::Tempo>(0, 90.0f));
    return 0;
}
