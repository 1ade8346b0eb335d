/*
 * Checks the copies that the clone functions make of notes, patterns, tracks and a whole work. The
 * larger tests fill a source with distinctive values, clone it, and compare the copy's fields;
 * some then edit the copy and look at the source again to prove nothing is shared. Two builders
 * supply the filled note and sing pattern, making fresh objects on each call. Two kinds of copy
 * are told apart: a pattern cloned alone has no owner and drops some state, while one cloned
 * within a work belongs to the copied track and keeps its sing method.
 */
#include <gtest/gtest.h>

#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/model_clone.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// Neighbouring fields get different values, such as consonant lengths 30 and 25 or pitches 55 and
// 57, so that a copy which mixes them up fails the comparison.
std::shared_ptr<Note> RichNote() {
    auto note = std::make_shared<Note>(10, 240, 62);
    note->set_lyric(QStringLiteral("你"));
    note->set_pronouncing(QStringLiteral("ni"));
    note->SetUserConsonantLen(30);
    note->set_consonant_len(25);
    note->set_user_sp_len(-1);
    // Must differ from -1: the note test expects SpLen() of the copy to be -1, and only a value
    // like 77 shows that the source's length was not carried over.
    note->set_sp_len(77);
    note->set_tone(3);
    note->left_pitch = 55.0f;
    note->right_pitch = 57.0f;
    // This pitch and the valid state below are set so that the copy can be seen to lack them: it
    // must come back with -1 and kNotValidated.
    note->set_rap_base_pitch(60);
    note->set_validate_state(Note::kValid);
    note->vibrato()->Set(0.2f, 0.9f, 5.5f, 0.6f, 0.1f, 0.05f, 0.4f, 0.07f, 0.3f);
    return note;
}

// Serves both the lone pattern clone and the work clone, which expect different things of the sing
// method. The notes go in by rising start, 10 then 300, and the tests rely on index 1 being the
// one at 300.
std::shared_ptr<SingPattern> RichSingPattern() {
    auto pattern = std::make_shared<SingPattern>(QStringLiteral("verse"), 480, 960, 120, 600);
    pattern->set_is_mute(true);
    pattern->set_rap_type(SingPattern::kRapFree);
    pattern->set_sing_method_id(QStringLiteral("method-2"));
    (*pattern->GetCurve(0))[5] = 61.5f;
    (*pattern->GetCurve(2))[960] = 1.25f;
    // Gives the source a rendering state, without which the check that the copy has none would
    // prove nothing.
    pattern->SetFragmentState(7, 0.0, 1.0, true);
    pattern->AddNote(RichNote());
    pattern->AddNote(std::make_shared<Note>(300, 120, 64));
    return pattern;
}

TEST(ModelCloneTest, NoteCopiesTheEditedFieldsIntoObjectsOfItsOwn) {
    const std::shared_ptr<Note> source = RichNote();
    const std::shared_ptr<Note> copy = CloneNote(source);

    EXPECT_NE(copy->identity(), source->identity());
    // The vibrato is held by pointer, so copying the pointer alone would let an edit to one note's
    // vibrato change the other's.
    EXPECT_NE(copy->vibrato(), source->vibrato());
    EXPECT_EQ(copy->start(), 10);
    EXPECT_EQ(copy->width(), 240);
    EXPECT_EQ(copy->key_index(), 62);
    EXPECT_EQ(copy->GetLyric(), QStringLiteral("你"));
    EXPECT_EQ(copy->pronouncing(), QStringLiteral("ni"));
    EXPECT_EQ(copy->user_consonant_len(), 30);
    EXPECT_EQ(copy->consonant_len(), 25);
    EXPECT_EQ(copy->user_sp_len(), -1);
    EXPECT_EQ(copy->tone(), 3);
    EXPECT_FLOAT_EQ(copy->left_pitch, 55.0f);
    EXPECT_FLOAT_EQ(copy->right_pitch, 57.0f);
    EXPECT_FLOAT_EQ(copy->vibrato()->freq(), 5.5f);
    EXPECT_FLOAT_EQ(copy->vibrato()->release_vol(), 0.3f);
    // Left for the next validation.
    EXPECT_EQ(copy->SpLen(), -1);
    EXPECT_EQ(copy->validate_state(), Note::kNotValidated);
    EXPECT_EQ(copy->rap_base_pitch(), -1);

    // Edits go to the copy and the checks to the source: lyric and frequency must still read as
    // the builder set them.
    copy->set_lyric(QStringLiteral("好"));
    copy->vibrato()->set_freq(1.0f);
    EXPECT_EQ(source->GetLyric(), QStringLiteral("你"));
    EXPECT_FLOAT_EQ(source->vibrato()->freq(), 5.5f);
}

