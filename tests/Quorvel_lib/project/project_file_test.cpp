/*
 * Saves and loads project files in a temporary folder and compares what comes back. A test starts
 * either from a Work built in code, which goes through Save and Load, or from a protobuf model
 * that is changed field by field, written to a file and loaded, which reaches input the writer
 * would not produce. Curve tests skip the file and call SaveCurves and LoadCurve on a message.
 * Tracks sit in the model as packed copies, so a track has to be complete before it is packed.
 */
#include "extreme_work.h"
#include "project_test_support.h"
#include "../files/file_size_limit.h"

#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/beat.h"
#include "works/bean/model_clone.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/song_mark.h"
#include "works/bean/tempo.h"
#include "works/bean/tone.h"
#include "works/bean/vibrato.h"
#include "works/bean/work.h"
#include "works/project/load_limits.h"
#include "works/project/project_file_manager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <google/protobuf/unknown_field_set.h>

namespace {

using quorvel::AudioPattern;
using quorvel::AudioTrack;
using quorvel::LoadLimits;
using quorvel::Note;
using quorvel::ProjectFileManager;
using quorvel::SingPattern;
using quorvel::SingTrack;
using quorvel::Work;
using quorvel::WorksParseError;
using quorvel::testing::MinimalModel;
using quorvel::testing::ReadBytes;
using quorvel::testing::WriteBytes;
namespace proto = quorvel::proto;

// The test framework builds a new fixture for each test, so each has its own folder, removed with
// its files at the end. Tests can reuse file names without meeting each other's files.
class ProjectFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Load takes a path, so the model goes through a real file. The suffix of the name matters
    // because it picks the reader. A second call with the default name overwrites the first file.
    std::shared_ptr<Work> LoadModel(const proto::AppModel& model, WorksParseError* error,
                                    const QString& name = QStringLiteral("p.qvp3")) {
        WriteBytes(Path(name), QByteArray::fromStdString(model.SerializeAsString()));
        return ProjectFileManager::Load(Path(name), error);
    }

    // For models that are expected to load. A failure is recorded here but the null work is still
    // returned, so callers assert on it before they use it.
    std::shared_ptr<Work> LoadModel(const proto::AppModel& model) {
        WorksParseError error(WorksParseError::kNoError);
        std::shared_ptr<Work> work = LoadModel(model, &error);
        EXPECT_EQ(error.error_code, 0);
        return work;
    }

    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one. After a failed load the result is null.
    std::shared_ptr<Work> SaveAndLoad(const std::shared_ptr<Work>& work) {
        EXPECT_TRUE(ProjectFileManager::Save(work, Path("round.qvp3")));
        WorksParseError error(WorksParseError::kNoError);
        std::shared_ptr<Work> loaded = ProjectFileManager::Load(Path("round.qvp3"), &error);
        EXPECT_EQ(error.error_code, 0);
        return loaded;
    }

    // One tempo, one beat and one key, all at position 0. The tempo cannot be left out: a file
    // without one is refused with code 5.
    static std::shared_ptr<Work> BasicWork() {
        auto work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->AddTone(0, QStringLiteral("-"));
        return work;
    }

    // The play window starts at 0 and spans the whole content. Tests go on adding notes and curve
    // values to the returned pattern, so it has to be the same object that the work holds through
    // its track.
    static std::shared_ptr<SingPattern> AddSingPattern(const std::shared_ptr<Work>& work, int real_pos, int real_dur) {
        auto track = std::make_shared<SingTrack>();
        auto pattern = std::make_shared<SingPattern>(QStringLiteral("A"), real_pos, real_dur, 0, real_dur);
        track->AddPattern(pattern);
        work->AddTrack(track);
        return pattern;
    }

    // The pattern belongs to the track's repeated field. Protobuf keeps such pointers valid when
    // more elements are added, so a test may add a second pattern and then go on filling the
    // first.
    static proto::SingingPattern* AddStoredPattern(proto::AppModel* model, proto::SingingTrack* track,
                                                   int real_dur) {
        proto::SingingPattern* pattern = track->add_pattern_list();
        pattern->set_real_dur(real_dur);
        pattern->set_play_dur(real_dur);
        (void)model;
        return pattern;
    }

    // PackFrom serialises the track as it is now. Changes made to the track afterwards do not
    // reach the model unless it is packed again.
    static void Pack(proto::AppModel* model, const google::protobuf::Message& track) {
        model->add_track_list()->PackFrom(track);
    }

    QTemporaryDir dir_;
};

// --- file format -----------------------------------------------------------------

TEST_F(ProjectFileTest, SavedFileIsAPlainAppModelThatProtocDecodes) {
    auto work = BasicWork();
    ASSERT_TRUE(ProjectFileManager::Save(work, Path("song.qvp3")));
    const QByteArray bytes = ReadBytes(Path("song.qvp3"));
    ASSERT_FALSE(bytes.isEmpty());
    // 0x0A is the key of field 1 with a length-delimited value (1 * 8 + 2), so the message starts
    // at the first byte with no header before it.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x0A);
    // 22 is field 4 with a length, 03 the length, 10 field 2 as a varint, and E0 5D the number 96
    // + 93 * 128 = 12000. Position 0 is the proto3 default and takes no bytes.
    EXPECT_TRUE(bytes.contains(QByteArray::fromHex("220310E05D")));  // one tempo, 120 bpm at 0

    // An independent decoder reads the file against the schema. The second include path is for the
    // schema's imports. The test needs protoc to be installed, as waitForFinished returns false
    // when the process could not start.
    QProcess protoc;
    protoc.setStandardInputFile(Path("song.qvp3"));
    protoc.start(QStringLiteral("protoc"), {QStringLiteral("--decode=quorvel.proto.AppModel"),
                                            QStringLiteral("--proto_path=" QUORVEL_PROJECT_PROTO_DIR),
                                            QStringLiteral("--proto_path=/usr/include"),
                                            QStringLiteral("quorvel_model.proto")});
    ASSERT_TRUE(protoc.waitForFinished(30000));
    const QString decoded = QString::fromUtf8(protoc.readAllStandardOutput());
    EXPECT_EQ(protoc.exitCode(), 0) << protoc.readAllStandardError().toStdString();
    EXPECT_TRUE(decoded.contains(QStringLiteral("version: \"3.0.3\""))) << decoded.toStdString();
}

