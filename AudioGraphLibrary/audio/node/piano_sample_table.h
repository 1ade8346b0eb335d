#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/ai/fragment.h"

namespace audio {

// The decoded piano samples, one entry per MIDI note, shared by the piano and the
// AI-singer nodes' MIDI-record voices. Entries are replaced whole from a loading
// thread while blocks read them: a new entry is built completely and swapped in, and
// the old one is freed once no block is inside a read scope any more.
class PianoSampleTable {
public:
    static constexpr int kNotes = 128;

    // 16 bits a value, as the rendered singing keeps its samples: the 73 keys
    // of 2.3 s in stereo cost 29 MB so, instead of 58.
    struct Entry {
        std::vector<int16_t> values;  // stereo, interleaved
        int64_t count() const { return static_cast<int64_t>(values.size()); }
        float Sample(int64_t index) const { return values[static_cast<size_t>(index)] * Fragment::kUnit; }
    };

    // Blocks read entries only inside a scope; it is two atomic counts, no lock.
    class ReadScope {
    public:
        explicit ReadScope(const PianoSampleTable& table) : table_(table) { table_.readers_.fetch_add(1); }
        ~ReadScope() { table_.readers_.fetch_sub(1); }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

        // Null for a note never loaded.
        const Entry* Get(int note) const { return table_.entries_[static_cast<size_t>(note)].load(); }

    private:
        const PianoSampleTable& table_;
    };

    static PianoSampleTable& Instance();

    PianoSampleTable() = default;
    ~PianoSampleTable();
    PianoSampleTable(const PianoSampleTable&) = delete;
    PianoSampleTable& operator=(const PianoSampleTable&) = delete;

    // Loading side; waits for running blocks before freeing the old entry.
    void Replace(int note, std::vector<int16_t> values);

private:
    std::atomic<const Entry*> entries_[kNotes] = {};
    mutable std::atomic<int> readers_{0};
    std::mutex writer_;
};

}  // namespace audio
