/*
 * Finishes a rendering task. DeliveryTask first checks that the fragment is still in the table and
 * its id still in the running map, then passes the base and addition replies to the song model and
 * the cache. For type 0 it also gives the engine the wave, unless the engine has it already, and
 * swaps the sample bytes for an empty reply. If the table holds another object under the same
 * hash, that one gets the delivered state last, so a refused wave leaves it unchanged.
 */
#include "models/rendering/plugins/wr_delivery_task_plugin.h"

#include "models/rendering/plugins/audio_engine_link.h"
#include "models/rendering/plugins/reply_cache.h"
#include "models/rendering/plugins/song_model_link.h"

namespace quorvel {

namespace {

const google::protobuf::RepeatedPtrField<QV::Singing::PredictedPhone>* PredictedPhones(
    const FragmentFeature& fragment) {
    if (fragment.is_rap) {
        return fragment.rap_reply != nullptr ? &fragment.rap_reply->predictedphones() : nullptr;
    }
    return fragment.base_reply != nullptr ? &fragment.base_reply->predictedphones() : nullptr;
}

// The fade ends where phone `index` starts, at most kMaxFade after the fade's
// start; with too few phones the stored end stays.
double FadeEnd(const FragmentFeature& fragment, double start, double stored_end, int index) {
    if (start <= 0.0 && stored_end <= 0.0) {
        return stored_end;
    }
    const auto* phones = PredictedPhones(fragment);
    if (phones == nullptr || index < 0 || index >= phones->size()) {
        return stored_end;
    }
    // Phone times count from the fragment's start: a fragment at 10.0 with a phone at 0.5 gives an
    // end of 10.5, unless that lies more than kMaxFade after the fade's start.
    const double end = fragment.StartTime() + (*phones)[index].starttimeinsec();
    return end - start > FragmentFeature::kMaxFade ? start + FragmentFeature::kMaxFade : end;
}

const FragmentPtr* FindInTable(const FragmentTable& table, const FragmentFeature& fragment) {
    const auto entry = table.find(fragment.PatternId());
    if (entry == table.end()) {
        return nullptr;
    }
    for (const FragmentPtr& candidate : entry->second) {
        if (candidate->HashId() == fragment.HashId()) {
            return &candidate;
        }
    }
    return nullptr;
}

// The table's object under the same HashId (a re-split of the pattern) gets the
// delivered state too, so its cache step does not hand the same audio over again.
void CarryOver(const FragmentFeature& from, FragmentFeature& to) {
    to.rap_reply = from.rap_reply;
    to.base_reply = from.base_reply;
    to.addition_reply = from.addition_reply;
    to.SetBaseReady(from.IsBaseReady());
    to.SetAdditionReady(from.IsAdditionReady());
    // A delivery without a ready wave must not overwrite a wave the target already has.
    if (from.IsWaveReady()) {
        to.wave_reply = from.wave_reply;
        to.SetWaveReady(true);
        to.SetAudioFragmentId(from.AudioFragmentId());
    }
}

}  // namespace

WRDeliveryTaskPlugin::WRDeliveryTaskPlugin(AudioEngineLink* engine, SongModelLink* model)
    : WRPluginInterface(kName), engine_(engine), model_(model) {}

bool WRDeliveryTaskPlugin::DeliveryTask(int type, const FragmentTable& table,
                                        std::map<std::uint64_t, FragmentPtr>& running, ReplyCache& cache,
                                        FragmentFeature& fragment, int& error_code) {
    const std::uint64_t key = fragment.HashId();
    const FragmentPtr* current = FindInTable(table, fragment);
    // A fragment that left the table still gives up its running entry, or IsQueuedOrRunning would
    // keep refusing its id.
    if (current == nullptr) {
        running.erase(key);
        return false;
    }
    // A count of 0 means the id was already taken out, as Shutdown and Release do, so the results
    // are dropped. The map may hold the last other pointer to the fragment, so the caller must
    // keep its own during this call.
    if (running.erase(key) == 0) {
        return false;
    }
    ApplyBaseReply(fragment);
    fragment.SetBaseReady(true);
    ApplyAdditionReply(fragment);
    fragment.SetAdditionReady(true);

    // Cache entries go by content hash, with slot 0 for the base or rap reply, 1 for the addition
    // and 2 for the wave. The first two are stored before the engine is asked, so a refused wave
    // does not lose them.
    const std::uint64_t cache_id = fragment.ContentHash();
    if (fragment.is_rap) {
        cache.Put(ReplyCache::Key(cache_id, 0), fragment.rap_reply);
    } else {
        cache.Put(ReplyCache::Key(cache_id, 0), fragment.base_reply);
    }
    cache.Put(ReplyCache::Key(cache_id, 1), fragment.addition_reply);

    FragmentFeature* twin = current->get() != &fragment ? current->get() : nullptr;
    if (type == 0) {
        if (fragment.IsWaveReady() && fragment.AudioFragmentId() >= 0) {
            // The cache step of a later request handed this audio over while the
            // task was still calling: the engine has it already.
        } else if (twin != nullptr && twin->IsWaveReady() && twin->AudioFragmentId() >= 0) {
            // The re-split twin already has this audio in the engine.
            fragment.SetAudioFragmentId(twin->AudioFragmentId());
        } else {
            // The caller must pass error_code as 0: DeliverWaveToAudio writes it only on refusal,
            // so an older value would read as a refusal here.
            const std::int64_t audio_id = DeliverWaveToAudio(fragment, error_code);
            if (error_code != 0) {
                return false;
            }
            fragment.SetAudioFragmentId(audio_id);
        }
        fragment.SetWaveReady(true);
        // The bytes must reach the cache before KeepWaveInEngineOnly drops them, and a reply
        // without bytes is kept out so it cannot replace cached samples.
        if (HoldsWaveBytes(fragment)) {
            cache.Put(ReplyCache::Key(cache_id, 2), fragment.wave_reply);
        }
        KeepWaveInEngineOnly(fragment);
    }
    if (twin != nullptr) {
        CarryOver(fragment, *twin);
    }
    return true;
}

void WRDeliveryTaskPlugin::ApplyBaseReply(const FragmentFeature& fragment) {
    if (model_ != nullptr) {
        model_->ApplyBaseReply(fragment);
    }
}

void WRDeliveryTaskPlugin::ApplyAdditionReply(const FragmentFeature& fragment) {
    if (model_ != nullptr) {
        model_->ApplyAdditionReply(fragment);
    }
}

void WRDeliveryTaskPlugin::KeepWaveInEngineOnly(FragmentFeature& fragment) {
    // One empty reply is shared by the delivered fragments, so it must not be written to. It is
    // not null, because IsComplete would otherwise see an unfinished fragment.
    static const auto kDelivered = std::make_shared<QV::Singing::WaveReply>();
    if (fragment.wave_reply != nullptr) {
        fragment.wave_reply = kDelivered;
    }
}

bool WRDeliveryTaskPlugin::HoldsWaveBytes(const FragmentFeature& fragment) {
    return fragment.wave_reply != nullptr && !fragment.wave_reply->wavedata().empty();
}

std::int64_t WRDeliveryTaskPlugin::DeliverWaveToAudio(const FragmentFeature& fragment, int& error_code) {
    std::int64_t result = -1;
    const PatternID& id = fragment.PatternId();
    if (engine_ != nullptr && !engine_->IsClosed() && id.audio_track_id >= 0 && id.audio_pattern_id >= 0 &&
        fragment.wave_reply != nullptr) {
        const int phone_count = [&] {
            const auto* phones = PredictedPhones(fragment);
            return phones != nullptr ? phones->size() : 0;
        }();
        const double fade_in_end = FadeEnd(fragment, fragment.fade_in_start(), fragment.fade_in_end(), 4);
        // Counts from the back: 10 phones give index 6, while 3 phones give -1 and FadeEnd returns
        // the stored end. The fade-in above needs at least 5 phones for its index 4.
        const double fade_out_end =
            FadeEnd(fragment, fragment.fade_out_start(), fragment.fade_out_end(), phone_count - 4);
        result = engine_->AddFragment(id.audio_track_id, id.audio_pattern_id, fragment.wave_reply->wavedata(),
                                      fragment.StartTime(), fragment.EndTime() - FragmentFeature::kTail,
                                      fragment.fade_in_start(), fade_in_end, fragment.fade_out_start(),
                                      fade_out_end);
    }
    if (result == -1) {
        error_code = kAudioRefusedError;
    }
    return result;
}

}  // namespace quorvel