// The writer emits the big repeated fields by hand; its bytes must be exactly
// what the protobuf library writes for the same messages.
TEST_F(ProjectFileTest, SavedBytesEqualTheLibrarySerialisation) {
    auto work = BasicWork();
    work->AddMark(0, QStringLiteral("m"));
    // The negative start puts negative node positions into the comparison as well.
    auto pattern = AddSingPattern(work, -50, 2000);
    pattern->AddNote(std::make_shared<Note>(0, 480, 60));
    // Setting every third tick leaves gaps, so each curve is written as many short runs instead of
    // one long one.
    for (int k = 0; k < 2000; k += 3) {
        pattern->GetCurve(0)->replace(k, 40.0f + k * 0.01f);
        // Zeros of both signs go in because the hand-made encoding has to agree with the library
        // on which zero counts as the default that is left out.
        pattern->GetCurve(1)->replace(k + 1, k % 2 ? 0.0f : -0.0f);
        pattern->GetCurve(2)->replace(k, k % 7 * 0.3f);
    }
    auto audio = std::make_shared<AudioTrack>();
    audio->AddPattern(std::make_shared<AudioPattern>(QStringLiteral("/a.wav"), QString(), 0, 10, 0, 10));
    work->AddTrack(audio);

    proto::AppModel model;
    ProjectFileManager::WorkToModel(work, Path("s.qvp3").toStdString(), &model);
    ASSERT_EQ(model.track_list_size(), 2);
    proto::SingingTrack sing;
    ASSERT_TRUE(model.track_list(0).UnpackTo(&sing));
    EXPECT_EQ(model.track_list(0).type_url(), "type.googleapis.com/quorvel.proto.SingingTrack");
    // The stored payload is parsed and serialised again by the library. Equal bytes mean that
    // field order, lengths and left-out defaults all agree, which comparing parsed values would
    // not show.
    EXPECT_EQ(model.track_list(0).value(), sing.SerializeAsString());
    proto::AudioTrack audio_message;
    ASSERT_TRUE(model.track_list(1).UnpackTo(&audio_message));
    EXPECT_EQ(model.track_list(1).value(), audio_message.SerializeAsString());

    // The message-based line writer gives the same lines.
    proto::SingingPattern lines;
    lines.set_real_pos(-50);
    ProjectFileManager::SaveCurves(pattern, &lines);
    EXPECT_EQ(lines.edited_pitch_line_size(), sing.pattern_list(0).edited_pitch_line_size());
    EXPECT_EQ(lines.edited_energy_value_line().size(), sing.pattern_list(0).edited_energy_value_line().size());
    EXPECT_EQ(lines.edited_volume_line().size(), sing.pattern_list(0).edited_volume_line().size());

    ASSERT_TRUE(ProjectFileManager::Save(work, Path("s.qvp3")));
    // Ties the file to the model checked above: Save has to write the same bytes that the library
    // makes of that model.
    EXPECT_EQ(ReadBytes(Path("s.qvp3")).toStdString(), model.SerializeAsString());
}

TEST_F(ProjectFileTest, TempoIsStoredInHundredthsTruncated) {
    auto work = BasicWork();
    work->AddTempo(1920, 93.335f);
    proto::AppModel model;
    ProjectFileManager::WorkToModel(work, "x.qvp3", &model);
    ASSERT_EQ(model.tempo_list_size(), 2);
    EXPECT_EQ(model.tempo_list(0).tempo(), 12000);
    EXPECT_EQ(model.tempo_list(1).tempo(), 9333);
    // 93.335 is cut to 9333 and comes back as 93.33, so a save can lose just under 0.01 bpm.
    EXPECT_FLOAT_EQ(SaveAndLoad(work)->GetTempo(1)->bpm(), 93.33f);
}

