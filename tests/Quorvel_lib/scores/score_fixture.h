#pragma once

#include <QString>
#include <memory>

#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel::testing {

// A work at 120 bpm (960 ticks per second), 4/4, key "-", with one singing track.
struct SongFixture {
    SongFixture() {
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->AddTone(0, "-");
        work->AddTrack(track);
    }
    std::shared_ptr<SingPattern> AddPattern(int real_pos = 0, int real_dur = 96000) {
        auto pattern = std::make_shared<SingPattern>(real_pos, real_dur);
        track->AddPattern(pattern);
        return pattern;
    }
    std::shared_ptr<Work> work = std::make_shared<Work>();
    std::shared_ptr<SingTrack> track = std::make_shared<SingTrack>("#4E7985", "singer");
};

// A note marked valid, whatever its length (new notes sing "la" otherwise).
inline std::shared_ptr<Note> AddNote(const std::shared_ptr<SingPattern>& pattern, int start, int end,
                                     const QString& lyric, const QString& pronouncing = QString(),
                                     int key = 60) {
    auto note = std::make_shared<Note>(start, end - start, key);
    note->set_lyric(lyric);
    note->set_pronouncing(pronouncing);
    note->set_validate_state(Note::kValid);
    pattern->AddNote(note);
    return note;
}

}  // namespace quorvel::testing
