/*
 * Turns the replies for rendered fragments into per-tick pitch and energy lists for a pattern, and
 * into tables of consonant lengths and rap pitches keyed by note identity. ResetParams gives the
 * lists their size and drops those of vanished patterns, so it has to run before a merge can leave
 * anything in a curve. Merges and clears map a fragment to ticks through FragmentTicks and write
 * inside the existing size. Readers look values up, and the Apply methods put the tables' values
 * into the notes. One mutex guards all four caches.
 */
#include "works/bean/rendered_curve_caches.h"

#include <glog/logging.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ai/engine/fragment_feature.h"
#include "ai/engine/frame_conversion.h"
#include "util/pitch_util.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// Seconds taken off a fragment's end time to reach the last tick it fills.
constexpr double kLastSyllableToEnd = 0.3;

// Where a fragment lands in its pattern's per-tick lists, from the copy of the
// pattern's extent the fragment was built with.
struct FragmentTicks {
    // Ticks here count from the content start, not from the start of the song. At a steady 480
    // ticks a second, a pattern at tick 960 starts at 2.0 s; a fragment starting 0.5 s into it
    // lies at song tick 1200, so first is 240.
    FragmentTicks(const Work& work, const FragmentFeature& fragment)
        : rp(fragment.real_pos),
          rd(fragment.real_dur),
          content_start(work.TickToTime(rp)),
          start(fragment.StartTime()) {
        const double fade_in = fragment.fade_in_start();
        // A fade-in start of zero or less means there is none, and the range then begins at the
        // first syllable.
        const double from = fade_in > FLT_EPSILON ? fade_in : start;
        first = std::max(0, work.TimeToTick(content_start + from) - rp);
        first_without_fade = std::max(0, work.TimeToTick(content_start + start) - rp);
        const double last_syllable = content_start + fragment.EndTime() - kLastSyllableToEnd;
        last_syllable_tick = work.TimeToTick(last_syllable) - rp;
        // Stops at the pattern's end when the fragment runs past it. last_syllable_tick stays
        // unclipped, so its user must bound it.
        last = last_syllable > work.TickToTime(rp + rd) ? rd : last_syllable_tick;
    }

    int rp;
    int rd;
    double content_start;
    double start;  // the fragment's first syllable, seconds from the content start
    int first = 0;
    int first_without_fade = 0;
    int last_syllable_tick = 0;
    int last = 0;
};

// The frame curve at each tick first..last: before the fragment its first value,
// past the reply its last, else linear between the two frames around the tick.
std::vector<float> SampleFrames(const Work& work, const FragmentTicks& ticks,
                                const google::protobuf::RepeatedField<float>& values) {
    std::vector<float> samples;
    const int count = values.size();
    // An empty reply, or a range that ends before it starts, gives no samples, and the list is
    // then left as it was.
    if (count == 0 || ticks.last < ticks.first) {
        return samples;
    }
    samples.reserve(static_cast<std::size_t>(ticks.last - ticks.first + 1));
    const double origin = ticks.content_start + ticks.start;
    for (int j = ticks.first; j <= ticks.last; ++j) {
        const double tau = work.TickToTime(ticks.rp + j) - origin;
        // Happens when the range begins at a fade-in ahead of the first syllable, which is where
        // frame 0 lies.
        if (tau < 0.0) {
            samples.push_back(values.Get(0));
            continue;
        }
        const int lo = std::max(0, SecondsToFrameFloor(tau));
        const int hi = SecondsToFrameCeil(tau);
        // The upper neighbour has to exist to interpolate. With five frames, a tick at frame
        // position 4.5 would need frame 5, so it takes the value of frame 4.
        if (hi >= count) {
            samples.push_back(values.Get(count - 1));
            continue;
        }
        // Weight of the upper frame: at frame position 2.25, between values 10 and 14, w is 0.25
        // and the sample is 11. On an exact frame both neighbours coincide and the step is 0.
        const double w = (tau - lo / static_cast<double>(kFramesPerSecond)) * kFramesPerSecond;
        const float step = values.Get(hi) - values.Get(lo);
        samples.push_back(static_cast<float>(step * w + values.Get(lo)));
    }
    return samples;
}

// Nearest MIDI key, with 440 Hz as key 69: 880 Hz gives 81, and 450 Hz still rounds to 69.
float KeyOfFrequency(float hz) {
    return static_cast<float>(std::round(69.0 + 12.0 * std::log2(hz / 440.0)));
}

