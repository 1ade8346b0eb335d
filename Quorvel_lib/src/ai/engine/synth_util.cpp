/*
 * Builds the protobuf requests for one fragment's metadata and singing steps out of its score, its
 * fonts and the replies of earlier steps. The base or rap request needs only the fragment, the
 * addition request also needs the reply to that one, and the singing request needs both replies,
 * so the steps must run in that order. The two later requests take phones and pitch through the
 * same merges, and per-frame values are fitted to the length SentFrameCount gives. Repeated fields
 * are appended to, so a request must be empty when it is passed in.
 */
#include "ai/engine/synth_util.h"

#include <glog/logging.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ai/engine/frame_conversion.h"
#include "util/pitch_util.h"

namespace quorvel {
namespace {

using google::protobuf::RepeatedField;
using google::protobuf::RepeatedPtrField;

// A fragment of 200 frames is sent with 203 values per array; where the reply has none for the
// added frames, FitFrames repeats its last one.
constexpr int kExtraFrames = 3;
constexpr int kPitchCurve = 0;
constexpr int kEnergyCurve = 1;

// A phone name is the decimal text of its id.
std::optional<int> ParsePhoneId(const std::string& name) {
    const char* begin = name.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good id.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    // No digits leaves end at begin. The range is checked on the wider type, before the cast could
    // change the value.
    if (end == begin || errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// The phones and pitch of a rap fragment come from its rap reply, those of any
// other fragment from its base reply. Both replies share the fields read here.
struct MetadataView {
    const RepeatedPtrField<QV::Singing::PredictedPhone>* phones = nullptr;
    const RepeatedField<float>* f0s = nullptr;
    // Owns the reply that phones and f0s point into, so the view stays usable even if the
    // fragment's reply slot is replaced meanwhile. The Message base lets one member hold either
    // reply type.
    std::shared_ptr<const google::protobuf::Message> keep_alive;
};

std::optional<MetadataView> MetadataOf(const FragmentFeature& fragment) {
    if (fragment.is_rap) {
        std::shared_ptr<const QV::Singing::RapMetadataReply> reply = fragment.rap_reply;
        if (reply == nullptr) {
            return std::nullopt;
        }
        return MetadataView{&reply->predictedphones(), &reply->f0s(), reply};
    }
    std::shared_ptr<const QV::Singing::MetadataReply> reply = fragment.base_reply;
    if (reply == nullptr) {
        return std::nullopt;
    }
    return MetadataView{&reply->predictedphones(), &reply->f0s(), reply};
}

// n values: the reply's values, the last one repeated past their end, zeros
// when there are none.
std::vector<float> FitFrames(const RepeatedField<float>& values, int n) {
    // With values 1, 2 and n = 4 the result is 1, 2, 2, 2; with n = 1 it is just 1. The max keeps
    // a negative n from turning into a huge size.
    std::vector<float> frames(static_cast<std::size_t>(std::max(0, n)), 0.0f);
    const int copied = std::min(n, values.size());
    for (int i = 0; i < copied; ++i) {
        frames[i] = values.Get(i);
    }
    if (values.size() > 0) {
        for (int i = copied; i < n; ++i) {
            frames[i] = values.Get(values.size() - 1);
        }
    }
    return frames;
}

// Walks syllables and predicted phones side by side: a silence or breath uses one phone, a sung
// syllable three. For silence, sung, breath the phones are 0, then 1 to 3, then 4. The target must
// start empty, because phone p of the reply is later addressed as entry p of the target. On an
// error the phones added so far remain in it.
int PhonesInto(const FragmentFeature& fragment, const MetadataView& reply, bool breath_as_silence,
               RepeatedPtrField<QV::Singing::Phone>& target) {
    const RepeatedPtrField<QV::Singing::PredictedPhone>& predicted = *reply.phones;
    const int count = predicted.size();
    // A reply without phones is accepted and adds nothing to the target.
    if (count == 0) {
        return kSynthOk;
    }
    // Only the phone of a silence or breath syllable may be mapped to silence.
    auto append = [&](int p, bool map_breath) -> bool {
        const std::optional<int> id = ParsePhoneId(predicted.Get(p).phonename());
        if (!id) {
            LOG(ERROR) << "quorvel::ConsonantMerge, bad phone name " << predicted.Get(p).phonename();
            return false;
        }
        QV::Singing::Phone* phone = target.Add();
        phone->set_id(map_breath && *id == SyllableFeature::kBreathPhone ? SyllableFeature::kSilencePhone
                                                                                 : *id);
        phone->set_startframeindex(SecondsToFrameRound(predicted.Get(p).starttimeinsec()));
        return true;
    };
    auto frame_of = [&](int p) { return SecondsToFrameRound(predicted.Get(p).starttimeinsec()); };

    int p = 0;
    const auto& syllables = fragment.syllables;
    for (std::size_t k = 0; k < syllables.size() && p < count; ++k) {
        const SyllableFeature& syllable = *syllables[k];
        if (syllable.IsSilenceOrBreath()) {
            if (!append(p, breath_as_silence)) {
                return kSynthBadMetadataReply;
            }
            ++p;
            continue;
        }
        // All three phones must exist before any is appended: with 5 phones and p = 3 the last
        // would be index 5, so the reply is rejected.
        if (p + 2 >= count) {
            LOG(ERROR) << "quorvel::ConsonantMerge, too few predicted phones " << count;
            return kSynthBadMetadataReply;
        }
        if (!(append(p, false) && append(p + 1, false) && append(p + 2, false))) {
            return kSynthBadMetadataReply;
        }
        // A length of 0 keeps the predicted start frames; a positive one makes the consonant start
        // exactly that many frames before its vowel.
        const int b = syllable.consonant_frames;
        if (b > 0) {
            const int v = frame_of(p + 1);  // the vowel
            target.Mutable(p)->set_startframeindex(v - b);
            // Moving the consonant also moves the end of the sung syllable before it, so that
            // syllable's third phone is placed halfway between its own vowel and the new consonant
            // start. With g = 40, v = 60 and b = 8 the consonant starts at 52 and the third phone
            // at 46. After a silence or breath, p - 2 would not be a vowel of the preceding
            // syllable, so nothing else moves.
            if (k > 0 && !syllables[k - 1]->IsSilenceOrBreath()) {
                const int g = frame_of(p - 2);  // the vowel before
                target.Mutable(p - 1)->set_startframeindex((g + v - b) / 2);
            }
        }
        p += 3;
    }
    return kSynthOk;
}

// Lays the user's curve over the predicted pitch frame by frame. Frames past the end of a short
// curve keep the prediction, and curve values past the sent frame count are ignored.
std::vector<float> PitchFrames(const FragmentFeature& fragment, const MetadataView& reply) {
    const int n = SentFrameCount(fragment);
    std::vector<float> frames = FitFrames(*reply.f0s, n);
    const QList<float>* curve = fragment.Curve(kPitchCurve);
    if (curve == nullptr) {
        return frames;
    }
    const float lowest = PitchToFreq(30);
    const float highest = PitchToFreq(117);
    const int used = std::min<int>(n, curve->size());
    for (int i = 0; i < used; ++i) {
        // Only values within the two bounds replace the prediction. A lower one leaves the
        // predicted pitch without a message, so a curve can cover just some of the frames; a
        // higher one is logged and also leaves it.
        const float v = (*curve)[i];
        if (v >= lowest && v <= highest) {
            frames[i] = v;
        } else if (v > highest) {
            LOG(WARNING) << "Error user pitch " << v << ", index " << i;
        }
    }
    return frames;
}

void NewScoreTemplate(QV::Singing::ScoreTemplate* score_template, const std::shared_ptr<FragmentFeature>& fragment) {
    FillScoreFragment(fragment, *score_template->add_fragments());
}

}  // namespace

int SentFrameCount(const FragmentFeature& fragment) {
    return fragment.FrameCount() + kExtraFrames;
}

// Only the first note decides the shift, so notes are expected in time order. If it starts at
// frame -5, every note moves by 5 and one at frame 20 is sent at 25, which keeps the distances
// between notes.
int FillScoreFragment(std::shared_ptr<FragmentFeature> fragment, QV::Singing::Fragment& score_fragment) {
    const auto& syllables = fragment->syllables;
    const int first = syllables.empty() || syllables.front()->notes.empty()
                          ? 0
                          : syllables.front()->notes.front()->start_frame;
    // The service cannot take notes before frame 0; phone frames from replies are
    // already relative to the fragment and stay as they are.
    const int shift = first < 0 ? -first : 0;
    for (const auto& syllable : syllables) {
        // Added even when the syllable has no notes, so the sent syllables match the fragment's
        // one for one.
        QV::Singing::Syllable* out = score_fragment.add_syllables();
        for (const auto& note : syllable->notes) {
            QV::Singing::Note* sent = out->add_notes();
            sent->set_startframeindex(static_cast<float>(note->start_frame + shift));
            sent->set_pitch(note->pitch);
        }
        for (int id : syllable->phone_ids) {
            out->add_phoneids(id);
        }
    }
    return kSynthOk;
}

// Reads no reply, so it can run first for a fragment that is not rap.
int CreateBaseMetadataRequest(QV::Singing::SingingBaseMetadataRequest& request,
                              const std::shared_ptr<FragmentFeature>& fragment) {
    request.set_phonealignfontid(fragment->font_slots[FragmentFeature::kPhoneAlignFontSlot]);
    request.set_pitchfontid(fragment->font_slots[FragmentFeature::kPitchFontSlot]);
    return FillScoreFragment(fragment, *request.mutable_scoretemplate()->add_fragments());
}

// The rap counterpart of the base request. It sends times in seconds and no score template; its
// reply is what MetadataOf later reads for a rap fragment.
int CreateRapBaseMetadataRequest(QV::Singing::RapMetadataRequest& request,
                                 const std::shared_ptr<FragmentFeature>& fragment) {
    request.set_fontid(fragment->font_slots[FragmentFeature::kPhoneAlignFontSlot]);
    request.set_text(fragment->RapText());
    for (const auto& syllable : fragment->syllables) {
        // Silences are left out, while breaths that have a note are sent as rap notes. The check
        // for notes also guards the front() call below.
        if (syllable->IsSilence() || syllable->notes.empty()) {
            continue;
        }
        const NoteFeature& note = *syllable->notes.front();
        QV::Singing::RapNote* rap_note = request.add_rapnotes();
        rap_note->set_lyric(note.lyric);
        rap_note->set_starttimeinsec(note.rap_start);
        rap_note->set_endtimeinsec(note.rap_end);
        rap_note->set_tone(note.tone);
        rap_note->set_notepitch(note.pitch);
        rap_note->mutable_rapctrlinfo()->set_leftpitch(note.left_pitch);
        rap_note->mutable_rapctrlinfo()->set_rightpitch(note.right_pitch);
        for (int id : syllable->phone_ids) {
            rap_note->add_phoneids(id);
        }
    }
    request.set_headsilleninsec(fragment->head_silence);
    request.set_tailsilleninsec(fragment->tail_silence);
    request.set_isusingnotepitch(fragment->using_note_pitch);
    return kSynthOk;
}

// Needs the rap or base reply to be stored in the fragment already. On a non-zero result the
// request is only partly filled.
int CreateAdditionMetadataRequest(QV::Singing::SingingAdditionMetadataRequest& request,
                                  const std::shared_ptr<FragmentFeature>& fragment) {
    request.set_energyfontid(fragment->font_slots[FragmentFeature::kEnergyFontSlot]);
    NewScoreTemplate(request.mutable_scoretemplate(), fragment);
    QV::Singing::ParameterForMetadata* param = request.mutable_param();
    if (const int result = ConsonantMerge(fragment, param, nullptr); result != kSynthOk) {
        return result;
    }
    // Equals the number of f0 values MergePitch adds, since both come from SentFrameCount.
    param->set_framecount(SentFrameCount(*fragment));
    return MergePitch(fragment, param, nullptr);
}

// Needs the rap or base reply and the addition reply. The metadata merges run first, so if both
// replies are missing the caller gets kSynthMissingMetadataReply.
int CreateSingingRequest(QV::Singing::SingingRequest& request, const std::shared_ptr<FragmentFeature>& fragment) {
    request.set_fontname(fragment->font_slots[FragmentFeature::kWaveFontSlot]);
    NewScoreTemplate(request.mutable_scoretemplate(), fragment);
    request.set_isusingsingingparam(true);
    QV::Singing::SingingParameter* param = request.mutable_singingparam();
    if (const int result = ConsonantMerge(fragment, nullptr, param); result != kSynthOk) {
        return result;
    }
    param->set_framecount(SentFrameCount(*fragment));
    if (const int result = MergePitch(fragment, nullptr, param); result != kSynthOk) {
        return result;
    }
    if (const int result = MergeBreath(fragment, *param); result != kSynthOk) {
        return result;
    }
    return MergeEnergyValue(fragment, *param);
}

int ConsonantMerge(const std::shared_ptr<FragmentFeature>& fragment, QV::Singing::ParameterForMetadata* metadata,
                   QV::Singing::SingingParameter* singing) {
    const std::optional<MetadataView> reply = MetadataOf(*fragment);
    if (!reply) {
        LOG(ERROR) << "quorvel::ConsonantMerge" << ", base reply is nullptr";
        return kSynthMissingMetadataReply;
    }
    // A rap fragment's breaths are sent to the addition step as silences.
    if (metadata != nullptr) {
        if (const int result = PhonesInto(*fragment, *reply, fragment->is_rap, *metadata->mutable_phones());
            result != kSynthOk) {
            return result;
        }
    }
    if (singing != nullptr) {
        // Breaths keep their own phone id here, for rap fragments too, unlike in the metadata
        // target.
        return PhonesInto(*fragment, *reply, false, *singing->mutable_phones());
    }
    return kSynthOk;
}

int MergePitch(const std::shared_ptr<FragmentFeature>& fragment, QV::Singing::ParameterForMetadata* metadata,
               QV::Singing::SingingParameter* singing) {
    const std::optional<MetadataView> reply = MetadataOf(*fragment);
    if (!reply) {
        LOG(ERROR) << "quorvel::MergePitch" << ", base reply is nullptr";
        return kSynthMissingMetadataReply;
    }
    const std::vector<float> frames = PitchFrames(*fragment, *reply);
    if (metadata != nullptr) {
        metadata->mutable_f0()->Add(frames.begin(), frames.end());
    } else if (singing != nullptr) {
        // Both arrays come from the same merged frames, so they have equal length and user edits
        // show up in each: logF0 holds the natural logarithm, oriF0 the plain value.
        RepeatedField<float>* log_f0 = singing->mutable_logf0();
        RepeatedField<float>* ori_f0 = singing->mutable_orif0();
        log_f0->Reserve(static_cast<int>(frames.size()));
        for (float v : frames) {
            log_f0->Add(std::log(v));
        }
        ori_f0->Add(frames.begin(), frames.end());
    }
    return kSynthOk;
}

// Copies the addition reply's breath values into apvalue, fitted to the sent length. No user curve
// is applied to them.
int MergeBreath(const std::shared_ptr<FragmentFeature>& fragment, QV::Singing::SingingParameter& singing) {
    std::shared_ptr<const QV::Singing::MetadataReply> addition = fragment->addition_reply;
    if (addition == nullptr) {
        LOG(ERROR) << "quorvel::MergeBreath" << ", addition reply is nullptr";
        return kSynthMissingAdditionReply;
    }
    const std::vector<float> frames = FitFrames(addition->breath(), SentFrameCount(*fragment));
    singing.mutable_apvalue()->Add(frames.begin(), frames.end());
    return kSynthOk;
}

// Works like the pitch merge, but starts from the addition reply and accepts curve values from 0
// to 1.
int MergeEnergyValue(const std::shared_ptr<FragmentFeature>& fragment, QV::Singing::SingingParameter& singing) {
    std::shared_ptr<const QV::Singing::MetadataReply> addition = fragment->addition_reply;
    if (addition == nullptr) {
        LOG(ERROR) << "quorvel::MergeEnergyValue" << ", addition reply is nullptr";
        return kSynthMissingAdditionReply;
    }
    const int n = SentFrameCount(*fragment);
    std::vector<float> frames = FitFrames(addition->energy(), n);
    if (const QList<float>* curve = fragment->Curve(kEnergyCurve)) {
        const int used = std::min<int>(n, curve->size());
        for (int i = 0; i < used; ++i) {
            const float v = (*curve)[i];
            // A curve value of 0.4 replaces the prediction, 1.2 is logged and ignored, and -1 is
            // ignored silently.
            if (v >= 0.0f && v <= 1.0f) {
                frames[i] = v;
            } else if (v > 1.0f) {
                LOG(INFO) << "Error energy value " << v << ", index " << i;
            }
        }
    }
    singing.mutable_energyvalue()->Add(frames.begin(), frames.end());
    return kSynthOk;
}

}  // namespace quorvel