TEST_F(ProjectFileTest, WholeWorkSurvivesSaveAndLoad) {
    // Neighbouring fields get different values, as with the loop's 480 and 7680, so that a value
    // stored in the wrong field shows up after loading.
    auto work = BasicWork();
    work->AddTempo(3840, 90.0f);
    work->AddBeat(4, 3, 8);
    work->AddTone(2, QStringLiteral("E♭小调"));
    work->AddMark(960, QStringLiteral("副歌"));
    work->set_duration(20000);
    work->master().set_volume(0.8f);
    work->set_piano_cells(16);
    work->set_loop_start(480);
    work->set_loop_end(7680);
    work->set_is_open_adsorb(false);
    work->set_is_triplets(true);
    work->set_is_loop(true);
    work->set_is_last_play(true);

    auto sing = std::make_shared<SingTrack>(QStringLiteral("#EC8E59"), QStringLiteral("singer-1"));
    sing->set_volume(-3.5f);
    sing->set_pan(0.25f);
    sing->set_mute(true);
    sing->set_solo(true);
    sing->set_name(QStringLiteral("主唱"));
    sing->set_is_reverb_open(true);
    sing->set_reverb_type(3);
    sing->set_reverb_db(-17.0f);
    sing->set_is_rap_track(true);
    auto pattern = std::make_shared<SingPattern>(QStringLiteral("段落"), 1920, 960, 10, 900);
    pattern->set_is_mute(true);
    pattern->set_rap_type(3);
    pattern->set_sing_method_id(QStringLiteral("m1"));
    auto note = std::make_shared<Note>(20, 240, 62);
    note->set_lyric(QStringLiteral("你"));
    note->set_pronouncing(QStringLiteral("ni"));
    note->SetUserConsonantLen(30);
    note->set_user_sp_len(-5);
    note->set_tone(3);
    note->left_pitch = 61.5f;
    note->right_pitch = 63.0f;
    // Set so that the later check proves the writer leaves vibrato out. Without this line the
    // loaded note would lack one anyway.
    note->vibrato()->Set(0.2f, 0.8f, 5, 1, 0, 0.1f, 1, 0.1f, 1);
    pattern->AddNote(note);
    // One set tick per curve is the shortest possible run. The index counts ticks from the start
    // of the pattern, not of the work.
    pattern->GetCurve(0)->replace(5, 60.25f);
    pattern->GetCurve(1)->replace(6, 0.5f);
    pattern->GetCurve(2)->replace(7, 1.5f);
    sing->AddPattern(pattern);
    work->AddTrack(sing);

    // The clip's file exists at its stored path, so the path has to come back unchanged. A clip
    // whose file is gone may be given another path by the loader.
    WriteBytes(Path("clip.wav"), "RIFF");
    auto audio = std::make_shared<AudioTrack>();
    audio->set_name(QStringLiteral("伴奏"));
    auto clip = std::make_shared<AudioPattern>(Path("clip.wav"), QStringLiteral("c"), 0, 4800, 100, 4000);
    clip->set_rising_falling_tone(-2.0f);
    clip->set_is_mute(true);
    audio->AddPattern(clip);
    work->AddTrack(audio);

    const auto loaded = SaveAndLoad(work);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->project_file_path(), QDir::toNativeSeparators(Path("round.qvp3")));
    EXPECT_EQ(loaded->version(), QVersionNumber(3, 0, 3));
    EXPECT_EQ(loaded->duration(), 20000);
    EXPECT_FLOAT_EQ(loaded->master().volume(), 0.8f);
    EXPECT_EQ(loaded->piano_cells(), 16);
    EXPECT_EQ(loaded->loop_start(), 480);
    EXPECT_EQ(loaded->loop_end(), 7680);
    EXPECT_FALSE(loaded->is_open_adsorb());
    EXPECT_TRUE(loaded->is_triplets() && loaded->is_loop() && loaded->is_last_play());
    ASSERT_EQ(loaded->tempo_count(), 2);
    EXPECT_EQ(loaded->GetTempo(1)->pos(), 3840);
    ASSERT_EQ(loaded->beat_count(), 2);
    EXPECT_EQ(loaded->GetBeat(1)->pos(), 4);
    EXPECT_EQ(loaded->GetBeat(1)->numerator(), 3);
    EXPECT_EQ(loaded->GetBeat(1)->denominator(), 8);
    ASSERT_EQ(loaded->tone_count(), 2);
    EXPECT_EQ(loaded->GetTone(1)->text(), QStringLiteral("E♭小调"));
    ASSERT_EQ(loaded->mark_count(), 1);
    EXPECT_EQ(loaded->GetMark(0)->text(), QStringLiteral("副歌"));

    ASSERT_EQ(loaded->track_count(), 2);
    // static_pointer_cast does not check the type, so type() is asserted before the members of the
    // derived track are read: 1 is a singing track, 0 an audio track.
    auto sing2 = std::static_pointer_cast<SingTrack>(loaded->GetTrack(0));
    ASSERT_EQ(sing2->type(), 1);
    EXPECT_FLOAT_EQ(sing2->volume(), -3.5f);
    EXPECT_FLOAT_EQ(sing2->pan(), 0.25f);
    EXPECT_TRUE(sing2->mute() && sing2->solo() && sing2->is_reverb_open() && sing2->is_rap_track());
    EXPECT_EQ(sing2->name(), QStringLiteral("主唱"));
    EXPECT_EQ(sing2->color(), QStringLiteral("#EC8E59"));
    EXPECT_EQ(sing2->ai_singer_id(), QStringLiteral("singer-1"));
    EXPECT_EQ(sing2->reverb_type(), 3);
    EXPECT_FLOAT_EQ(sing2->reverb_db(), -17.0f);
    auto pattern2 = std::static_pointer_cast<SingPattern>(sing2->GetPattern(0));
    EXPECT_EQ(pattern2->name(), QStringLiteral("段落"));
    EXPECT_EQ(pattern2->real_pos(), 1920);
    EXPECT_EQ(pattern2->real_dur(), 960);
    EXPECT_EQ(pattern2->play_pos(), 10);
    EXPECT_EQ(pattern2->play_dur(), 900);
    EXPECT_TRUE(pattern2->is_mute());
    EXPECT_EQ(pattern2->rap_type(), 3);
    EXPECT_EQ(pattern2->sing_method_id(), QStringLiteral("m1"));
    // The pattern was not given a singer above. It reports the one of its track.
    EXPECT_EQ(pattern2->singer_id(), QStringLiteral("singer-1"));
    // Whole curves are compared, so the unset ticks around the single set one have to come back
    // unset too.
    EXPECT_EQ(pattern2->CopyCurve(0), pattern->CopyCurve(0));
    EXPECT_EQ(pattern2->CopyCurve(1), pattern->CopyCurve(1));
    EXPECT_EQ(pattern2->CopyCurve(2), pattern->CopyCurve(2));
    ASSERT_EQ(pattern2->note_count(), 1);
    const auto& note2 = pattern2->NoteRef(0);
    EXPECT_EQ(note2->start(), 20);
    EXPECT_EQ(note2->width(), 240);
    EXPECT_EQ(note2->key_index(), 62);
    EXPECT_EQ(note2->GetLyric(), QStringLiteral("你"));
    EXPECT_EQ(note2->pronouncing(), QStringLiteral("ni"));
    EXPECT_EQ(note2->user_consonant_len(), 30);
    EXPECT_EQ(note2->user_sp_len(), -5);
    EXPECT_EQ(note2->tone(), 3);
    EXPECT_FLOAT_EQ(note2->left_pitch, 61.5f);
    EXPECT_FLOAT_EQ(note2->right_pitch, 63.0f);
    EXPECT_FALSE(note2->HasVibrato());  // vibrato is not stored
    // Loading also validates the notes, so a loaded note no longer has the state of a fresh one.
    EXPECT_NE(note2->validate_state(), Note::kNotValidated);

    auto audio2 = std::static_pointer_cast<AudioTrack>(loaded->GetTrack(1));
    ASSERT_EQ(audio2->type(), 0);
    EXPECT_EQ(audio2->name(), QStringLiteral("伴奏"));
    auto clip2 = std::static_pointer_cast<AudioPattern>(audio2->GetPattern(0));
    EXPECT_EQ(clip2->audio_file_path(), Path("clip.wav"));
    EXPECT_EQ(clip2->real_dur(), 4800);
    EXPECT_EQ(clip2->play_pos(), 100);
    EXPECT_FLOAT_EQ(clip2->rising_falling_tone(), -2.0f);
    EXPECT_TRUE(clip2->is_mute());
}

// --- curve lines ---------------------------------------------------------------

