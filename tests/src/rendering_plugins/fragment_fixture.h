/*
 * Shared building blocks for the rendering plugin tests: ready-made fragments in several stages,
 * and fakes for the two links through which the plugins reach the audio engine and the song model.
 * The fakes keep plain public fields that tests set to steer an outcome or read to see which calls
 * came in. They have no locks, so a test must use them from one thread at a time.
 */
#pragma once

#include <memory>
#include <vector>

#include "ai/engine/frame_conversion.h"
#include "models/rendering/plugins/audio_engine_link.h"
#include "models/rendering/plugins/rendering_state.h"
#include "models/rendering/plugins/song_model_link.h"

namespace quorvel::testing {

// Builds the bare minimum for queue tests: ids, but no syllables, curves or replies. The pattern
// id fills both the first and the last field of PatternID, and the engine's node is always 1.
inline FragmentPtr MakeQueuedFragment(std::uint64_t hash_id, std::int64_t pattern_id, std::int64_t track_id) {
    auto fragment = std::make_shared<FragmentFeature>();
    fragment->SetHashId(hash_id);
    fragment->SetPatternId(PatternID{pattern_id, track_id, 1, pattern_id});
    return fragment;
}

// Gives a fragment all three replies, as a finished singing task leaves it.
inline void GiveAllReplies(FragmentFeature& fragment, std::int64_t audio_id) {
    // The replies are empty messages, but not null. Pointers and ready flags are separate, and a
    // finished fragment needs both.
    fragment.base_reply = std::make_shared<QV::Singing::MetadataReply>();
    fragment.addition_reply = std::make_shared<QV::Singing::MetadataReply>();
    fragment.wave_reply = std::make_shared<QV::Singing::WaveReply>();
    fragment.SetBaseReady(true);
    fragment.SetAdditionReady(true);
    fragment.SetWaveReady(true);
    fragment.SetAudioFragmentId(audio_id);
}

// A fragment from `start` to `end` seconds of its pattern, sung on `pitch`, with
// `frames` values of unset curves.
inline FragmentPtr MakeSpanFragment(double start, double end, int pitch = 60, int frames = 8) {
    auto fragment = std::make_shared<FragmentFeature>();
    auto head = MakeSyllableFeature();
    head->phone_ids = {SyllableFeature::kSilencePhone};
    // Notes are placed in frames, not seconds. Tone 0 goes with the silence phone at both ends of
    // the fragment.
    head->notes.push_back(std::make_shared<NoteFeature>(SecondsToFrameRound(start), 0));
    auto sung = MakeSyllableFeature();
    sung->phone_ids = {20, 21, 22};
    // The sung note begins 10 frames after the head, so the span must be long enough for the
    // tail's note to come later still.
    sung->notes.push_back(std::make_shared<NoteFeature>(SecondsToFrameRound(start) + 10, pitch));
    auto tail = MakeSyllableFeature();
    tail->phone_ids = {SyllableFeature::kSilencePhone};
    // The closing silence starts kTail seconds before `end`, so that the tail fills the rest of
    // the span.
    tail->notes.push_back(std::make_shared<NoteFeature>(SecondsToFrameRound(end - FragmentFeature::kTail), 0));
    fragment->syllables = {head, sung, tail};
    fragment->curves = std::make_shared<CurveContainer>(frames);
    for (int type = 0; type < CurveContainer::kCurveCount; ++type) {
        // -1 stands for an unset value. A 0 wouldn't do, because it counts as a real value in the
        // energy curve.
        fragment->curves->GetCurve(type)->fill(-1.0f);
    }
    return fragment;
}

// One call to the fake engine. For an added wave `fragment` is the id handed out, for a removal it
// is the id the caller asked for.
struct EngineCall {
    std::int32_t node;
    std::int64_t pattern;
    std::int64_t fragment;
};

// Records what the pipeline asks of the audio engine.
class FakeEngine : public AudioEngineLink {
public:
    bool IsClosed() const override { return closed; }
    int OutputSampleRate() const override { return rate; }
    std::int64_t AddFragment(std::int32_t node, std::int64_t pattern, const std::string& wave, double, double,
                             double, double, double, double) override {
        // A refused wave leaves no trace in `added` and uses up no id. `closed` is deliberately
        // not consulted, so a test can tell whether the caller checked IsClosed first.
        if (refuse || wave.empty()) {
            return -1;
        }
        added.push_back({node, pattern, next_id});
        return next_id++;
    }
    // Reports success for any id, even one that was never added, so tests must look at `removed`
    // to judge a call.
    bool RemoveFragment(std::int32_t node, std::int64_t pattern, std::int64_t fragment) override {
        removed.push_back({node, pattern, fragment});
        return true;
    }

    bool closed = false;
    bool refuse = false;
    int rate = 48000;
    // The first accepted wave gets 100 and the next 101.
    std::int64_t next_id = 100;
    std::vector<EngineCall> added;
    std::vector<EngineCall> removed;
};

// Counts calls without looking at the fragment, so it shows how often a reply was applied but not
// which one.
class FakeModel : public SongModelLink {
public:
    void ApplyBaseReply(const FragmentFeature&) override { ++base_applied; }
    void ApplyAdditionReply(const FragmentFeature&) override { ++addition_applied; }
    void ClearFragmentPitchTail(const FragmentFeature&) override { ++pitch_cleared; }
    void ClearFragmentEnergyTail(const FragmentFeature&) override { ++energy_cleared; }

    int base_applied = 0;
    int addition_applied = 0;
    int pitch_cleared = 0;
    int energy_cleared = 0;
};

}  // namespace quorvel::testing
