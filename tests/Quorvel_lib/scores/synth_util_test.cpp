/*
 * Checks how a fragment and the service's replies are turned into the requests of each synthesis
 * stage. The base or rap request needs just the fragment, the addition request also needs the
 * predicted phones and pitch, and the final singing request needs the addition reply as well. The
 * merge functions fill phones, pitch, breath and energy one after another, and the first that
 * fails ends the build with its code. Fragments are made by hand from frame rows, with replies
 * shorter than the frames sent, so padding is tested too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../works/log_capture.h"
#include "ai/engine/synth_util.h"
#include "util/pitch_util.h"

namespace quorvel {
namespace {

using testing::GlogCapture;

// One syllable with one note at the given frame. phone_ids must not be empty, because the first id
// decides between silence, breath and singing.
struct SyllableRow {
    int frame;
    std::vector<int> phone_ids;
    int consonant_frames = 0;
};

// Ids up to 4 get pitch 0 and no lyric, others pitch 60 and "a". The font slots have telling names
// so that a test can see which slot a request read.
std::shared_ptr<FragmentFeature> FeatureOfRows(const std::vector<SyllableRow>& rows) {
    auto fragment = std::make_shared<FragmentFeature>();
    for (const SyllableRow& row : rows) {
        auto syllable = MakeSyllableFeature();
        auto note = std::make_shared<NoteFeature>(row.frame, row.phone_ids[0] <= 4 ? 0 : 60);
        note->lyric = row.phone_ids[0] <= 4 ? "" : "a";
        syllable->notes.push_back(note);
        syllable->phone_ids = row.phone_ids;
        syllable->consonant_frames = row.consonant_frames;
        fragment->syllables.push_back(syllable);
    }
    fragment->font_slots = {"align", "pitch", "energy", "", "wave"};
    return fragment;
}

// Predicted phone k starts at frames[k] (seconds from the fragment start).
void AddPhones(google::protobuf::RepeatedPtrField<QV::Singing::PredictedPhone>* phones,
               const std::vector<std::pair<const char*, int>>& named_frames) {
    for (const auto& [name, frame] : named_frames) {
        QV::Singing::PredictedPhone* phone = phones->Add();
        phone->set_phonename(name);
        // 200 frames make a second, so frame 45 is sent as 0.225 s.
        phone->set_starttimeinsec(frame / 200.0f);
    }
}

// Head silence at 100, "a" at 150, tail silence at 300: 261 frames, 264 sent.
std::shared_ptr<FragmentFeature> ReadyFragment() {
    auto fragment = FeatureOfRows({{100, {3}}, {150, {73, 17, 17}}, {300, {3}}});
    fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
    // Five phones for the five ids of the three syllables, 1 + 3 + 1, in the same order. The merge
    // pairs them up, so a reply with too few is refused.
    AddPhones(fragment->base_reply->mutable_predictedphones(), {{"3", 0}, {"73", 45}, {"17", 55}, {"17", 150}, {"3", 200}});
    // 200 pitch values, and just one each for breath and energy below, are fewer than the 264
    // frames sent, so the last value has to be repeated.
    for (int i = 0; i < 200; ++i) {
        fragment->base_reply->add_f0s(220.0f);
    }
    fragment->addition_reply = std::make_shared<QV::Singing::MetadataReply>();
    fragment->addition_reply->add_breath(0.1f);
    fragment->addition_reply->add_energy(0.5f);
    return fragment;
}

TEST(SynthRequestTest, EveryPerFrameArrayHasFrameCountPlusThreeValues) {
    const auto fragment = ReadyFragment();
    ASSERT_EQ(fragment->FrameCount(), 261);
    QV::Singing::SingingRequest wave;
    ASSERT_EQ(CreateSingingRequest(wave, fragment), kSynthOk);
    const QV::Singing::SingingParameter& param = wave.singingparam();
    EXPECT_EQ(wave.fontname(), "wave");
    EXPECT_TRUE(wave.isusingsingingparam());
    // 261 frames plus three. Every array the service reads by frame needs this same length.
    EXPECT_EQ(param.framecount(), 264);
    EXPECT_EQ(param.logf0_size(), 264);
    EXPECT_EQ(param.orif0_size(), 264);
    EXPECT_EQ(param.apvalue_size(), 264);
    EXPECT_EQ(param.energyvalue_size(), 264);
    // The reply has a single breath value, and it must reach the last index, 263.
    EXPECT_FLOAT_EQ(param.apvalue(263), 0.1f);
    EXPECT_FALSE(param.has_mediaformat());
    EXPECT_EQ(param.volumeindb_size() + param.powvalue_size() + param.powercoef_size(), 0);
    EXPECT_EQ(param.phones_size(), 5);
    EXPECT_EQ(param.phones(1).id(), 73);
    // The phones carry no pitch even when sung; the pitch goes out per frame and in the notes of
    // the score template.
    EXPECT_EQ(param.phones(1).pitch(), 0);
    ASSERT_EQ(wave.scoretemplate().fragments_size(), 1);
    EXPECT_EQ(wave.scoretemplate().fragments(0).syllables_size(), 3);

    QV::Singing::SingingAdditionMetadataRequest addition;
    ASSERT_EQ(CreateAdditionMetadataRequest(addition, fragment), kSynthOk);
    EXPECT_EQ(addition.energyfontid(), "energy");
    EXPECT_TRUE(addition.powerfontid().empty());
    EXPECT_EQ(addition.param().framecount(), 264);
    EXPECT_EQ(addition.param().f0_size(), 264);
    // The prediction ends at index 199, so this value comes from repeating the last one.
    EXPECT_FLOAT_EQ(addition.param().f0(263), 220.0f);

    QV::Singing::SingingBaseMetadataRequest base;
    ASSERT_EQ(CreateBaseMetadataRequest(base, fragment), kSynthOk);
    EXPECT_EQ(base.phonealignfontid(), "align");
    EXPECT_EQ(base.pitchfontid(), "pitch");
    // The sung syllable sits at 1, after the head silence, and sends its three phone ids.
    EXPECT_EQ(base.scoretemplate().fragments(0).syllables(1).phoneids_size(), 3);
}

TEST(SynthRequestTest, MissingRepliesStopTheBuilders) {
    GlogCapture log;
    auto fragment = ReadyFragment();
    // Without the addition reply the build stops at the breath step. Phones and pitch are already
    // in the message by then, so a caller must go by the return code and not by whether the
    // request has content.
    fragment->addition_reply = nullptr;
    QV::Singing::SingingRequest wave;
    EXPECT_EQ(CreateSingingRequest(wave, fragment), kSynthMissingAdditionReply);
    EXPECT_EQ(wave.singingparam().phones_size(), 5);  // phones and pitch were already filled
    EXPECT_EQ(wave.singingparam().orif0_size(), 264);
    EXPECT_EQ(log.Count(google::GLOG_ERROR, "quorvel::MergeBreath, addition reply is nullptr"), 1);

    // The phones come first and need the base reply, so the addition request fails in
    // ConsonantMerge, before the pitch.
    fragment->base_reply = nullptr;
    QV::Singing::SingingAdditionMetadataRequest addition;
    EXPECT_EQ(CreateAdditionMetadataRequest(addition, fragment), kSynthMissingMetadataReply);
    EXPECT_EQ(log.Count(google::GLOG_ERROR, "quorvel::ConsonantMerge, base reply is nullptr"), 1);
}

TEST(SynthRequestTest, BrokenPhonesAreRefused) {
    // A phone name has to be a number that fits an int: letters first, too many digits and an
    // empty name are each refused.
    for (const char* name : {"x7", "99999999999", ""}) {
        auto fragment = ReadyFragment();
        fragment->base_reply->mutable_predictedphones(2)->set_phonename(name);
        QV::Singing::SingingParameter param;
        EXPECT_EQ(ConsonantMerge(fragment, nullptr, &param), kSynthBadMetadataReply) << name;
    }
    auto fragment = ReadyFragment();
    // Removes three entries from index 2 on, which leaves "3" and "73" where the syllables need
    // five phones.
    fragment->base_reply->mutable_predictedphones()->DeleteSubrange(2, 3);  // two phones left for "a"
    QV::Singing::SingingParameter param;
    EXPECT_EQ(ConsonantMerge(fragment, nullptr, &param), kSynthBadMetadataReply);
    fragment->base_reply->mutable_predictedphones()->Clear();
    EXPECT_EQ(ConsonantMerge(fragment, nullptr, &param), kSynthOk);  // nothing predicted: nothing sent

    auto signed_name = ReadyFragment();
    // The number is read from the start of the name: a leading space, a plus sign and trailing
    // letters do no harm, so this gives 73.
    signed_name->base_reply->mutable_predictedphones(1)->set_phonename(" +73x");
    QV::Singing::SingingParameter parsed;
    ASSERT_EQ(ConsonantMerge(signed_name, nullptr, &parsed), kSynthOk);
    EXPECT_EQ(parsed.phones(1).id(), 73);
}

TEST(ConsonantMergeTest, ConsonantMovesBeforeTheVowelAndSplitsThePreviousTail) {
    struct Case {
        std::vector<int> first_phones;  // of the syllable before the one with the consonant
        int consonant_frame;
        int previous_third_frame;
    };
    // The vowel is predicted at 160 and the consonant should last 12 frames, so it starts at 148
    // instead of 140. The third phone of the sung syllable before moves from 130 to the middle
    // between its second phone and the consonant, (100 + 148) / 2 = 124.
    const Case cases[] = {
        {{73, 17, 17}, 148, 124},  // after a sung syllable
        {{3}, 148, 0},             // after a silence only the consonant moves
    };
    for (const Case& c : cases) {
        const bool sung_before = c.first_phones.size() == 3;
        auto fragment = FeatureOfRows({{0, {3}}, {40, c.first_phones}, {150, {73, 17, 17}, 12}, {300, {3}}});
        fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
        auto* phones = fragment->base_reply->mutable_predictedphones();
        AddPhones(phones, {{"3", 0}});
        if (sung_before) {
            AddPhones(phones, {{"73", 90}, {"17", 100}, {"17", 130}});
        } else {
            AddPhones(phones, {{"3", 40}});
        }
        AddPhones(phones, {{"73", 140}, {"17", 160}, {"17", 250}, {"3", 290}});
        QV::Singing::SingingParameter param;
        ASSERT_EQ(ConsonantMerge(fragment, nullptr, &param), kSynthOk);
        // Counts the phones in front: 1 + 3 after a sung syllable, 1 + 1 after a silence.
        const int consonant = sung_before ? 4 : 2;
        EXPECT_EQ(param.phones(consonant).startframeindex(), c.consonant_frame);
        EXPECT_EQ(param.phones(consonant - 1).startframeindex(), sung_before ? c.previous_third_frame : 40);

        // With no consonant length the predicted 140 stands. It also shows that the first merge
        // left the reply as it was, or 148 would come back.
        fragment->syllables[2]->consonant_frames = 0;
        QV::Singing::SingingParameter unchanged;
        ConsonantMerge(fragment, nullptr, &unchanged);
        EXPECT_EQ(unchanged.phones(consonant).startframeindex(), 140);
    }
}

TEST(ConsonantMergeTest, RapBreathIsASilenceOnlyForTheAdditionStep) {
    auto fragment = FeatureOfRows({{0, {3}}, {40, {4}}, {100, {73, 17, 17}}, {300, {3}}});
    // For rap the phones are read from rap_reply; base_reply stays null here and must not be
    // needed.
    fragment->is_rap = true;
    fragment->rap_reply = std::make_shared<QV::Singing::RapMetadataReply>();
    AddPhones(fragment->rap_reply->mutable_predictedphones(),
              {{"3", 0}, {"4", 40}, {"73", 90}, {"17", 100}, {"17", 200}, {"3", 290}});
    QV::Singing::ParameterForMetadata metadata;
    QV::Singing::SingingParameter singing;
    // One output is given per call and the other is null. The same breath, id 4, goes out as
    // silence 3 in the metadata but stays 4 in the singing parameters.
    ASSERT_EQ(ConsonantMerge(fragment, &metadata, nullptr), kSynthOk);
    ASSERT_EQ(ConsonantMerge(fragment, nullptr, &singing), kSynthOk);
    EXPECT_EQ(metadata.phones(1).id(), 3);
    EXPECT_EQ(singing.phones(1).id(), 4);
}

TEST(MergePitchTest, FillsRepeatsAndTakesTheUserCurveWithinBounds) {
    GlogCapture log;
    // The tail silence starts 0.25 s before the head silence: 11 frames, 14 sent.
    auto fragment = FeatureOfRows({{50, {3}}, {0, {3}}});
    ASSERT_EQ(SentFrameCount(*fragment), 14);
    fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
    for (int i = 0; i < 10; ++i) {
        fragment->base_reply->add_f0s(100.0f + i);
    }
    fragment->curves = std::make_shared<CurveContainer>(20);
    QList<float>& pitch = *fragment->curves->GetCurve(0);
    // Pitches 30 and 117 are the limits and are themselves allowed. The next float above the upper
    // one is refused, so frame 2 keeps the predicted 102.
    pitch[0] = PitchToFreq(30);
    pitch[1] = PitchToFreq(117);
    pitch[2] = std::nextafter(PitchToFreq(117), std::numeric_limits<float>::infinity());
    pitch[15] = 300.0f;  // beyond the frames sent
    QV::Singing::ParameterForMetadata metadata;
    ASSERT_EQ(MergePitch(fragment, &metadata, nullptr), kSynthOk);
    ASSERT_EQ(metadata.f0_size(), 14);
    EXPECT_FLOAT_EQ(metadata.f0(0), PitchToFreq(30));
    EXPECT_FLOAT_EQ(metadata.f0(1), PitchToFreq(117));
    EXPECT_FLOAT_EQ(metadata.f0(2), 102.0f);
    EXPECT_FLOAT_EQ(metadata.f0(3), 103.0f);  // -1 is ignored
    // Ten values, 100 to 109, fill 14 frames, so the last four repeat 109. The user's value at
    // index 15 has no frame to go to.
    EXPECT_FLOAT_EQ(metadata.f0(13), 109.0f);
    int warnings = 0;
    for (const auto& [severity, line] : log.lines()) {
        // Start and end of the line are matched separately, since the refused frequency is printed
        // between them.
        warnings += severity == google::GLOG_WARNING && line.rfind("Error user pitch ", 0) == 0 &&
                    line.find(", index 2") != std::string::npos;
    }
    EXPECT_EQ(warnings, 1);

    // With no prediction and no user curve the frames are still sent: the pitch is 0 and its
    // logarithm minus infinity.
    fragment->base_reply->clear_f0s();
    fragment->curves = nullptr;
    QV::Singing::SingingParameter singing;
    ASSERT_EQ(MergePitch(fragment, nullptr, &singing), kSynthOk);
    ASSERT_EQ(singing.logf0_size(), 14);
    EXPECT_EQ(singing.orif0(5), 0.0f);
    EXPECT_TRUE(std::isinf(singing.logf0(5)) && singing.logf0(5) < 0);
}

TEST(MergeEnergyValueTest, UserEnergyWithinZeroToOne) {
    GlogCapture log;
    auto fragment = ReadyFragment();
    fragment->curves = std::make_shared<CurveContainer>(10);
    QList<float>& energy = *fragment->curves->GetCurve(1);
    // Both 0 and 1 are valid user values. 1.5 is out of range and gives way to the predicted 0.5,
    // as does index 3, which was never drawn.
    energy[0] = 0.0f;
    energy[1] = 1.0f;
    energy[2] = 1.5f;
    QV::Singing::SingingParameter param;
    ASSERT_EQ(MergeEnergyValue(fragment, param), kSynthOk);
    EXPECT_EQ(param.energyvalue(0), 0.0f);
    EXPECT_EQ(param.energyvalue(1), 1.0f);
    EXPECT_EQ(param.energyvalue(2), 0.5f);
    EXPECT_EQ(param.energyvalue(3), 0.5f);
    // A refused energy is logged as information, whereas a refused pitch is a warning.
    EXPECT_EQ(log.Count(google::GLOG_INFO, "Error energy value 1.5, index 2"), 1);
}

TEST(FillScoreFragmentTest, NotesBeforeFrameZeroAreShifted) {
    for (int first : {-3, 0, 5}) {
        auto fragment = FeatureOfRows({{first, {3}}, {first + 40, {73, 17, 17}}, {first + 100, {3}}});
        QV::Singing::Fragment out;
        ASSERT_EQ(FillScoreFragment(fragment, out), kSynthOk);
        // Frame indexes sent must not be negative. With a first note at -3 all notes move by 3, to
        // 0 and 40, so their distances stay the same; from 0 or 5 nothing moves.
        const int shift = first < 0 ? -first : 0;
        EXPECT_EQ(out.syllables(0).notes(0).startframeindex(), first + shift);
        EXPECT_EQ(out.syllables(1).notes(0).startframeindex(), first + 40 + shift);
        EXPECT_EQ(out.syllables(1).notes(0).pitch(), 60);
    }
}

TEST(RapRequestTest, OneRapNotePerSyllableThatIsNoSilence) {
    auto fragment = FeatureOfRows({{0, {3}}, {40, {4}}, {100, {73, 17, 17}}, {300, {3}}});
    fragment->is_rap = true;
    fragment->using_note_pitch = true;
    auto& note = *fragment->syllables[2]->notes[0];
    note.rap_start = 0.5f;
    note.rap_end = 1.2f;
    note.tone = 2;
    note.left_pitch = 330.0f;
    QV::Singing::RapMetadataRequest request;
    ASSERT_EQ(CreateRapBaseMetadataRequest(request, fragment), kSynthOk);
    EXPECT_EQ(request.fontid(), "align");
    EXPECT_EQ(request.text(), "a");
    // Of the four syllables the two silences are left out. The breath stays as a rap note of pitch
    // 0 but adds nothing to the text.
    ASSERT_EQ(request.rapnotes_size(), 2);
    EXPECT_EQ(request.rapnotes(0).phoneids(0), 4);
    EXPECT_EQ(request.rapnotes(0).notepitch(), 0);
    const QV::Singing::RapNote& sung = request.rapnotes(1);
    EXPECT_FLOAT_EQ(sung.starttimeinsec(), 0.5f);
    EXPECT_FLOAT_EQ(sung.endtimeinsec(), 1.2f);
    EXPECT_EQ(sung.tone(), 2);
    EXPECT_FLOAT_EQ(sung.rapctrlinfo().leftpitch(), 330.0f);
    // A bend that was not set goes out as -1, not as 0.
    EXPECT_FLOAT_EQ(sung.rapctrlinfo().rightpitch(), -1.0f);
    EXPECT_EQ(sung.phoneids_size(), 3);
    EXPECT_FLOAT_EQ(request.headsilleninsec(), 0.8f);
    EXPECT_TRUE(request.isusingnotepitch());
    EXPECT_FALSE(request.text().empty());

    QV::Singing::RapMetadataRequest silent;
    // A fragment of silences alone gives a request without rap notes.
    CreateRapBaseMetadataRequest(silent, FeatureOfRows({{0, {3}}, {100, {3}}}));
    EXPECT_EQ(silent.rapnotes_size(), 0);
}

}  // namespace
}  // namespace quorvel