TEST_F(ProjectFileTest, PitchRunIsWrittenDenseAndClosedOnce) {
    auto work = BasicWork();
    auto pattern = AddSingPattern(work, 1920, 9);  // curves of 10 values
    pattern->GetCurve(0)->replace(3, 60.0f);
    pattern->GetCurve(0)->replace(4, 61.0f);
    proto::SingingPattern message;
    message.set_real_pos(1920);
    ProjectFileManager::SaveCurves(pattern, &message);
    // Indexes 3 and 4 are stored at the start of the pattern plus the index, 1923 and 1924. A
    // single -1 at 1925 closes the run, and the unset ticks after it take no nodes. The two
    // untouched curves write no nodes at all.
    ASSERT_EQ(message.edited_pitch_line_size(), 3);
    const std::pair<int, float> expected[] = {{1923, 60.0f}, {1924, 61.0f}, {1925, -1.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(message.edited_pitch_line(i).pos(), expected[i].first);
        EXPECT_EQ(message.edited_pitch_line(i).value(), expected[i].second);
    }
    EXPECT_EQ(message.edited_energy_value_line_size(), 0);
    EXPECT_EQ(message.edited_volume_line_size(), 0);

    // The new pattern needs the same start and length, since the stored positions are turned back
    // into indexes from its start: 1923 becomes 3 again.
    auto fresh = std::make_shared<SingPattern>(1920, 9);
    ProjectFileManager::LoadCurve(message.edited_pitch_line(), fresh, 0);
    EXPECT_EQ(fresh->CopyCurve(0), pattern->CopyCurve(0));
}

// Zeros of strength and volume at either end of a line come back (they are set
// values); a pitch of 0 is no pitch and ends a run.
TEST_F(ProjectFileTest, CurveEdgesAndZerosReadBack) {
    // Curve 0 is pitch, 1 strength and 2 volume, and -1 marks a tick without a set value. A run
    // that reaches the last tick has no room for a closing node, so the reader must accept a line
    // that simply ends.
    struct Case {
        int curve;
        QList<float> values;
        QList<float> expected;
    };
    const Case cases[] = {
        {1, {-1, 0.2f, 0.6f, 1.0f}, {-1, 0.2f, 0.6f, 1.0f}},  // run to the end, no closing node
        {1, {0, 0.5f, -1, -1}, {0, 0.5f, -1, -1}},            // strength 0 at the first node
        {2, {1.0f, 0, -1, -1, 0.5f}, {1.0f, 0, -1, -1, 0.5f}},  // volume run ending in 0
        {2, {-1, -1, 1.5f, 0}, {-1, -1, 1.5f, 0}},           // volume 0 at the last node
        {0, {60, 0, -1, 62}, {60, -1, -1, 62}},              // pitch 0 is not kept
        {0, {60, 61, -1, -1, 62, 63, -1}, {60, 61, -1, -1, 62, 63, -1}},  // a second run keeps its start
        {2, {0.5f, -1, 0.7f, 0.9f}, {0.5f, -1, 0.7f, 0.9f}},
    };
    for (const Case& c : cases) {
        auto work = BasicWork();
        // A curve has one value more than the pattern has ticks, so five values need a length of
        // 4.
        auto pattern = AddSingPattern(work, 0, static_cast<int>(c.values.size()) - 1);
        *pattern->GetCurve(c.curve) = c.values;
        proto::SingingPattern message;
        ProjectFileManager::SaveCurves(pattern, &message);
        const auto& line = c.curve == 0 ? message.edited_pitch_line()
                                        : c.curve == 1 ? message.edited_energy_value_line()
                                                       : message.edited_volume_line();
        auto fresh = std::make_shared<SingPattern>(0, pattern->real_dur());
        ProjectFileManager::LoadCurve(line, fresh, c.curve);
        EXPECT_EQ(fresh->CopyCurve(c.curve), c.expected) << "curve " << c.curve;
    }
}

TEST_F(ProjectFileTest, SparseLinesInterpolateBetweenSetNodes) {
    proto::SingingPattern message;
    // The pitch field merely holds the nodes here. The last argument of LoadCurve decides which
    // curve is filled, and the calls below fill curve 1.
    auto add = [&](int pos, float value) {
        proto::LineParamNode* node = message.add_edited_pitch_line();
        node->set_pos(pos);
        node->set_value(value);
    };
    add(100, 0.2f);
    add(110, 0.7f);
    auto pattern = std::make_shared<SingPattern>(100, 10);
    ProjectFileManager::LoadCurve(message.edited_pitch_line(), pattern, 1);
    // Position 105 is index 5, halfway between the nodes: 0.2 + 0.5 * 5 / 10 = 0.45. The nodes
    // themselves keep their exact values.
    EXPECT_NEAR(pattern->GetCurve(1)->at(5), 0.45f, 1e-6);
    EXPECT_FLOAT_EQ(pattern->GetCurve(1)->at(0), 0.2f);
    EXPECT_FLOAT_EQ(pattern->GetCurve(1)->at(10), 0.7f);

    // A negative node stops interpolation on both sides.
    message.Clear();
    add(100, 0.2f);
    add(105, -1.0f);
    add(110, 0.7f);
    auto gapped = std::make_shared<SingPattern>(100, 10);
    ProjectFileManager::LoadCurve(message.edited_pitch_line(), gapped, 1);
    EXPECT_EQ(gapped->GetCurve(1)->at(3), -1.0f);
    EXPECT_EQ(gapped->GetCurve(1)->at(7), -1.0f);
}

// --- reading rules ---------------------------------------------------------------

TEST_F(ProjectFileTest, ReaderFieldRules) {
    proto::AppModel model = MinimalModel();
    model.clear_master();
    // A key that is stored just in current_tone comes back as the single tone of the work.
    model.set_current_tone("C大调");
    proto::SingingTrack rap;
    // On a rap track a pattern without a rap type reads as type 1 and a stored 2 is kept. On a
    // plain track the stored 2 is ignored and the pattern reads as -1.
    rap.set_is_rap_track(true);
    proto::SingingPattern* absent = AddStoredPattern(&model, &rap, 480);
    proto::SingingPattern* two = AddStoredPattern(&model, &rap, 480);
    two->set_rap_type(2);
    proto::Note* note = absent->add_note_list();
    note->set_width_pos(240);
    note->set_key_index(60);
    // A vibrato found in a file is read, although saving leaves it out. It is therefore gone after
    // the next save and load.
    proto::Vibrato* vibrato = note->mutable_vibrato();
    vibrato->set_start(0.25f);
    vibrato->set_end(0.75f);
    vibrato->set_frequency(5.0f);
    Pack(&model, rap);
    proto::SingingTrack plain;
    AddStoredPattern(&model, &plain, 480)->set_rap_type(2);
    Pack(&model, plain);
    proto::SingingTrack empty_sing;
    Pack(&model, empty_sing);
    proto::AudioTrack empty_audio;
    Pack(&model, empty_audio);
    Pack(&model, proto::Master());  // an unknown packed type is skipped

    const auto work = LoadModel(model);
    ASSERT_TRUE(work);
    EXPECT_FLOAT_EQ(work->master().volume(), 0.0f);
    ASSERT_EQ(work->tone_count(), 1);
    EXPECT_EQ(work->GetTone(0)->text(), QStringLiteral("C大调"));
    ASSERT_EQ(work->track_count(), 3);  // the empty audio track and the Master are dropped
    auto rap_track = std::static_pointer_cast<SingTrack>(work->GetTrack(0));
    auto first = std::static_pointer_cast<SingPattern>(rap_track->GetPattern(0));
    EXPECT_EQ(first->rap_type(), 1);
    EXPECT_EQ(std::static_pointer_cast<SingPattern>(rap_track->GetPattern(1))->rap_type(), 2);
    auto plain_pattern = std::static_pointer_cast<SingPattern>(
        std::static_pointer_cast<SingTrack>(work->GetTrack(1))->GetPattern(0));
    EXPECT_EQ(plain_pattern->rap_type(), -1);
    EXPECT_TRUE(std::static_pointer_cast<SingTrack>(work->GetTrack(2))->IsEmpty());

    const auto& loaded_note = first->NoteRef(0);
    EXPECT_EQ(loaded_note->GetLyric(), QString());  // proto3 default, not "啦"
    EXPECT_EQ(loaded_note->pronouncing(), QString());
    EXPECT_EQ(loaded_note->tone(), 0);
    EXPECT_TRUE(loaded_note->HasVibrato());
    EXPECT_FLOAT_EQ(loaded_note->vibrato()->freq(), 5.0f);
}

TEST_F(ProjectFileTest, LoadFailuresReportTheirCode) {
    // Each change is applied to a fresh valid model, so a case fails for one reason alone. The
    // "valid" case proves that the untouched model loads.
    struct Case {
        const char* name;
        std::function<void(proto::AppModel*)> change;
        int code;
    };
    const Case cases[] = {
        {"valid", [](proto::AppModel*) {}, 0},
        {"3.0.4", [](proto::AppModel* m) { m->set_version("3.0.4"); }, 6},
        {"3.1", [](proto::AppModel* m) { m->set_version("3.1"); }, 6},
        {"3.0.3.0", [](proto::AppModel* m) { m->set_version("3.0.3.0"); }, 6},
        {"tempo 2999", [](proto::AppModel* m) { m->mutable_tempo_list(0)->set_tempo(2999); }, 7},
        {"tempo 40001", [](proto::AppModel* m) { m->mutable_tempo_list(0)->set_tempo(40001); }, 7},
        {"tempo 3000", [](proto::AppModel* m) { m->mutable_tempo_list(0)->set_tempo(3000); }, 0},
        {"tempo 40000", [](proto::AppModel* m) { m->mutable_tempo_list(0)->set_tempo(40000); }, 0},
        {"no tempo", [](proto::AppModel* m) { m->clear_tempo_list(); }, 5},
        {"negative tempo pos", [](proto::AppModel* m) {
             auto* t = m->add_tempo_list();
             t->set_pos(-1);
             t->set_tempo(12000);
         }, 5},
        {"denominator 3", [](proto::AppModel* m) { m->mutable_beat_list(0)->mutable_beat_size()->set_denominator(3); }, 5},
        {"numerator 33", [](proto::AppModel* m) { m->mutable_beat_list(0)->mutable_beat_size()->set_numerator(33); }, 5},
        {"beat without size", [](proto::AppModel* m) { m->mutable_beat_list(0)->clear_beat_size(); }, 5},
        {"piano cells 0", [](proto::AppModel* m) { m->set_piano_cells(0); }, 5},
        {"negative play_pos", [](proto::AppModel* m) {
             proto::SingingTrack track;
             track.add_pattern_list()->set_play_pos(-1);
             m->add_track_list()->PackFrom(track);
         }, 5},
        {"huge pattern", [](proto::AppModel* m) {
             proto::SingingTrack track;
             // Three curves of this length would take about 24 GB (2000000001 * 12 bytes), so the
             // length has to be refused before the curves are allocated.
             track.add_pattern_list()->set_real_dur(2000000000);
             m->add_track_list()->PackFrom(track);
         }, 5},
        {"corrupt packed track", [](proto::AppModel* m) {
             auto* any = m->add_track_list();
             any->set_type_url("type.googleapis.com/quorvel.proto.SingingTrack");
             // Both bytes have the continuation bit set, so the number never ends and unpacking
             // fails. The type is a known one, which makes this an error, while a packed message
             // of an unknown type is skipped.
             any->set_value("\xFF\xFF");
         }, 5},
    };
    for (const Case& c : cases) {
        proto::AppModel model = MinimalModel();
        c.change(&model);
        WorksParseError error(WorksParseError::kNoError);
        const auto work = LoadModel(model, &error);
        EXPECT_EQ(error.error_code, c.code) << c.name;
        // Success and a work go together: a code other than 0 comes with a null work, and code 0
        // with a work.
        EXPECT_EQ(work != nullptr, c.code == 0) << c.name;
    }

    WorksParseError error(WorksParseError::kNoError);
    EXPECT_FALSE(ProjectFileManager::Load(Path("missing.qvp3"), &error));
    EXPECT_EQ(error.error_code, 1);
    EXPECT_EQ(error.ErrorText(), QStringLiteral("文件不存在"));
    WriteBytes(Path("empty.qvp3"), QByteArray());
    // Zero bytes are well-formed protobuf, a message with nothing set, so the loader has to refuse
    // them by a rule of its own. The error object still holds code 1 from the load before, and the
    // new failure has to replace it.
    EXPECT_FALSE(ProjectFileManager::Load(Path("empty.qvp3"), &error));
    EXPECT_EQ(error.ErrorText(), QStringLiteral("proto解析错误"));
    WriteBytes(Path("junk.qvp3"), "\xFF\xFF\xFF");
    EXPECT_FALSE(ProjectFileManager::Load(Path("junk.qvp3"), &error));
    EXPECT_EQ(error.error_code, 5);
    // The error pointer may be null. The failure then shows in the null result alone.
    EXPECT_FALSE(ProjectFileManager::Load(Path("junk.qvp3"), nullptr));
}

// The memory bound counts the curve values a load allocates: three floats per
// tick and one more per curve. It admits the works the editor saved and then
// refused to open (one 80-minute pattern at 120 bpm, 20 tracks of 9 minutes at
// 240 bpm) and stops a pattern past the longest or a load past the budget.
TEST_F(ProjectFileTest, LoadBudgetCountsCurveValues) {
    // The size is (ticks + 1) * 3 curves * 4 bytes, so even a pattern of length 0 takes 12 bytes.
    EXPECT_EQ(LoadLimits::CurveBytes(0), 12);
    EXPECT_EQ(LoadLimits::CurveBytes(1919), 1920 * 12);
    const qint64 longest = LoadLimits::kMaxPatternTicks;
    // The division rounds down, so this many of the longest patterns still fit and one more goes
    // past the budget, whatever the two limits are set to.
    const qint64 fitting = LoadLimits::kMaxLoadCurveBytes / LoadLimits::CurveBytes(longest);
    // At 480 ticks a beat, 120 bpm makes 960 ticks a second and 240 bpm makes 1920. The 80 minute
    // pattern is thus 4608000 ticks long and its curves take about 55 MB.
    const struct {
        const char* name;
        qint64 patterns;
        qint64 ticks;
        bool admitted;
    } kCases[] = {
        {"80 minutes at 120 bpm", 1, 80 * 60 * 960, true},
        {"20 tracks of 9 minutes at 240 bpm", 20, 9 * 60 * 1920, true},
        {"90 tracks of 8 minutes at 120 bpm", 90, 8 * 60 * 960, true},
        {"the longest pattern", 1, longest, true},
        {"one tick longer", 1, longest + 1, false},
        {"a negative length", 1, -1, false},
        {"the budget full", fitting, longest, true},
        {"past the budget", fitting + 1, longest, false},
    };
    for (const auto& c : kCases) {
        // The object adds up the patterns it is given, so each case starts with a new one.
        LoadLimits limits;
        bool admitted = true;
        for (qint64 i = 0; i < c.patterns; ++i) {
            // The call stands left of && so that it also runs after a refusal. The other way
            // round, the first refusal would end the counting.
            admitted = limits.TakePattern(c.ticks) && admitted;
        }
        EXPECT_EQ(admitted, c.admitted) << c.name;
    }
    // The editor stops at half the load budget, so whatever it saves loads.
    EXPECT_LE(LoadLimits::kMaxWorkCurveBytes * 2, LoadLimits::kMaxLoadCurveBytes);
    // 90 patterns of 460800 ticks come to 90 * 460801 * 12, about 498 MB, which the editor still
    // has to allow.
    EXPECT_GE(LoadLimits::kMaxWorkCurveBytes, 90 * LoadLimits::CurveBytes(8 * 60 * 960));
}

// The editing side refuses, with a message, what the loader would refuse.
TEST_F(ProjectFileTest, WorksPastTheLoadLimitsAreNamed) {
    const QString out_of_range = QStringLiteral("片段位置超出范围，请调整后再保存~");
    // The last allowed tick itself is accepted and one tick more is refused. The audio case sits
    // one tick past the limit on the negative side, so the position is bounded both ways and for
    // both kinds of track. A play window may not start before the content.
    const struct {
        const char* name;
        int real_pos;
        int play_pos;
        bool audio;
        QString refusal;
    } kCases[] = {
        {"inside", 1000, 0, false, QString()},
        {"at the last tick", static_cast<int>(LoadLimits::kMaxTicks), 0, false, QString()},
        {"one tick past it", static_cast<int>(LoadLimits::kMaxTicks) + 1, 0, false, out_of_range},
        {"audio past it", -static_cast<int>(LoadLimits::kMaxTicks) - 1, 0, true, out_of_range},
        {"window before the content", 0, -1, false, out_of_range},
    };
    for (const auto& c : kCases) {
        auto work = BasicWork();
        auto track = std::make_shared<SingTrack>();
        auto audio = std::make_shared<AudioTrack>();
        if (c.audio) {
            audio->AddPattern(std::make_shared<AudioPattern>(QStringLiteral("a.wav"), QStringLiteral("a"), c.real_pos,
                                                             480, c.play_pos, 480));
            work->AddTrack(audio);
        } else {
            track->AddPattern(std::make_shared<SingPattern>(QStringLiteral("s"), c.real_pos, 480, c.play_pos, 480));
            work->AddTrack(track);
        }
        // An empty string means that the work is accepted; otherwise the text is the message for
        // the user.
        EXPECT_EQ(LoadLimits::CheckWork(*work), c.refusal) << c.name;
        // What the check accepts must also load. This keeps the editor's limits and the loader's
        // in step, most of all at the last allowed tick.
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(ProjectFileManager::Save(work, Path("limits.qvp3"))) << c.name;
            WorksParseError error(WorksParseError::kNoError);
            EXPECT_NE(ProjectFileManager::Load(Path("limits.qvp3"), &error), nullptr) << c.name;
        }
    }
}

