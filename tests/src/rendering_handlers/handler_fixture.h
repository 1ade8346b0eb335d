/*
 * Bundles a work, a rendering state with its plugins and a recorder of responses into one object
 * that tests inherit beside their gtest base. A test adds tracks and patterns, has Request turn
 * the work into parameters, passes these with `state` to a handler and then reads `responses` and
 * the queues. CompleteAll goes between two requests when the fragments of the first should count
 * as rendered.
 */
#pragma once

#include <QObject>
#include <QUuid>
#include <memory>
#include <vector>

#include "fragment_fixture.h"
#include "models/provider/model_provider.h"
#include "models/rendering/plugins/wr_cached_plugin.h"
#include "models/rendering/plugins/wr_cleaning_pattern_group_plugin.h"
#include "models/rendering/plugins/wr_enqueue_task_plugin.h"
#include "models/rendering/plugins/wr_merge_fragment_plugin.h"
#include "models/rendering/plugins/wr_pattern_info_plugin.h"
#include "models/rendering/plugins/wr_quantified_plugin.h"
#include "models/rendering/plugins/wr_shutdown_plugin.h"
#include "models/rendering/plugins/wr_sort_plugin.h"
#include "models/rendering/plugins/wr_split_plugin.h"
#include "models/rendering/plugins/wr_statistics_plugin.h"
#include "models/rendering/work_snapshot_param.h"
#include "util/singleton.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/singer/singer_registry.h"

namespace quorvel::testing {

inline constexpr char kKnownSinger[] = "singer-known";
// Two beats a second make 480 ticks a beat. The tempo set in the constructor has to agree, or the
// notes no longer last one second.
inline constexpr int kTicksPerSecond = 960;  // at 120 bpm

// The rendering state as the provider fills it, against a recording engine and
// model, plus a work at 120 bpm with one singing track.
class HandlerFixture {
public:
    HandlerFixture() {
        auto singer = std::make_shared<AISinger>();
        singer->set_id(kKnownSinger);
        singer->set_name("Known Singer");
        Singleton<SingerRegistry>::Instance()->AppendSingerIfNew(singer);

        Add<WRQuantifiedPlugin>();
        Add<WRSplitPlugin>();
        Add<WRCleaningPatternGroupPlugin>();
        Add<WRMergeFragmentPlugin>(&engine, &model);
        Add<WRPatternInfoPlugin>();
        Add<WRCachedPlugin>(&engine, &model);
        Add<WREnqueueTaskPlugin>();
        Add<WRSortPlugin>();
        Add<WRShutdownPlugin>();
        Add<WRStatisticsPlugin>();

        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->AddTone(0, "-");
        work->AddTrack(track);
        // The provider is a singleton that outlives the fixture; with `receiver` as context the
        // connection ends when the fixture goes. An event emitted on another thread is recorded
        // only once this thread's event loop runs.
        QObject::connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnRepRenderingByWorkRendering,
                         &receiver, [this](const WorkRenderingResponseEvent& event) { responses.push_back(event); });
    }

    // The singer id is not checked here, so a test can pass an unregistered one to provoke the
    // missing singer answer.
    std::shared_ptr<SingTrack> AddTrack(const QString& singer) {
        auto added = std::make_shared<SingTrack>("#4E7985", singer);
        work->AddTrack(added);
        return added;
    }

    // `notes` one-second notes from the pattern's start, on the first track
    // unless another is given.
    std::shared_ptr<SingPattern> AddPattern(int notes, std::shared_ptr<SingTrack> on = nullptr) {
        const std::shared_ptr<SingTrack>& track = on != nullptr ? on : this->track;
        // The first pattern starts at tick 0 and lasts 28800 ticks, the next one starts at 38400,
        // so the two do not overlap. A third on the same track would start at 38400 as well.
        auto pattern = std::make_shared<SingPattern>(track->patterns().isEmpty() ? 0 : 40 * kTicksPerSecond,
                                                     30 * kTicksPerSecond);
        for (int i = 0; i < notes; ++i) {
            auto note = std::make_shared<Note>(i * kTicksPerSecond, kTicksPerSecond, 60);
            note->set_lyric("a");
            note->set_pronouncing("a");  // else the constructor's "la" is what sings
            note->set_validate_state(Note::kValid);
            pattern->AddNote(note);
        }
        pattern->set_singer_id(track->ai_singer_id());
        track->AddPattern(pattern);
        // Every pattern gets audio track 1, even on a second track; the pattern id is what tells
        // them apart. Fragments are filed under this id, so it must be final before a request is
        // made.
        pattern->id.audio_track_id = 1;  // as the audio engine numbers it once loaded
        pattern->id.audio_pattern_id = pattern->id.pattern_id;
        return pattern;
    }

    // A request as SendRenderingRequest builds it: singing takes the dirty marks.
    QVariantMap Request(int type, QVariantMap params = {}) const {
        params.insert(kWorkSnapshotKey, QVariant::fromValue(WorkSnapshot::Take(work, type == 0)));
        return params;
    }

    std::vector<int> ResponseTypes() const {
        std::vector<int> types;
        for (const auto& response : responses) {
            types.push_back(response.type);
        }
        return types;
    }

    // Indexing creates the queue if it is missing. To check that nothing was ever queued, look at
    // state.waiting itself.
    FragmentList& Waiting(int type) { return state.waiting[type]; }

    // Gives every fragment of the table all its replies, as finished tasks would.
    void CompleteAll() {
        for (auto& [id, fragments] : state.fragments) {
            for (const FragmentPtr& fragment : fragments) {
                // The counter moves on with each fragment, so no two share an audio id.
                GiveAllReplies(*fragment, engine.next_id++);
            }
        }
        state.waiting.clear();
    }

    template <class Plugin, class... Args>
    void Add(Args... args) {
        state.plugins[QByteArray(Plugin::kName)] = std::make_unique<Plugin>(args...);
    }

    // Engine and model are declared before `state` and so destroyed after it: the plugins in there
    // hold pointers to both.
    FakeEngine engine;
    FakeModel model;
    RenderingState state;
    std::shared_ptr<Work> work = std::make_shared<Work>();
    std::shared_ptr<SingTrack> track = std::make_shared<SingTrack>("#4E7985", kKnownSinger);
    std::vector<WorkRenderingResponseEvent> responses;
    QObject receiver;
};

}  // namespace quorvel::testing