// Automatic consonant lengths: how far each sung syllable's first phone starts
// before the syllable.
template <typename Reply>
void CollectConsonants(const Work& work, const FragmentFeature& fragment, const FragmentTicks& ticks,
                       const Reply& reply, std::vector<std::pair<std::int64_t, int>>& consonants) {
    const auto& phones = reply.predictedphones();
    const double origin = ticks.content_start + ticks.start;
    // Index of the current syllable's first phone. Silence or breath takes up one phone and a sung
    // syllable three, so for silence, sung, sung the phones read are 1 and 4.
    int k = 0;
    for (const auto& syllable : fragment.syllables) {
        if (syllable->IsSilenceOrBreath()) {
            ++k;
            continue;
        }
        // A reply with too few phones adds no entry for the remaining syllables, so their cached
        // lengths stay as they are.
        if (k < phones.size()) {
            const int syllable_tick = work.TimeToTick(ticks.content_start + syllable->StartTime());
            const int phone_tick = work.TimeToTick(origin + phones.Get(k).starttimeinsec());
            // Positive when the phone comes first: a syllable at tick 480 whose phone starts at
            // 450 gives 30.
            consonants.emplace_back(syllable->source_note, syllable_tick - phone_tick);
        }
        k += 3;
    }
}

void CollectRapPitches(const FragmentFeature& fragment, const QV::Singing::RapMetadataReply& reply,
                       std::vector<std::pair<std::int64_t, std::pair<float, float>>>& rap_pitches) {
    const auto& infos = reply.ctrlinfos();
    // These infos are indexed by syllable, silences included, unlike the phones, which need a
    // cursor of their own.
    for (std::size_t j = 0; j < fragment.syllables.size(); ++j) {
        const SyllableFeature& syllable = *fragment.syllables[j];
        if (syllable.IsSilenceOrBreath() || j >= static_cast<std::size_t>(infos.size())) {
            continue;
        }
        const float left = KeyOfFrequency(infos.Get(static_cast<int>(j)).leftpitch());
        const float right = KeyOfFrequency(infos.Get(static_cast<int>(j)).rightpitch());
        LOG(INFO) << "Left pitch " << left;
        rap_pitches.emplace_back(syllable.source_note, std::make_pair(left, right));
    }
}

}  // namespace

// Values past the end of the list are dropped and the list never grows: five values from index 8
// into a list of ten fill 8 and 9. The caller must hold the lock and pass a first that is not
// negative.
void RenderedCurveCaches::WriteRange(std::vector<float>& list, int first, const std::vector<float>& values) {
    const int size = static_cast<int>(list.size());
    for (std::size_t i = 0; i < values.size() && first + static_cast<int>(i) < size; ++i) {
        list[first + i] = values[i];
    }
}

void RenderedCurveCaches::ResetParams(const Work& work) {
    LOG(INFO) << "quorvel::Work::ResetParams";
    const QList<PatternID> current = work.GetAllPatternIds();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = pitch_cache_.begin(); it != pitch_cache_.end();) {
            if (current.contains(it->first)) {
                ++it;
                continue;
            }
            // Copied because erasing the entry destroys the key that the iterator refers to, and
            // the other caches still need it.
            const PatternID stale = it->first;
            LOG(INFO) << "Remove pattern " << stale;
            it = pitch_cache_.erase(it);
            energy_cache_.erase(stale);
            consonant_cache_.erase(stale.pattern_id);
            rap_pitch_cache_.erase(stale.pattern_id);
        }
    }
    // One pattern at a time, so painting never waits for the whole song.
    for (const std::shared_ptr<Pattern>& base : work.GetSingPatterns()) {
        const auto pattern = std::static_pointer_cast<SingPattern>(base);
        const std::int64_t key = pattern->id.pattern_id;
        // The flag is taken before the duration is read. A resize that comes in between raises it
        // again, so the next reset fits the lists once more.
        const bool resize = pattern->ExchangeGeometryChanged(false);
        // Ticks 0 to real_dur inclusive need one more entry than the duration: 480 ticks take 481.
        const int size = pattern->real_dur() + 1;
        std::lock_guard<std::mutex> lock(mutex_);
        NoteValues& consonants = consonant_cache_[key];
        NotePitches& rap = rap_pitch_cache_[key];
        const bool had_rap = !rap.isEmpty();
        NoteValues new_consonants;
        NotePitches new_rap;
        new_consonants.reserve(pattern->note_count());
        new_rap.reserve(pattern->note_count());
        // Rebuilding from the current notes drops deleted ones and keeps known values. A new note
        // gets consonant 0; its rap pitches are 0 when the pattern had a rap table and -1, meaning
        // unset, when it had none.
        for (const std::shared_ptr<Note>& note : pattern->notes()) {
            new_consonants.insert(note->identity(), consonants.value(note->identity(), 0));
            new_rap.insert(note->identity(), had_rap ? rap.value(note->identity(), {0.0f, 0.0f})
                                                     : std::make_pair(-1.0f, -1.0f));
        }
        consonants.swap(new_consonants);
        rap.swap(new_rap);
        // A pattern whose identity changed lost its lists above; it gets them back
        // at its current size even though its extent stayed the same.
        auto pitch = pitch_cache_.find(pattern->id);
        if (!resize && pitch != pitch_cache_.end()) {
            continue;
        }
        std::vector<float>& pitch_list = pitch_cache_[pattern->id];
        LOG(INFO) << "Old size " << pitch_list.size() << ", new size " << size;
        // Values already rendered keep their index; ticks gained get -1 for no prediction, and a
        // shorter pattern loses its tail.
        pitch_list.resize(static_cast<std::size_t>(size), -1.0f);
        energy_cache_[pattern->id].resize(static_cast<std::size_t>(size), -1.0f);
    }
}

