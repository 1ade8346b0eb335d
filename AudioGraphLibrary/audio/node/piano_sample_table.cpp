#include "audio/node/piano_sample_table.h"

#include <thread>

namespace audio {

PianoSampleTable& PianoSampleTable::Instance() {
    static PianoSampleTable table;
    return table;
}

PianoSampleTable::~PianoSampleTable() {
    for (auto& entry : entries_) {
        delete entry.load();
    }
}

void PianoSampleTable::Replace(int note, std::vector<int16_t> values) {
    if (note < 0 || note >= kNotes) {
        return;
    }
    auto* fresh = new Entry{std::move(values)};
    std::lock_guard<std::mutex> lock(writer_);
    const Entry* previous = entries_[static_cast<size_t>(note)].exchange(fresh);
    // A block that entered its scope after the exchange sees the new entry; wait for
    // the ones that may still hold the old one.
    while (readers_.load() != 0) {
        std::this_thread::yield();
    }
    delete previous;
}

}  // namespace audio