// The extremes together: 90 tracks at 400 bpm, one pattern of the longest allowed
// length, all curves set up to its last tick. It saves and loads back whole.
TEST_F(ProjectFileTest, LargestWorkTheEditorSavesLoadsBackWhole) {
    using quorvel::testing::ExtremeWork;
    const auto work = ExtremeWork::Make(ExtremeWork::Curves::kRuns);
    // Shows first that the editor's own check lets this work through. Without that, the round trip
    // would say nothing about works a user can save.
    ASSERT_TRUE(LoadLimits::CheckWork(*work).isEmpty());
    const auto loaded = SaveAndLoad(work);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->track_count(), ExtremeWork::kTracks);
    const auto saved_patterns = work->GetSingPatterns();
    const auto loaded_patterns = loaded->GetSingPatterns();
    ASSERT_EQ(loaded_patterns.size(), saved_patterns.size());
    for (qsizetype i = 0; i < saved_patterns.size(); ++i) {
        // The casts return temporaries, and binding them to const references keeps them alive to
        // the end of the loop body.
        const auto& saved = std::static_pointer_cast<SingPattern>(saved_patterns[i]);
        const auto& back = std::static_pointer_cast<SingPattern>(loaded_patterns[i]);
        ASSERT_EQ(back->real_dur(), saved->real_dur()) << i;
        EXPECT_EQ(back->note_count(), saved->note_count()) << i;
        for (int curve = 0; curve < 3; ++curve) {
            // The whole lists are compared, so the long gaps between the runs have to come back
            // unset as well.
            ASSERT_TRUE(*back->GetCurve(curve) == *saved->GetCurve(curve)) << "pattern " << i << " curve " << curve;
        }
    }
}

