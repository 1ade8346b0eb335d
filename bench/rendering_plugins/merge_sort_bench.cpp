/*
 * Measures the processor cost of putting one edited pattern back into the render queue, with no
 * synthesis service or audio device involved. Synthetic fragments are built by one function and
 * marked as finished by another, which gives a table of complete patterns. Each round then passes
 * a freshly split copy of one pattern through the real merge, enqueue and sort plugins. Stub links
 * answer the plugins' calls with constants, so the measured time is that of the plugins and the id
 * computation. Fixture building happens while the timer is paused.
 */
#include <benchmark/benchmark.h>

#include <QLoggingCategory>
#include <QtGlobal>

#include "ai/engine/frame_conversion.h"
#include "models/rendering/plugins/audio_engine_link.h"
#include "models/rendering/plugins/fragment_hashes.h"
#include "models/rendering/plugins/rendering_state.h"
#include "models/rendering/plugins/song_model_link.h"
#include "models/rendering/plugins/wr_enqueue_task_plugin.h"
#include "models/rendering/plugins/wr_merge_fragment_plugin.h"
#include "models/rendering/plugins/wr_sort_plugin.h"

namespace quorvel {
namespace {

// Eight patterns of 40 fragments make 320 fragments; at 4 s each, a pattern spans 160 s.
constexpr int kPatterns = 8;
constexpr int kFragmentsPerPattern = 40;
constexpr int kSyllablesPerFragment = 8;
constexpr double kFragmentSeconds = 4.0;
constexpr int kEditedPattern = 3;
constexpr int kEditedFragment = 17;
constexpr int kRate = 48000;

// Gives constant answers and keeps no record of the fragments. Its rate is the same kRate that
// goes into the fragment ids.
class QuietEngine : public AudioEngineLink {
public:
    bool IsClosed() const override { return false; }
    int OutputSampleRate() const override { return kRate; }
    std::int64_t AddFragment(std::int32_t, std::int64_t, const std::string&, double, double, double, double,
                             double, double) override {
        // The same id that Rendered() stores in its fragments.
        return 1;
    }
    bool RemoveFragment(std::int32_t, std::int64_t, std::int64_t) override { return true; }
};

// Discards whatever is applied or cleared, so no song data has to exist behind the fragments.
class QuietModel : public SongModelLink {
public:
    void ApplyBaseReply(const FragmentFeature&) override {}
    void ApplyAdditionReply(const FragmentFeature&) override {}
    void ClearFragmentPitchTail(const FragmentFeature&) override {}
    void ClearFragmentEnergyTail(const FragmentFeature&) override {}
};

// Distinct per pattern in the first and last values, while neighbours share the middle two: 2
// gives {102, 2, 1, 502} and 3 gives {103, 2, 1, 503}.
PatternID PatternNumber(int pattern) { return PatternID{100 + pattern, 1 + pattern / 2, pattern / 2, 500 + pattern}; }

// One fragment of a pattern as the splitter gives it: head silence, sung
// syllables, tail silence and a curve value per frame.
FragmentPtr Split(int pattern, int index, int pitch_shift) {
    auto fragment = std::make_shared<FragmentFeature>();
    // Relative to the pattern; pattern_start below carries the pattern's own place in the song.
    const double start = index * kFragmentSeconds;
    const int first = SecondsToFrameRound(start);
    const int frames = SecondsToFrameRound(kFragmentSeconds);
    auto head = MakeSyllableFeature();
    head->phone_ids = {SyllableFeature::kSilencePhone};
    head->notes.push_back(std::make_shared<NoteFeature>(first, 0));
    fragment->syllables.push_back(head);
    for (int s = 0; s < kSyllablesPerFragment; ++s) {
        auto sung = MakeSyllableFeature();
        sung->phone_ids = {20 + s, 40 + s, 60 + s};
        sung->consonant_frames = 6;
        // Only the first sung syllable takes the shift. For index 17 its pitch is 60 + 5 = 65, or
        // 66 when shifted by one, and the rest of the fragment is identical.
        const int pitch = 60 + (index + s) % 12 + (s == 0 ? pitch_shift : 0);
        sung->notes.push_back(std::make_shared<NoteFeature>(first + 40 + s * 80, pitch));
        fragment->syllables.push_back(sung);
    }
    auto tail = MakeSyllableFeature();
    tail->phone_ids = {SyllableFeature::kSilencePhone};
    tail->notes.push_back(std::make_shared<NoteFeature>(first + frames - SecondsToFrameRound(FragmentFeature::kTail), 0));
    fragment->syllables.push_back(tail);
    fragment->font_slots[0] = "font-align";
    fragment->font_slots[1] = "font-pitch";
    fragment->font_slots[2] = "font-energy";
    fragment->curves = std::make_shared<CurveContainer>(frames + 4);
    for (int type = 0; type < CurveContainer::kCurveCount; ++type) {
        QList<float>& curve = *fragment->curves->GetCurve(type);
        for (qsizetype j = 0; j < curve.size(); ++j) {
            curve[j] = type == 0 ? 220.0f + static_cast<float>(j % 50) : 0.5f;
        }
    }
    fragment->SetPatternId(PatternNumber(pattern));
    fragment->pattern_start = pattern * kFragmentsPerPattern * kFragmentSeconds;
    return fragment;
}

// Needs a completely filled fragment, because the ids are computed from it. The replies are empty
// messages; they and the ready flags only present the fragment as finished.
FragmentPtr Rendered(FragmentPtr fragment) {
    StoreFragmentIds(*fragment, ComputeFragmentIds(*fragment, kRate));
    fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
    fragment->addition_reply = std::make_shared<QV::Singing::MetadataReply>();
    fragment->wave_reply = std::make_shared<QV::Singing::WaveReply>();
    fragment->SetBaseReady(true);
    fragment->SetAdditionReady(true);
    fragment->SetWaveReady(true);
    fragment->SetAudioFragmentId(1);
    return fragment;
}

FragmentList RenderedPattern(int pattern) {
    FragmentList list;
    for (int i = 0; i < kFragmentsPerPattern; ++i) {
        list.append(Rendered(Split(pattern, i, 0)));
    }
    return list;
}

// A fully rendered work; one note of one pattern is moved by a semitone, and the
// singing handler's steps for it run: merge, ids, enqueue, sort. With
// range(0) = 1 the waiting queue also holds every other fragment of the work,
// as while the work's first rendering is still under way.
void BM_MergeAndSortAfterOneNoteEdit(benchmark::State& state) {
    // As in the running editor, where the default category is switched off.
    QLoggingCategory::defaultCategory()->setEnabled(QtDebugMsg, false);
    // The handler is process-wide and drops every Qt message, which keeps log output out of the
    // timings; passing nullptr at the end restores Qt's default.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QuietEngine engine;
    QuietModel model;
    WRMergeFragmentPlugin merge(&engine, &model);
    WREnqueueTaskPlugin enqueue;
    WRSortPlugin sort;
    // 3 * 40 * 4 + 30 = 510 s, which is 30 s into the edited pattern. The edited fragment starts
    // at 480 + 17 * 4 = 548 s, so it lies ahead of the play position.
    sort.SetPlayPos(kEditedPattern * kFragmentsPerPattern * kFragmentSeconds + 30.0);
    const bool busy_queue = state.range(0) == 1;

    FragmentTable table;
    FragmentList everything;
    for (int p = 0; p < kPatterns; ++p) {
        table[PatternNumber(p)] = RenderedPattern(p);
        everything.append(table[PatternNumber(p)]);
    }
    const PatternID edited = PatternNumber(kEditedPattern);
    for (auto _ : state) {
        state.PauseTiming();
        // The timed part replaces this entry with the new split, so the rendered pattern must be
        // rebuilt or the next round would merge against the previous round's result.
        table[edited] = RenderedPattern(kEditedPattern);
        FragmentList resplit;
        for (int i = 0; i < kFragmentsPerPattern; ++i) {
            resplit.append(Split(kEditedPattern, i, i == kEditedFragment ? 1 : 0));
        }
        WaitingQueues waiting;
        if (busy_queue) {
            waiting[0] = everything;
            // Filters the copy only, leaving 320 - 40 = 280 fragments in the queue; the full list
            // stays intact for the next round.
            waiting[0].removeIf([&](const FragmentPtr& f) { return f->PatternId() == edited; });
        }
        RunningSets running;
        state.ResumeTiming();

        // Must run before the table entry is overwritten, since the table still holds the old
        // rendered fragments here.
        merge.MergeFragment(edited, table, resplit);
        table[edited] = resplit;
        for (const FragmentPtr& fragment : resplit) {
            // Ids are stored before the fragment is handed to the enqueue step, as a new split
            // carries none of its own.
            StoreFragmentIds(*fragment, ComputeFragmentIds(*fragment, kRate));
            enqueue.EmitFragmentToTaskQueue(0, waiting, running, fragment);
        }
        // Runs once per edit, after the whole pattern has been offered to the queue, not once per
        // fragment.
        sort.Sort(waiting);
        benchmark::DoNotOptimize(waiting);
    }
    qInstallMessageHandler(nullptr);
}
// Argument 0 starts each round with empty queues, 1 with the 280 fragments of the other patterns.
BENCHMARK(BM_MergeAndSortAfterOneNoteEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
