/*
 * Compares a pattern's previous fragments, still in the table, with its new ones by base, addition
 * and wave id in that order. Each id that agrees lets the matching reply and ready flag move on to
 * the new fragment; the first that differs drops that stage and the later ones from the previous
 * fragment. The caller must therefore run this before the new list replaces the table entry. The
 * new fragments are changed through their pointers, while the table entry stays in place.
 */
#include "models/rendering/plugins/wr_merge_fragment_plugin.h"

#include <vector>

#include "models/log/log_line.h"
#include "models/rendering/plugins/audio_engine_link.h"
#include "models/rendering/plugins/fragment_hashes.h"
#include "models/rendering/plugins/song_model_link.h"

namespace quorvel {

WRMergeFragmentPlugin::WRMergeFragmentPlugin(AudioEngineLink* engine, SongModelLink* model)
    : WRPluginInterface(kName), engine_(engine), model_(model) {}

void WRMergeFragmentPlugin::MergeFragment(const PatternID& pattern, FragmentTable& table,
                                          const FragmentList& new_fragments) {
    const auto entry = table.find(pattern);
    if (entry == table.end()) {
        return;
    }
    // The new fragments' ids depend only on their own inputs, so one pass serves
    // every comparison; nothing is stored into them here.
    const int rate = HashSampleRate(engine_);
    std::vector<FragmentIds> new_ids;
    new_ids.reserve(new_fragments.size());
    for (const FragmentPtr& fragment : new_fragments) {
        new_ids.push_back(ComputeFragmentIds(*fragment, rate));
    }

    for (const FragmentPtr& previous : entry->second) {
        qsizetype match = -1;
        // new_ids runs parallel to new_fragments, so the index found here serves both. With equal
        // base ids the first new fragment wins.
        for (qsizetype i = 0; i < new_fragments.size(); ++i) {
            if (new_ids[i].base_id == previous->BaseId()) {
                match = i;
                break;
            }
        }
        if (match < 0) {
            QV_DEBUG(LOG_CAT_RENDERING) << "未找到老片，删除老片全部数据，HashId：" << previous->HashId();
            if (model_ != nullptr) {
                model_->ClearFragmentPitchTail(*previous);
            }
            previous->SetBaseReady(false);
            previous->base_reply.reset();
            DropFragmentAddition(*previous);
            continue;
        }
        FragmentFeature& next = *new_fragments[match];
        if (next.is_rap) {
            next.rap_reply = previous->rap_reply;
        } else {
            next.base_reply = previous->base_reply;
        }
        next.SetBaseReady(previous->IsBaseReady());
        // With an equal base id but a different addition id, the new fragment keeps the base reply
        // just copied but gets neither addition nor wave, and the old wave is dropped.
        if (new_ids[match].addition_id != previous->AdditionId()) {
            if (model_ != nullptr) {
                model_->ClearFragmentEnergyTail(*previous);
            }
            previous->SetAdditionReady(false);
            previous->addition_reply.reset();
            DropFragmentWave(*previous);
            QV_DEBUG(LOG_CAT_RENDERING) << "寻到相同片，用户修改了Addition参数，HashId：" << previous->HashId();
            continue;
        }
        next.addition_reply = previous->addition_reply;
        next.SetAdditionReady(previous->IsAdditionReady());
        // The id is copied even if the wave is dropped below; DeliveryTask and DropFragmentWave
        // use it only together with IsWaveReady.
        next.SetAudioFragmentId(previous->AudioFragmentId());
        if (new_ids[match].wave_id != previous->WaveId()) {
            DropFragmentWave(*previous);
            QV_DEBUG(LOG_CAT_RENDERING) << "寻到相同片，用户修改了Wave参数，HashId：" << previous->HashId();
            continue;
        }
        next.wave_reply = previous->wave_reply;
        next.SetWaveReady(previous->IsWaveReady());
        QV_DEBUG(LOG_CAT_RENDERING) << "寻到相同片，用户参数无改变，HashId：" << next.HashId() << "，Base："
                                    << next.BaseId() << "，Addition：" << next.AdditionId() << "，Wave："
                                    << next.WaveId();
    }
}

int WRMergeFragmentPlugin::IdSampleRate() const {
    return HashSampleRate(engine_);
}

void WRMergeFragmentPlugin::DropFragmentAddition(FragmentFeature& fragment) {
    if (model_ != nullptr) {
        model_->ClearFragmentEnergyTail(fragment);
    }
    fragment.SetAdditionReady(false);
    fragment.addition_reply.reset();
    // Audio made with the old addition is stale too, so the wave goes with it.
    DropFragmentWave(fragment);
}

void WRMergeFragmentPlugin::DropFragmentWave(FragmentFeature& fragment) {
    // The flag marks audio that the engine holds, and clearing it keeps a second call from
    // removing the same fragment again. With a closed or null engine, or an id below zero, only
    // the local state is dropped.
    if (fragment.IsWaveReady()) {
        const PatternID& id = fragment.PatternId();
        if (engine_ != nullptr && !engine_->IsClosed() && id.audio_track_id >= 0 && id.audio_pattern_id >= 0 &&
            fragment.AudioFragmentId() >= 0) {
            engine_->RemoveFragment(id.audio_track_id, id.audio_pattern_id, fragment.AudioFragmentId());
        }
        fragment.SetWaveReady(false);
    }
    fragment.wave_reply.reset();
}

}  // namespace quorvel
