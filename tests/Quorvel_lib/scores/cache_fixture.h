#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "ai/engine/fragment_feature.h"
#include "score_fixture.h"

namespace quorvel::testing {

inline constexpr int kPitch = 0;
inline constexpr int kEnergy = 1;

inline std::shared_ptr<SyllableFeature> SyllableAt(int frame, int phone_id, std::int64_t source_note = 0) {
    auto syllable = MakeSyllableFeature();
    syllable->notes.push_back(std::make_shared<NoteFeature>(frame, 0));
    syllable->phone_ids = phone_id == 3 ? std::vector<int>{3} : std::vector<int>{phone_id, 17, 17};
    syllable->source_note = source_note;
    return syllable;
}

// Head silence at head_frame, one sung syllable per note at its frame, tail
// silence at tail_frame, all from the pattern's content start.
inline std::shared_ptr<FragmentFeature> FragmentOf(const SingPattern& pattern, int head_frame,
                                            const std::vector<std::pair<int, std::int64_t>>& sung, int tail_frame) {
    auto fragment = std::make_shared<FragmentFeature>();
    fragment->syllables.push_back(SyllableAt(head_frame, 3));
    for (const auto& [frame, note] : sung) {
        fragment->syllables.push_back(SyllableAt(frame, 73, note));
    }
    fragment->syllables.push_back(SyllableAt(tail_frame, 3));
    fragment->SetPatternId(pattern.id);
    fragment->real_pos = pattern.real_pos();
    fragment->real_dur = pattern.real_dur();
    return fragment;
}

inline void AddPredictedPhone(QV::Singing::MetadataReply& reply, float start) {
    reply.add_predictedphones()->set_starttimeinsec(start);
}

// A pattern of 1920 ticks with one note, fitted into the caches.
struct CacheFixture : SongFixture {
    CacheFixture() {
        pattern = AddPattern(0, 1920);
        note = AddNote(pattern, 960, 1440, "a");
        work->ResetParams();
    }
    std::shared_ptr<SingPattern> pattern;
    std::shared_ptr<Note> note;
};

}  // namespace quorvel::testing