void RenderedCurveCaches::MergeFragmentPitch(const Work& work, const FragmentFeature& fragment) {
    std::shared_ptr<const QV::Singing::RapMetadataReply> rap_reply = fragment.rap_reply;
    std::shared_ptr<const QV::Singing::MetadataReply> base_reply = fragment.base_reply;
    // A rap fragment needs its rap reply and any other its base reply; until that one is there,
    // the caches stay untouched.
    if (fragment.is_rap ? rap_reply == nullptr : base_reply == nullptr) {
        return;
    }
    // Sampling and collecting run before the lock is taken, so readers wait just for the writes.
    const FragmentTicks ticks(work, fragment);
    std::vector<float> samples;
    std::vector<std::pair<std::int64_t, int>> consonants;
    std::vector<std::pair<std::int64_t, std::pair<float, float>>> rap_pitches;
    if (fragment.is_rap) {
        samples = SampleFrames(work, ticks, rap_reply->f0s());
        CollectConsonants(work, fragment, ticks, *rap_reply, consonants);
        CollectRapPitches(fragment, *rap_reply, rap_pitches);
    } else {
        samples = SampleFrames(work, ticks, base_reply->f0s());
        CollectConsonants(work, fragment, ticks, *base_reply, consonants);
    }

    const PatternID& id = fragment.PatternId();
    std::lock_guard<std::mutex> lock(mutex_);
    // For a pattern that ResetParams has not sized, this creates an empty list and WriteRange
    // writes nothing. The note tables below need no size and take their values anyway.
    WriteRange(pitch_cache_[id], ticks.first, samples);
    NoteValues& consonant_table = consonant_cache_[id.pattern_id];
    for (const auto& [note, value] : consonants) {
        consonant_table.insert(note, value);
    }
    if (fragment.is_rap) {
        NotePitches& rap_table = rap_pitch_cache_[id.pattern_id];
        for (const auto& [note, pitches] : rap_pitches) {
            rap_table.insert(note, pitches);
        }
    }
}

void RenderedCurveCaches::MergeFragmentEnergy(const Work& work, const FragmentFeature& fragment) {
    std::shared_ptr<const QV::Singing::MetadataReply> addition = fragment.addition_reply;
    if (addition == nullptr || addition->energy_size() == 0) {
        return;
    }
    const FragmentTicks ticks(work, fragment);
    // Sampled over the same ticks as the pitch, fade-in included, and also before the lock.
    const std::vector<float> samples = SampleFrames(work, ticks, addition->energy());
    std::lock_guard<std::mutex> lock(mutex_);
    WriteRange(energy_cache_[fragment.PatternId()], ticks.first, samples);
}

void RenderedCurveCaches::ClearFragmentPitchTail(const Work& work, const FragmentFeature& fragment) {
    const FragmentTicks ticks(work, fragment);
    const PatternID& id = fragment.PatternId();
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = pitch_cache_.find(id);
    // Without a pitch list there is nothing to clear, and the consonants are left alone too.
    if (found == pitch_cache_.end() || found->second.empty()) {
        return;
    }
    std::vector<float>& list = found->second;
    // Index rd, which a merge may write, is never cleared.
    const int end = std::min({ticks.last_syllable_tick, ticks.rd - 1, static_cast<int>(list.size()) - 1});
    // Zero marks cleared pitch, as opposed to -1 for never predicted; CachedCurveValue reports -1
    // for both.
    for (int j = ticks.first; j <= end; ++j) {
        list[j] = 0.0f;
    }
    NoteValues& consonants = consonant_cache_[id.pattern_id];
    for (const auto& syllable : fragment.syllables) {
        if (!syllable->IsSilenceOrBreath()) {
            consonants.insert(syllable->source_note, 0);
        }
    }
}