TEST_F(ProjectFileTest, FileWithoutTracksLoads) {
    // A project may have no tracks. This is an ordinary load, unlike a model without a tempo.
    const auto work = LoadModel(MinimalModel());
    ASSERT_TRUE(work);
    EXPECT_EQ(work->track_count(), 0);
    EXPECT_EQ(work->tempo_count(), 1);
}

// --- upgrade ---------------------------------------------------------------------

TEST_F(ProjectFileTest, UpgradeStagesByVersion) {
    struct Case {
        const char* version;
        bool has_version;
        bool key_and_rap;  // first stage
        bool volume;       // second stage
    };
    // The first stage runs for each version here but 3.0.3. The second runs for 3.0.0 and for an
    // empty or absent version, which count as the oldest. "3.0" is not treated like "3.0.0": it
    // gets the first stage alone.
    const Case cases[] = {
        {"3.0.3", true, false, false}, {"3.0.2", true, true, false}, {"3.0.1", true, true, false},
        {"3.0", true, true, false},    {"3.0.0", true, true, true},  {"", true, true, true},
        {"", false, true, true},
    };
    for (const Case& c : cases) {
        proto::AppModel model = MinimalModel();
        if (c.has_version) {
            model.set_version(c.version);
        } else {
            model.clear_version();
        }
        model.add_tone_list()->set_tone("C大调");
        proto::SingingTrack track;
        track.set_is_rap_track(true);
        // Length 4 gives five curve values. The nodes cover the first three, and the last two show
        // that nothing is filled in after the last node.
        proto::SingingPattern* pattern = AddStoredPattern(&model, &track, 4);
        pattern->set_rap_type(2);
        const std::pair<int, float> volumes[] = {{0, 0.5f}, {1, 50.0f}, {2, 100.0f}};
        for (const auto& [pos, value] : volumes) {
            proto::LineParamNode* node = pattern->add_edited_volume_line();
            node->set_pos(pos);
            node->set_value(value);
        }
        Pack(&model, track);
        const auto work = LoadModel(model);
        ASSERT_TRUE(work) << c.version;
        // The first stage replaces a lone key by "-" and turns the stored rap type 2 into 1.
        EXPECT_EQ(work->GetTone(0)->text(), c.key_and_rap ? QStringLiteral("-") : QStringLiteral("C大调"))
            << c.version;
        auto loaded = std::static_pointer_cast<SingPattern>(work->GetSingPatterns().first());
        EXPECT_EQ(loaded->rap_type(), c.key_and_rap ? 1 : 2) << c.version;
        // With the second stage, 50 and 100 come back as 1 and 2, a fiftieth, and 0.5 comes back
        // as unset. Without it the stored numbers are taken as they are.
        const QList<float> expected =
            c.volume ? QList<float>{-1.0f, 1.0f, 2.0f, -1.0f, -1.0f} : QList<float>{0.5f, 50.0f, 100.0f, -1.0f, -1.0f};
        EXPECT_EQ(loaded->CopyCurve(2), expected) << c.version;
    }
}

