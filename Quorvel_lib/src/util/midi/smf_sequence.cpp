/*
 * Holds the tracks of a MIDI file and leaves parsing and writing to SmfReader and SmfWriter. A
 * sequence built by hand is filled with AddTrack and AppendEvent, then sorted. PairNotes follows
 * the stored order, not the ticks, so SortByTick belongs before it when events were added out of
 * order.
 */
#include "util/midi/smf_sequence.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "util/midi/smf_reader.h"
#include "util/midi/smf_writer.h"

namespace quorvel {

SmfSequence::SmfSequence() { Clear(); }

bool SmfSequence::Read(const QByteArray& bytes) {
    Clear();
    if (!SmfReader::Read(bytes, this)) {
        // The reader may have stored some tracks before it failed; they are dropped so that no
        // partial file is seen.
        tracks_.clear();
        return false;
    }
    return true;
}

bool SmfSequence::Write(std::ostream& out) const { return SmfWriter::Write(*this, out); }

void SmfSequence::Clear() {
    tracks_.assign(1, Track());
    ticks_per_quarter_note_ = kDefaultTicksPerQuarterNote;
}

int SmfSequence::AddTrack() {
    tracks_.emplace_back();
    return track_count() - 1;
}

void SmfSequence::ReserveEvents(int track, int count) {
    if (track >= 0 && track < track_count() && count > 0) {
        tracks_[static_cast<size_t>(track)].reserve(static_cast<size_t>(count));
    }
}

bool SmfSequence::AppendEvent(int track, SmfEvent event) {
    if (track < 0 || track >= track_count()) {
        return false;
    }
    tracks_[static_cast<size_t>(track)].push_back(std::move(event));
    return true;
}

void SmfSequence::SortByTick() {
    for (Track& events : tracks_) {
        std::stable_sort(events.begin(), events.end(),
                         [](const SmfEvent& a, const SmfEvent& b) { return a.tick() < b.tick(); });
    }
}

void SmfSequence::PairNotes() {
    constexpr size_t kSlots = 16 * 128;
    // Per channel and key, the note-ons still waiting for their end, oldest first
    // from next[slot] on.
    std::vector<std::vector<size_t>> waiting(kSlots);
    std::vector<size_t> next(kSlots, 0);
    for (Track& events : tracks_) {
        for (std::vector<size_t>& queue : waiting) {
            queue.clear();
        }
        // Starting each track with empty queues keeps a note from pairing with an end in another
        // track.
        std::fill(next.begin(), next.end(), 0);
        for (size_t i = 0; i < events.size(); ++i) {
            SmfEvent& event = events[i];
            event.set_paired_ticks(0);
            const bool on = event.IsNoteOn();
            if (!on && !event.IsNoteOff()) {
                continue;
            }
            // Channel 2, key 60 gives slot 2 * 128 + 60 = 316. The mask keeps a hand-made key byte
            // above 127 inside the channel's 128 slots.
            const auto slot = static_cast<size_t>(event.Channel() * 128 + (event.Key() & 0x7F));
            std::vector<size_t>& queue = waiting[slot];
            if (on) {
                queue.push_back(i);
            } else if (next[slot] < queue.size()) {
                // Oldest first: starts at 0 and 10 with ends at 20 and 50 give 20 and 40 ticks. An
                // end with no start waiting keeps 0.
                SmfEvent& start = events[queue[next[slot]++]];
                // In an unsorted track the end may carry the smaller tick, hence the absolute
                // value; 64 bits keep the subtraction from overflowing.
                const qint64 distance = std::abs(qint64(event.tick()) - start.tick());
                const int duration = static_cast<int>(std::min<qint64>(distance, std::numeric_limits<int>::max()));
                start.set_paired_ticks(duration);
                event.set_paired_ticks(duration);
            }
        }
    }
}

}  // namespace quorvel