void RenderedCurveCaches::ClearFragmentEnergyTail(const Work& work, const FragmentFeature& fragment) {
    const FragmentTicks ticks(work, fragment);
    std::lock_guard<std::mutex> lock(mutex_);
    // May create an empty list; end is then at most -1 and the loop does not run.
    std::vector<float>& list = energy_cache_[fragment.PatternId()];
    const int end = std::min(ticks.last, static_cast<int>(list.size()) - 1);
    // Starts at the first syllable, so energy in the fade-in ahead of it survives. It writes -1
    // rather than 0 because energy is handed out as stored, where 0 would read as a value.
    for (int j = ticks.first_without_fade; j <= end; ++j) {
        list[j] = -1.0f;
    }
}

// Forgets the values but keeps the length, so later merges still fit.
void RenderedCurveCaches::ResetPitchCache(const PatternID& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<float>& list = pitch_cache_[id];
    std::fill(list.begin(), list.end(), -1.0f);
}

// Call with the mutex held, and use the pointer no longer than that, since a writer may resize or
// erase the list afterwards.
const std::vector<float>* RenderedCurveCaches::FindList(const PatternID& id, int type) const {
    const auto& caches = type == kPitch ? pitch_cache_ : energy_cache_;
    // The choice above falls back to energy for an unknown type, so such types are turned away
    // here.
    if (type != kPitch && type != kEnergy) {
        return nullptr;
    }
    const auto found = caches.find(id);
    return found == caches.end() ? nullptr : &found->second;
}

float RenderedCurveCaches::CachedCurveValue(const PatternID& id, int type, int index) const {
    float value = -1.0f;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::vector<float>* list = FindList(id, type);
        if (list == nullptr || index < 0 || index >= static_cast<int>(list->size())) {
            return -1.0f;
        }
        value = (*list)[index];
    }
    // Energy goes out as stored, while pitch is kept as a frequency and converted below.
    if (type == kEnergy) {
        return value;
    }
    // No prediction there yet (-1) or cleared (0).
    return value > 0.0f ? static_cast<float>(FreqToPitch(value)) : -1.0f;
}

int RenderedCurveCaches::CachedCurveLength(const PatternID& id, int type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::vector<float>* list = FindList(id, type);
    return list == nullptr ? 0 : static_cast<int>(list->size());
}

// The values are looked up under the lock: a copy of the table would share its
// data with the cache, and a writer's next insert could then change it in place
// while it is read here.
void RenderedCurveCaches::ApplyCachedConsonants(SingPattern& pattern) const {
    const QList<std::shared_ptr<Note>>& notes = pattern.notes();
    std::vector<int> values;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = consonant_cache_.find(pattern.id.pattern_id);
        // With no table the notes keep the lengths they have; with one, a note missing from it
        // gets 0.
        if (found == consonant_cache_.end() || found->second.isEmpty()) {
            return;
        }
        values.reserve(notes.size());
        for (const std::shared_ptr<Note>& note : notes) {
            values.push_back(found->second.value(note->identity(), 0));
        }
    }
    // Written after the lock is released. values[i] belongs to notes[i] because both loops walk
    // the same list, which must not change in between.
    for (qsizetype i = 0; i < notes.size(); ++i) {
        notes[i]->set_consonant_len(values[i]);
    }
}

// Sets the predicted rap pitches in the same two steps as ApplyCachedConsonants: look up under the
// lock, then write to the notes. The user's own pitches are not touched.
void RenderedCurveCaches::ApplyCachedNoteValues(SingPattern& pattern) const {
    const QList<std::shared_ptr<Note>>& notes = pattern.notes();
    std::vector<std::pair<float, float>> values;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = rap_pitch_cache_.find(pattern.id.pattern_id);
        if (found == rap_pitch_cache_.end() || found->second.isEmpty()) {
            return;
        }
        values.reserve(notes.size());
        for (const std::shared_ptr<Note>& note : notes) {
            values.push_back(found->second.value(note->identity(), {0.0f, 0.0f}));
        }
    }
    for (qsizetype i = 0; i < notes.size(); ++i) {
        notes[i]->predicted_left_pitch = values[i].first;
        notes[i]->predicted_right_pitch = values[i].second;
    }
}

}  // namespace quorvel