TEST_F(ProjectFileTest, UpgradeKeepsSeveralKeysAndSmallVolumes) {
    proto::AppModel model = MinimalModel();
    model.set_version("3.0.0");
    model.add_tone_list()->set_tone("C大调");
    // The second key is the point of the test: a single key would be replaced by "-" in this
    // version, but with two of them the first keeps its text.
    proto::SongTone* second = model.add_tone_list();
    second->set_pos(4);
    second->set_tone("D大调");
    proto::SingingTrack track;
    proto::SingingPattern* pattern = AddStoredPattern(&model, &track, 2);
    // These values are small from the start. 1.5 and 2.0 must not be divided by 50 again, while
    // 0.5 still comes back as unset.
    const float volumes[] = {0.5f, 1.5f, 2.0f};
    for (int i = 0; i < 3; ++i) {
        proto::LineParamNode* node = pattern->add_edited_volume_line();
        node->set_pos(i);
        node->set_value(volumes[i]);
    }
    Pack(&model, track);
    const auto work = LoadModel(model);
    ASSERT_TRUE(work);
    EXPECT_EQ(work->GetTone(0)->text(), QStringLiteral("C大调"));
    EXPECT_EQ(std::static_pointer_cast<SingPattern>(work->GetSingPatterns().first())->CopyCurve(2),
              (QList<float>{-1.0f, 1.5f, 2.0f}));
}

// The fold of a 3.0.0 vibrato touches only set pitch values between the start and
// end percent of the note, and reads the tempo at the pattern's real tick.
TEST_F(ProjectFileTest, VibratoFoldsIntoSetPitchValues) {
    // Loads a 3.0.0 model with one 480 tick note, a flat pitch of 60 and a vibrato from 25 to 75
    // percent of the note, and returns the pitch curve after the upgrade. With tempo_change the
    // work runs at 120 bpm up to tick 1920 and at 60 bpm from there; without it, at 60 bpm
    // throughout.
    auto fold = [&](int real_pos, bool tempo_change) {
        proto::AppModel model = MinimalModel();
        model.set_version("3.0.0");
        if (tempo_change) {
            model.mutable_tempo_list(0)->set_tempo(12000);
            proto::SongTempo* later = model.add_tempo_list();
            later->set_pos(1920);
            later->set_tempo(6000);
        } else {
            model.mutable_tempo_list(0)->set_tempo(6000);
        }
        proto::SingingTrack track;
        proto::SingingPattern* pattern = AddStoredPattern(&model, &track, 480);
        pattern->set_real_pos(real_pos);
        proto::Note* note = pattern->add_note_list();
        note->set_width_pos(480);
        note->set_key_index(60);
        proto::Vibrato* v = note->mutable_vibrato();
        v->set_start(0.25f);
        v->set_end(0.75f);
        v->set_frequency(3.0f);
        v->set_amplitude(1.0f);
        v->set_attack_x(0.2f);
        v->set_attack_y(1.0f);
        v->set_release_x(0.2f);
        v->set_release_y(1.0f);
        for (int k = 0; k <= 480; ++k) {
            proto::LineParamNode* node = pattern->add_edited_pitch_line();
            // Stored positions count from the start of the work, so the start of the pattern is
            // added. Without it the nodes would miss the pattern at tick 1920.
            node->set_pos(real_pos + k);
            // An unset pitch value inside the vibrato stays unset.
            node->set_value(k == 200 ? -1.0f : 60.0f);
        }
        Pack(&model, track);
        const auto work = LoadModel(model);
        return std::static_pointer_cast<SingPattern>(work->GetSingPatterns().first())->CopyCurve(0);
    };
    const QList<float> pitch = fold(0, false);
    // The vibrato covers ticks 120 to 360 (0.25 and 0.75 of 480). Outside it the pitch must still
    // be exactly 60.
    for (int k = 0; k <= 480; ++k) {
        if (k == 200) {
            EXPECT_EQ(pitch[k], -1.0f);
        } else if (k < 120 || k > 360) {
            EXPECT_EQ(pitch[k], 60.0f) << k;
        }
    }
    int moved = 0;
    for (int k = 121; k < 360; ++k) {
        moved += pitch[k] != 60.0f ? 1 : 0;
    }
    // A vibrato swings through its centre, where the pitch can stay at 60, so not each of the 239
    // ticks has to differ. The unset tick 200 counts as moved too, since it holds -1.
    EXPECT_GT(moved, 200);
    // A pattern at tick 1920 under 60 bpm folds like one at 0 under 60 bpm.
    EXPECT_EQ(fold(1920, true), pitch);
}

// --- relinking -------------------------------------------------------------------

TEST_F(ProjectFileTest, MovedWorkAudioIsFoundByItsDigest) {
    const QByteArray content("RIFF fake audio content");
    // The stored file name is the MD5 of the audio content in hex. A file in the project's folder
    // can therefore be recognised by its content, whatever its name is now.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    proto::AppModel model = MinimalModel();
    proto::AudioTrack track;
    proto::AudioPattern* clip = track.add_pattern_list();
    clip->set_real_dur(960);
    clip->set_audio_file_path(("/gone/work_audio/" + digest + ".wav").toStdString());
    Pack(&model, track);
    WriteBytes(Path("moved.wav"), content);
    // Also a project handed over from a machine that writes backslashes.
    for (const QString& stored : {"/gone/work_audio/" + digest + ".wav",
                                  "C:\\Users\\someone\\work_audio\\" + digest + ".wav"}) {
        SCOPED_TRACE(stored.toStdString());
        // The model holds a packed copy of the track, so the new path reaches it only by packing
        // the track again.
        model.mutable_track_list(0)->Clear();
        clip->set_audio_file_path(stored.toStdString());
        model.mutable_track_list(0)->PackFrom(track);
        const auto found = LoadModel(model);
        ASSERT_EQ(found->track_count(), 1);
        // The clip now points to moved.wav beside the project, though neither the folder nor the
        // name agrees with the stored path.
        EXPECT_EQ(std::static_pointer_cast<AudioPattern>(
                      std::static_pointer_cast<AudioTrack>(found->GetTrack(0))->GetPattern(0))
                      ->audio_file_path(),
                  Path("moved.wav"));
    }
    clip->set_audio_file_path(("/gone/work_audio/" + digest + ".wav").toStdString());
    model.mutable_track_list(0)->Clear();
    model.mutable_track_list(0)->PackFrom(track);

    // In a folder of five files nothing is searched; the clip keeps its stored path.
    for (const char* other : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        WriteBytes(Path(other), "x");
    }
    // moved.wav is still there and still matches the digest, so an unchanged path proves that the
    // search was left out and not that it found nothing. The missing audio does not make the load
    // fail.
    const auto kept = LoadModel(model);
    ASSERT_EQ(kept->track_count(), 1);
    EXPECT_EQ(std::static_pointer_cast<AudioPattern>(
                  std::static_pointer_cast<AudioTrack>(kept->GetTrack(0))->GetPattern(0))
                  ->audio_file_path(),
              QString::fromStdString(clip->audio_file_path()));
}