TEST(ModelCloneTest, SingPatternHasTheSameContentUnderANewIdentityAndNoOwner) {
    auto track = std::make_shared<SingTrack>(QStringLiteral("#112233"), QStringLiteral("singer-a"));
    const std::shared_ptr<SingPattern> source = RichSingPattern();
    // Has to come before the clone. The builder sets no singer, so the "singer-a" expected in the
    // copy reaches the pattern through this track.
    track->AddPattern(source);

    const std::shared_ptr<SingPattern> copy = CloneSingPattern(source);
    EXPECT_NE(copy->identity(), source->identity());
    // 0 means no owning track: the source belongs to one by now, but its copy must not claim to.
    EXPECT_EQ(copy->id.track_id, 0);
    EXPECT_EQ(copy->name(), QStringLiteral("verse"));
    EXPECT_EQ(copy->real_pos(), 480);
    EXPECT_EQ(copy->real_dur(), 960);
    EXPECT_EQ(copy->play_pos(), 120);
    EXPECT_EQ(copy->play_dur(), 600);
    EXPECT_EQ(copy->singer_id(), QStringLiteral("singer-a"));
    EXPECT_TRUE(copy->is_mute());
    EXPECT_EQ(copy->rap_type(), SingPattern::kRapFree);
    // Compares whole curves. The builder puts a point in curves 0 and 2 and leaves 1 as
    // constructed, so an untouched curve is covered too.
    for (int type = 0; type < 3; ++type) {
        EXPECT_EQ(*copy->GetCurve(type), *source->GetCurve(type)) << type;
    }
    // ASSERT rather than EXPECT, because the lines below index the notes and would read past the
    // end if the count were wrong.
    ASSERT_EQ(copy->note_count(), 2);
    EXPECT_NE(copy->notes()[0], source->notes()[0]);
    EXPECT_EQ(copy->notes()[1]->start(), 300);
    // The clipboard's copy leaves the sing method and the rendering states behind.
    EXPECT_TRUE(copy->sing_method_id().isEmpty());
    EXPECT_TRUE(copy->fragment_states().isEmpty());

    (*copy->GetCurve(0))[5] = 40.0f;
    // The copy's point at 5 has just become 40; the source keeping 61.5 shows that the curves are
    // separate containers.
    EXPECT_FLOAT_EQ((*source->GetCurve(0))[5], 61.5f);
}

TEST(ModelCloneTest, AudioPatternKeepsEveryChannelAndIsNotLoaded) {
    auto source = std::make_shared<AudioPattern>(QStringLiteral("/music/a.wav"), QStringLiteral("bgm"), 0, 1920,
                                                 10, 1800);
    source->SetWaveform(
        std::make_shared<SampleVectorsWaveform>(std::vector<std::vector<float>>{{0.1f, 0.2f}, {0.3f, 0.5f}}));
    source->set_waveform_ready(true);
    source->set_waveform_sample_rate(44100);
    source->set_rising_falling_tone(-2.0f);
    source->set_real_start_time(1.5);
    source->set_play_duration_time(3.25);
    // Loaded in the source but not in the copy, whereas the waveform, its ready flag and its
    // sample rate do carry over.
    source->set_is_loaded(true);
    source->is_dirty = false;

    const std::shared_ptr<AudioPattern> copy = CloneAudioPattern(source);
    EXPECT_EQ(copy->audio_file_path(), QStringLiteral("/music/a.wav"));
    ASSERT_EQ(copy->waveform_count(), 2);
    float second[2] = {};
    // Reads two samples of the second channel, {0.3, 0.5}. A copy that kept only the first
    // channel, or repeated it, would give 0.2 at index 1.
    copy->waveform()->ReadSamples(1, 0, 2, second);
    EXPECT_EQ(second[1], 0.5f);
    EXPECT_TRUE(copy->waveform_ready());
    EXPECT_EQ(copy->waveform_sample_rate(), 44100);
    EXPECT_FLOAT_EQ(copy->rising_falling_tone(), -2.0f);
    EXPECT_DOUBLE_EQ(copy->real_start_time(), 1.5);
    EXPECT_DOUBLE_EQ(copy->play_duration_time(), 3.25);
    EXPECT_FALSE(copy->is_dirty);
    EXPECT_FALSE(copy->is_loaded());
}

