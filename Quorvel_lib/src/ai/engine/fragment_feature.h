#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/engine/syllable_feature.h"
#include "fastspeech_singing_v3.pb.h"
#include "works/bean/curve_container.h"
#include "works/bean/pattern_id.h"

namespace quorvel {

class Work;

// One fragment of a singing pattern as the rendering pipeline keeps it: its
// syllables in frames, the singer's voice ids, the ids that key its requests and
// cached replies, the replies received so far and how far they have been applied.
//
// Copying a feature copies ids, texts, flags and numbers and shares the syllables,
// the replies and the curves. The feature has no lock: whoever passes it between
// threads serialises the changes (the rendering pipeline holds its lock).
class FragmentFeature {
public:
    // Font slots, each filled from one of the score's font ids.
    static constexpr int kPhoneAlignFontSlot = 0;  // base request, also the rap request's font
    static constexpr int kPitchFontSlot = 1;       // base request
    static constexpr int kEnergyFontSlot = 2;      // addition request
    static constexpr int kUnusedFontSlot = 3;      // always empty
    static constexpr int kWaveFontSlot = 4;        // wave request
    static constexpr int kFontSlotCount = 5;

    static constexpr double kTail = 0.3;
    // Longest fade stored: 0.05 in single precision, widened.
    static constexpr double kMaxFade = static_cast<double>(0.05f);

    std::uint64_t HashId() const { return hash_id_; }
    void SetHashId(std::uint64_t id) { hash_id_ = id; }
    std::uint64_t ContentHash() const { return content_hash_; }
    void SetContentHash(std::uint64_t hash) { content_hash_ = hash; }
    std::uint64_t BaseId() const { return base_id_; }
    void SetBaseId(std::uint64_t id) { base_id_ = id; }
    std::uint64_t AdditionId() const { return addition_id_; }
    void SetAdditionId(std::uint64_t id) { addition_id_ = id; }
    std::uint64_t WaveId() const { return wave_id_; }
    void SetWaveId(std::uint64_t id) { wave_id_ = id; }

    // Seconds from the content start: the head silence's start, and the tail
    // silence's start plus 0.3 s (0 for a feature without syllables).
    double StartTime() const;
    double EndTime() const;
    // Frames from StartTime() to EndTime(), both ends included.
    int FrameCount() const;
    // Curve 0 pitch (Hz), 1 energy, 2 volume, one value per frame from
    // StartTime(); null without curves or for another type.
    const QList<float>* Curve(int type) const;
    // The first notes' lyrics in order (silences and breaths add nothing).
    std::string RapText() const;
    const QString& Text() const { return text_; }
    void SetText(const QString& text) { text_ = text; }
    const PatternID& PatternId() const { return pattern_id_; }
    void SetPatternId(const PatternID& id) { pattern_id_ = id; }
    std::int64_t AudioFragmentId() const { return audio_fragment_id_; }
    void SetAudioFragmentId(std::int64_t id) { audio_fragment_id_ = id; }

    bool IsBaseReady() const { return base_ready_; }
    void SetBaseReady(bool ready) { base_ready_ = ready; }
    bool IsAdditionReady() const { return addition_ready_; }
    void SetAdditionReady(bool ready) { addition_ready_ = ready; }
    bool IsWaveReady() const { return wave_ready_; }
    void SetWaveReady(bool ready) { wave_ready_ = ready; }

    // Ignored unless start < end; a fade longer than kMaxFade is cut to it.
    void SetFadeIn(double start, double end);
    void SetFadeOut(double start, double end);
    double fade_in_start() const { return fade_in_start_; }
    double fade_in_end() const { return fade_in_end_; }
    double fade_out_start() const { return fade_out_start_; }
    double fade_out_end() const { return fade_out_end_; }
    bool HasFadeOut() const { return fade_out_start_ != 0.0; }

    // Null for a feature without syllables.
    std::shared_ptr<SyllableFeature> LastSyllable() const;

    // Head silence, the syllables with inserted breaths, tail silence.
    std::vector<std::shared_ptr<SyllableFeature>> syllables;
    std::array<std::string, kFontSlotCount> font_slots;
    std::shared_ptr<QV::Singing::RapMetadataReply> rap_reply;
    std::shared_ptr<QV::Singing::MetadataReply> base_reply;
    std::shared_ptr<QV::Singing::MetadataReply> addition_reply;
    std::shared_ptr<QV::Singing::WaveReply> wave_reply;
    std::shared_ptr<CurveContainer> curves;
    // The tempo map the fragment was split with (a render's snapshot, never
    // edited): delivery converts its times to ticks with it, so the rendering
    // threads never read the editor's live tempo list. Null: the caller's work.
    std::shared_ptr<const Work> timebase;
    double pattern_start = 0.0;  // project seconds of the content start
    int real_pos = 0;
    int real_dur = 0;
    bool is_rap = false;
    float head_silence = 0.8f;
    float tail_silence = 0.18f;
    bool using_note_pitch = false;

private:
    std::uint64_t hash_id_ = 0;
    std::uint64_t content_hash_ = 0;
    std::uint64_t base_id_ = 0;
    std::uint64_t addition_id_ = 0;
    std::uint64_t wave_id_ = 0;
    std::int64_t audio_fragment_id_ = -1;
    PatternID pattern_id_;
    bool base_ready_ = false;
    bool addition_ready_ = false;
    bool wave_ready_ = false;
    QString text_;
    double fade_in_start_ = 0.0;
    double fade_in_end_ = 0.0;
    double fade_out_start_ = 0.0;
    double fade_out_end_ = 0.0;
};

// Registers "quorvel::FragmentFeature" and its shared pointer for queued
// signals; safe to call more than once.
void RegisterFragmentFeatureMetaTypes();

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::FragmentFeature)
Q_DECLARE_METATYPE(std::shared_ptr<quorvel::FragmentFeature>)