// --- saving ----------------------------------------------------------------------

TEST_F(ProjectFileTest, SaveIntoMissingFolderFailsAndKeepsNothing) {
    // Save reports the missing folder by returning false and does not create it.
    EXPECT_FALSE(ProjectFileManager::Save(BasicWork(), Path("no/such/folder/a.qvp3")));
    EXPECT_FALSE(QFile::exists(Path("no/such/folder/a.qvp3")));
}

// A save onto a disk that fills reports the failure and leaves the saved
// project as it was, not cut to what fitted.
TEST_F(ProjectFileTest, SaveOntoAFullDiskFailsAndKeepsTheSavedProject) {
    const QString path = Path("a.qvp3");
    ASSERT_TRUE(ProjectFileManager::Save(BasicWork(), path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    // Half of this size is the limit below. The file must be big enough for that half to be a real
    // part of it, so that a write can begin and then fail on the way.
    ASSERT_GT(before.size(), 16);
    bool written = true;
    {
        // The limit holds for this block alone, so the checks after it run without it. It is
        // asserted to be in force because otherwise the save would succeed and the test would
        // prove nothing.
        quorvel::test::FileSizeLimit full_disk(before.size() / 2);
        ASSERT_TRUE(full_disk.applied());
        written = ProjectFileManager::Save(BasicWork(), path);
    }
    EXPECT_FALSE(written);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
    // The folder must hold nothing but the project, so a failed save has to clear away whatever it
    // had begun to write.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.qvp3")});
}

// A later version's file of the same format version: what it stores beyond this
// schema, at every level, goes back into the file when the work is edited and
// saved through the copy the editor saves from.
TEST_F(ProjectFileTest, FieldsOfALaterVersionSurviveEditAndSave) {
    // Adds field 40 through reflection. The number must stay free in each of the messages used
    // here, since a field the schema knows would not be parsed as an unknown one.
    const auto later = [](google::protobuf::Message* message, const std::string& text) {
        message->GetReflection()->MutableUnknownFields(message)->AddLengthDelimited(40, text);
    };
    // Returns the text only if field 40 is the single unknown field, so a field that was lost and
    // one that was written twice both fail the comparison.
    const auto kept = [](const google::protobuf::Message& message) {
        const google::protobuf::UnknownFieldSet& fields = message.GetReflection()->GetUnknownFields(message);
        return fields.field_count() == 1 && fields.field(0).number() == 40 ? fields.field(0).length_delimited()
                                                                           : std::string("(none)");
    };
    proto::AppModel model = MinimalModel();
    later(&model, "work");
    proto::SingingTrack sing;
    later(&sing, "sing track");
    proto::SingingPattern* pattern = AddStoredPattern(&model, &sing, 960);
    later(pattern, "sing pattern");
    proto::Note* note = pattern->add_note_list();
    note->set_width_pos(480);
    note->set_key_index(60);
    later(note, "note");
    Pack(&model, sing);
    WriteBytes(Path("clip.wav"), "RIFF");
    proto::AudioTrack audio;
    later(&audio, "audio track");
    proto::AudioPattern* clip = audio.add_pattern_list();
    clip->set_audio_file_path(Path("clip.wav").toStdString());
    clip->set_real_dur(10);
    clip->set_play_dur(10);
    later(clip, "audio pattern");
    Pack(&model, audio);

    std::shared_ptr<Work> work = LoadModel(model);
    ASSERT_NE(work, nullptr);
    auto loaded =
        std::static_pointer_cast<SingPattern>(std::static_pointer_cast<SingTrack>(work->GetTrack(0))->GetPattern(0));
    // The edit makes sure that the note is written from its current values. A save that just
    // passed the loaded bytes on would keep field 40 but fail the lyric check below.
    loaded->notes().constFirst()->set_lyric(QStringLiteral("啦"));
    ASSERT_TRUE(ProjectFileManager::Save(quorvel::CloneWork(work), Path("saved.qvp3")));

    proto::AppModel saved;
    // The saved file is parsed by the library and not by Load, because the unknown fields are
    // looked up on the messages themselves.
    ASSERT_TRUE(saved.ParseFromString(ReadBytes(Path("saved.qvp3")).toStdString()));
    EXPECT_EQ(kept(saved), "work");
    ASSERT_EQ(saved.track_list_size(), 2);
    proto::SingingTrack saved_sing;
    proto::AudioTrack saved_audio;
    ASSERT_TRUE(saved.track_list(0).UnpackTo(&saved_sing));
    ASSERT_TRUE(saved.track_list(1).UnpackTo(&saved_audio));
    EXPECT_EQ(kept(saved_sing), "sing track");
    ASSERT_EQ(saved_sing.pattern_list_size(), 1);
    EXPECT_EQ(kept(saved_sing.pattern_list(0)), "sing pattern");
    ASSERT_EQ(saved_sing.pattern_list(0).note_list_size(), 1);
    EXPECT_EQ(kept(saved_sing.pattern_list(0).note_list(0)), "note");
    EXPECT_EQ(saved_sing.pattern_list(0).note_list(0).lyric(), "啦");
    EXPECT_EQ(kept(saved_audio), "audio track");
    ASSERT_EQ(saved_audio.pattern_list_size(), 1);
    EXPECT_EQ(kept(saved_audio.pattern_list(0)), "audio pattern");
}

// --- routing by suffix -----------------------------------------------------------

TEST_F(ProjectFileTest, SuffixPicksTheReader) {
    WriteBytes(Path("score.json"), "not json");
    WriteBytes(Path("score.txt"), "not json");
    WriteBytes(Path("song.qvp"), "not an old project");
    WriteBytes(Path("song.QVP"), "not an old project");
    WriteBytes(Path("score.JSON"), "not json");
    // The contents are invalid for each reader, so the resulting code tells which one ran: 3 comes
    // from the JSON reader, for .txt as well, and an untouched -7 from the older import. Upper
    // case suffixes pick the same readers. A missing file gives 2 for .qvp, but 1 for .json and
    // for a name without a suffix.
    const std::pair<const char*, int> cases[] = {
        {"score.json", 3}, {"score.txt", 3}, {"score.JSON", 3}, {"missing.json", 1},
        {"song.qvp", -7},  {"song.QVP", -7}, {"missing.qvp", 2}, {"missing", 1},
    };
    for (const auto& [name, code] : cases) {
        WorksParseError error(-7);  // the older import leaves a failure's record alone
        EXPECT_FALSE(ProjectFileManager::Load(Path(name), &error)) << name;
        EXPECT_EQ(error.error_code, code) << name;
    }
}

}  // namespace