// A track that is neither a SingTrack nor an AudioTrack. Its own Clone() returns null as well, so
// no copy can come from the track itself.
class OddTrack : public Track {
public:
    OddTrack() : Track(7) {}
    int type() const override { return 7; }
    std::shared_ptr<Track> Clone() const override { return nullptr; }
};

// Failure is reported by a null result, so callers have to check the pointer before using a clone.
TEST(ModelCloneTest, UnknownKindsAndNullSourcesGiveNull) {
    EXPECT_EQ(CloneTrack(std::make_shared<OddTrack>()), nullptr);
    EXPECT_EQ(CloneTrack(nullptr), nullptr);
    EXPECT_EQ(ClonePattern(nullptr), nullptr);
    EXPECT_EQ(CloneWork(nullptr), nullptr);
}

TEST(ModelCloneTest, WorkCopyKeepsEverythingAProjectFileStores) {
    auto work = std::make_shared<Work>();
    work->set_piano_cells(16);
    work->set_is_triplets(true);
    work->set_is_open_adsorb(false);
    work->set_duration(115200);
    work->set_is_loop(true);
    work->set_loop_start(960);
    work->set_loop_end(7680);
    work->set_is_last_play(true);
    work->master().set_volume(-3.0f);
    work->set_project_file_path(QStringLiteral("/songs/a.qvp3"));
    work->set_version(QVersionNumber(1, 1, 0));
    work->set_work_id(42);
    work->AddTempo(0, 120.0f);
    // The first tempo decides when this one starts: 1920 ticks at 480 a beat are 4 beats of 0.5 s,
    // hence 2.0 s. Counting them at this tempo's own 60 bpm would give 4.0 s.
    work->AddTempo(1920, 60.0f);
    work->AddBeat(0, 4, 4);
    work->AddBeat(2, 3, 8);
    work->AddTone(0, QStringLiteral("C大调"));
    work->AddMark(0, QStringLiteral("intro"));
    work->AddMark(3840, QStringLiteral("chorus"));

    auto sing = std::make_shared<SingTrack>(QStringLiteral("#445566"), QStringLiteral("singer-b"));
    sing->set_name(QStringLiteral("lead"));
    sing->set_volume(-6.0f);
    sing->set_pan(0.25f);
    sing->set_solo(true);
    sing->set_is_reverb_open(true);
    sing->set_reverb_type(3);
    sing->set_reverb_db(-12.0f);
    sing->set_is_rap_track(true);
    // Any value other than -1 will do; the copied track must come back with -1 instead of the
    // source's id.
    sing->set_audio_track_id(9);
    const std::shared_ptr<SingPattern> sung = RichSingPattern();
    sing->AddPattern(sung);
    work->AddTrack(sing);
    auto audio = std::make_shared<AudioTrack>();
    audio->set_color(QStringLiteral("#778899"));
    audio->set_mute(true);
    audio->AddPattern(std::make_shared<AudioPattern>(QStringLiteral("/music/b.wav"), QString(), 0, 480, 0, 480));
    work->AddTrack(audio);

    const std::shared_ptr<Work> copy = CloneWork(work);
    EXPECT_EQ(copy->piano_cells(), 16);
    EXPECT_TRUE(copy->is_triplets());
    EXPECT_FALSE(copy->is_open_adsorb());
    EXPECT_EQ(copy->duration(), 115200);
    EXPECT_TRUE(copy->is_loop());
    EXPECT_EQ(copy->loop_start(), 960);
    EXPECT_EQ(copy->loop_end(), 7680);
    EXPECT_TRUE(copy->is_last_play());
    EXPECT_FLOAT_EQ(copy->master().volume(), -3.0f);
    EXPECT_EQ(copy->project_file_path(), work->project_file_path());
    EXPECT_EQ(copy->version(), QVersionNumber(1, 1, 0));
    EXPECT_EQ(copy->work_id(), 42);

    ASSERT_EQ(copy->tempo_count(), 2);
    EXPECT_NE(copy->GetTempo(1), work->GetTempo(1));
    EXPECT_DOUBLE_EQ(copy->GetTempo(1)->start_time(), 2.0);  // 1920 ticks at 120 bpm
    ASSERT_EQ(copy->beat_count(), 2);
    EXPECT_EQ(copy->GetBeat(1)->denominator(), 8);
    ASSERT_EQ(copy->tone_count(), 1);
    EXPECT_EQ(copy->GetTone(0)->text(), QStringLiteral("C大调"));
    ASSERT_EQ(copy->mark_count(), 2);
    EXPECT_EQ(copy->GetMark(1)->pos(), 3840);
    EXPECT_EQ(copy->GetMark(1)->text(), QStringLiteral("chorus"));

    ASSERT_EQ(copy->track_count(), 2);
    // The cast is unchecked, so it relies on the copy keeping the track order: the sing track was
    // added first and the audio track second.
    const auto sing_copy = std::static_pointer_cast<SingTrack>(copy->GetTrack(0));
    EXPECT_NE(sing_copy, sing);
    EXPECT_EQ(sing_copy->ai_singer_id(), QStringLiteral("singer-b"));
    EXPECT_EQ(sing_copy->name(), QStringLiteral("lead"));
    EXPECT_EQ(sing_copy->color(), QStringLiteral("#445566"));
    EXPECT_FLOAT_EQ(sing_copy->volume(), -6.0f);
    EXPECT_FLOAT_EQ(sing_copy->pan(), 0.25f);
    EXPECT_TRUE(sing_copy->solo());
    EXPECT_TRUE(sing_copy->is_reverb_open());
    EXPECT_EQ(sing_copy->reverb_type(), 3);
    EXPECT_FLOAT_EQ(sing_copy->reverb_db(), -12.0f);
    EXPECT_TRUE(sing_copy->is_rap_track());
    EXPECT_EQ(sing_copy->audio_track_id(), -1);
    ASSERT_EQ(sing_copy->pattern_count(), 1);
    const auto pattern_copy = std::static_pointer_cast<SingPattern>(sing_copy->GetPattern(0));
    EXPECT_NE(pattern_copy->identity(), sung->identity());
    // The pattern must point at the copied track's new identity; keeping the old id would tie it
    // to the source's track.
    EXPECT_EQ(pattern_copy->id.track_id, sing_copy->identity());
    // Here the sing method survives, although CloneSingPattern on its own leaves it empty. Code
    // shared by the two paths has to preserve that difference.
    EXPECT_EQ(pattern_copy->sing_method_id(), QStringLiteral("method-2"));
    EXPECT_EQ(pattern_copy->note_count(), 2);

    const auto audio_copy = std::static_pointer_cast<AudioTrack>(copy->GetTrack(1));
    EXPECT_EQ(audio_copy->type(), Track::kAudio);
    EXPECT_EQ(audio_copy->color(), QStringLiteral("#778899"));
    EXPECT_TRUE(audio_copy->mute());
    ASSERT_EQ(audio_copy->pattern_count(), 1);
    EXPECT_EQ(audio_copy->GetPattern(0)->id.track_id, audio_copy->identity());
}

}  // namespace
}  // namespace quorvel
