/*
 * Checks how two kinds of input become a Work: binary older projects and JSON scores. Each fixture
 * has an Import helper that runs the importer with the fake dictionary and checks the error
 * record, so a test body only has to look at the resulting work. The record starts at -7 to show
 * whether the importer wrote to it. The older importer leaves it alone on failure, while the JSON
 * importer stores a code there. Times in the results are in ticks, 480 to a quarter note.
 */
#include "project_test_support.h"

#include "works/bean/beat.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/tempo.h"
#include "works/bean/tone.h"
#include "works/bean/work.h"
#include "works/project/json_score_importer.h"
#include "works/project/old_project_importer.h"
#include "works/project/project_file_manager.h"
#include "works/project/qnrbf/qnrbf_stream.h"
#include "works/project/qnrbf/qv_other_track.h"
#include "works/project/qnrbf/qv_singing_track.h"

#include <gtest/gtest.h>

namespace {

using quorvel::JsonScoreImporter;
using quorvel::Note;
using quorvel::OldProjectImporter;
using quorvel::SingPattern;
using quorvel::SingTrack;
using quorvel::Work;
using quorvel::WorksParseError;
using quorvel::testing::FakeReadings;

// Returns the first pattern of the chosen track. The casts are unchecked, so the caller must pass
// a non-null work whose track is a singing track with at least one pattern.
std::shared_ptr<SingPattern> OnlyPattern(const std::shared_ptr<Work>& work, int track = 0) {
    return std::static_pointer_cast<SingPattern>(
        std::static_pointer_cast<SingTrack>(work->GetTrack(track))->GetPattern(0));
}

// --- older projects --------------------------------------------------------------

class OldProjectImportTest : public ::testing::Test {
protected:
    // The smallest song the importer accepts: 120 bpm and 4/4 from the start, with no tracks.
    // Tests change one thing at a time from here.
    static QNrbf::QvAppModel Model() {
        QNrbf::QvAppModel model;
        model.tempos = {{0, 12000}};
        model.time_signatures = {{0, 4, 4}};
        return model;
    }

    // Each note is given as start, length, pitch, lyric and marker; a marker other than 0 matters
    // to the import.
    static std::shared_ptr<QNrbf::QvSingingTrack> Track(QList<QNrbf::QvNote> notes) {
        auto track = std::make_shared<QNrbf::QvSingingTrack>();
        track->volume = 0.5;
        track->name = QStringLiteral("旧轨");
        track->notes = std::move(notes);
        return track;
    }

    // The magic is a parameter so that a test can write a well-formed stream under the wrong one.
    static QByteArray Encode(const QNrbf::QvAppModel& model, const QString& magic = QStringLiteral("QVPF")) {
        QByteArray bytes;
        QNrbfStream out(&bytes, QIODevice::WriteOnly);
        out << magic << QStringLiteral("2.0");
        out << model;
        return bytes;
    }

    std::shared_ptr<Work> Import(const QNrbf::QvAppModel& model) {
        WorksParseError error(-7);
        auto work = OldProjectImporter(readings_.Make()).Import(Encode(model), &error);
        // Success must set the code to 0; failure must leave the -7 in place. This runs on each
        // import, so tests that expect null check the record as well.
        EXPECT_EQ(error.error_code, work ? 0 : -7);
        return work;
    }

    FakeReadings readings_;
};

TEST_F(OldProjectImportTest, UnreadableBytesLeaveTheRecordAlone) {
    const QByteArray good = Encode(Model());
    // One case fails on the magic, one runs out of bytes in the middle of the model, and one has
    // nothing to read at all.
    const QByteArray cases[] = {
        Encode(Model(), QStringLiteral("QVPX")),
        good.left(good.size() - 2),
        QByteArray(),
    };
    for (const QByteArray& bytes : cases) {
        WorksParseError error(-7);
        EXPECT_FALSE(OldProjectImporter(readings_.Make()).Import(bytes, &error));
        EXPECT_EQ(error.error_code, -7);
    }
}

TEST_F(OldProjectImportTest, ImportsSingingTracksWithFixedSettings) {
    QNrbf::QvAppModel model = Model();
    model.tempos.append({1920, 9000});
    // Three list entries give a single imported track: the null one and the one of another kind
    // are dropped. The second note has marker 3, which keeps it out of the pattern.
    model.tracks = {nullptr, Track({{0, 480, 72, QStringLiteral("你"), 0}, {480, 480, 74, QStringLiteral("好"), 3}}),
                    std::make_shared<QNrbf::QvOtherTrack>(1)};
    const auto work = Import(model);
    ASSERT_TRUE(work);
    ASSERT_EQ(work->tempo_count(), 2);
    EXPECT_FLOAT_EQ(work->GetTempo(1)->bpm(), 90.0f);
    EXPECT_EQ(work->GetTone(0)->text(), QStringLiteral("-"));
    EXPECT_FLOAT_EQ(work->master().volume(), 1.0f);
    EXPECT_EQ(work->loop_start(), 0);
    // Four bars of 4/4: 4 * 4 * 480 = 7680. The loop does not follow the notes, which end at 960
    // here.
    EXPECT_EQ(work->loop_end(), 7680);
    ASSERT_EQ(work->track_count(), 1);
    auto track = std::static_pointer_cast<SingTrack>(work->GetTrack(0));
    EXPECT_EQ(track->ai_singer_id(), QStringLiteral("f532206c-47de-4103-9017-cbb91b3f9366"));
    EXPECT_FLOAT_EQ(track->volume(), 0.5f);
    EXPECT_EQ(track->name(), QStringLiteral("旧轨"));
    EXPECT_FALSE(track->color().isEmpty());
    const auto pattern = OnlyPattern(work);
    ASSERT_EQ(pattern->note_count(), 1);  // the marked note is skipped
    // Stored pitches sit an octave above the key index: 72 becomes 60.
    EXPECT_EQ(pattern->NoteRef(0)->key_index(), 60);
    EXPECT_EQ(pattern->NoteRef(0)->pronouncing(), QStringLiteral("ni"));
    EXPECT_EQ(pattern->NoteRef(0)->validate_state(), Note::kValid);
}

TEST_F(OldProjectImportTest, LyricsKeepHanCharactersAndPairReadingsInContext) {
    struct Case {
        QList<QString> lyrics;
        QList<QString> expected_lyrics;
        QList<QString> expected_pronunciations;
    };
    const Case cases[] = {
        // Pairs read in context: 行 after 银 is hang.
        {{"银", "行"}, {"银", "行"}, {"yin", "hang"}},
        // Latin letters go, letters only become 啦; "-" stays and takes its own entry.
        {{"ab你", "xyz", "-"}, {"你", "啦", "-"}, {"ni", "la", ""}},
        // Two characters in one note: counts differ, the per-note readings stay.
        {{"银行", "你"}, {"银行", "你"}, {"yin", "ni"}},
    };
    // Why the third case gives yin: the dictionary finds three readings in 银行你 for two notes, so
    // they cannot be paired off. Each note is then read alone, and 银行 gives yin, hang, of which
    // the single reading is the first. In the second case the cleaned lyrics 你, 啦 and - give three
    // entries for three notes, the last one empty because the dictionary does not know the dash.
    for (const Case& c : cases) {
        QList<QNrbf::QvNote> notes;
        for (int i = 0; i < c.lyrics.size(); ++i) {
            // Notes follow each other without gaps, and marker 0 keeps them all in the pattern, so
            // note i matches lyric i.
            notes.append({i * 480, 480, 72, c.lyrics[i], 0});
        }
        QNrbf::QvAppModel model = Model();
        model.tracks = {Track(notes)};
        const auto pattern = OnlyPattern(Import(model));
        ASSERT_EQ(pattern->note_count(), c.lyrics.size());
        for (int i = 0; i < c.lyrics.size(); ++i) {
            EXPECT_EQ(pattern->NoteRef(i)->GetLyric(), c.expected_lyrics[i]) << c.lyrics.join(',').toStdString();
            EXPECT_EQ(pattern->NoteRef(i)->pronouncing(), c.expected_pronunciations[i])
                << c.lyrics.join(',').toStdString();
        }
    }
}

// Every pattern is as long as the latest note end of its own and all earlier
// tracks, wherever that note stands in the list.
TEST_F(OldProjectImportTest, PatternsAreSizedByTheLatestNoteEnd) {
    QNrbf::QvAppModel model = Model();
    // In the first track the later-starting note ends at 300 and the earlier one at 1000, so
    // taking the last note would give the wrong length. The second track ends at 800 by itself but
    // takes over the 1000.
    model.tracks = {Track({{0, 1000, 72, QStringLiteral("你"), 0}, {100, 200, 72, QStringLiteral("你"), 0}}),
                    Track({{0, 800, 72, QStringLiteral("你"), 0}})};
    const auto work = Import(model);
    ASSERT_EQ(work->track_count(), 2);
    EXPECT_EQ(OnlyPattern(work, 0)->real_dur(), 1000);
    EXPECT_EQ(OnlyPattern(work, 1)->real_dur(), 1000);
    EXPECT_EQ(OnlyPattern(work, 1)->play_dur(), 1000);
    // The work runs 480 ticks past the longest pattern: 1000 + 480 = 1480. Without tracks only the
    // 480 remain, as checked below.
    EXPECT_EQ(work->duration(), 1480);

    model.tracks.clear();
    EXPECT_EQ(Import(model)->duration(), 480);
}

TEST_F(OldProjectImportTest, PitchPointsMoveOneBarEarlier) {
    QNrbf::QvAppModel model = Model();
    auto track = Track({{0, 1920, 72, QStringLiteral("你"), 0}});
    // Positions lose 1920 ticks, one 4/4 bar, so 1921 lands on index 1. The expected values fit
    // value / 100 - 11: 7100 gives 60, 1100 gives 0 and 1000 gives -1. Note pitches shift by 12
    // instead, so the two conversions must not be merged.
    track->pitch_points = QList<QNrbf::QvPitchPoint>{{1920, 7000}, {1921, 7100}, {1922, 1100}, {1923, 1000}};
    auto plain = Track({{0, 1920, 72, QStringLiteral("你"), 0}});
    model.tracks = {track, plain};
    const auto work = Import(model);
    const QList<float> pitch = OnlyPattern(work, 0)->CopyCurve(0);
    EXPECT_EQ(pitch[0], -1.0f);  // the point at 1920 lands on 0 and is dropped
    EXPECT_EQ(pitch[1], 60.0f);
    EXPECT_EQ(pitch[2], -1.0f);  // 0.0 is no pitch
    EXPECT_EQ(pitch[3], -1.0f);
    // This track never sets pitch_points, so its whole curve must hold -1, the value for no pitch.
    const QList<float> unset = OnlyPattern(work, 1)->CopyCurve(0);
    EXPECT_TRUE(std::all_of(unset.cbegin(), unset.cend(), [](float v) { return v == -1.0f; }));
}

TEST_F(OldProjectImportTest, ImpossibleSongListsGiveNull) {
    // Each change breaks one rule of an otherwise good song. A tempo of 2999 is 29.99 bpm, just
    // under 30. The note length of 2000000000 is still below the signed 32-bit limit of
    // 2147483647, yet the import must refuse it.
    const std::function<void(QNrbf::QvAppModel*)> changes[] = {
        [](QNrbf::QvAppModel* m) { m->tempos.clear(); },
        [](QNrbf::QvAppModel* m) { m->time_signatures.clear(); },
        [](QNrbf::QvAppModel* m) { m->tempos[0].value = 0; },
        [](QNrbf::QvAppModel* m) { m->tempos[0].value = 2999; },
        [](QNrbf::QvAppModel* m) { m->time_signatures[0].denominator = 0; },
        [](QNrbf::QvAppModel* m) { m->time_signatures[0].numerator = 0; },
        [](QNrbf::QvAppModel* m) { m->tracks = {Track({{0, 2000000000, 72, QStringLiteral("你"), 0}})}; },
    };
    for (const auto& change : changes) {
        // Starts from a fresh model each time, so that one change cannot hide the effect of the
        // next.
        QNrbf::QvAppModel model = Model();
        change(&model);
        EXPECT_FALSE(Import(model));
    }
}

// --- JSON scores -----------------------------------------------------------------

class JsonScoreImportTest : public ::testing::Test {
protected:
    // An expected code of 0 means a work must come back, and any other code means null. The record
    // starts at -7, so an importer that forgets to write it fails here even when the result is
    // right.
    std::shared_ptr<Work> Import(const QByteArray& json, int expected_code = 0) {
        WorksParseError error(-7);
        auto work = JsonScoreImporter(readings_.Make()).Import(json, &error);
        EXPECT_EQ(error.error_code, expected_code) << json.toStdString();
        EXPECT_EQ(work != nullptr, expected_code == 0) << json.toStdString();
        return work;
    }

    // Passes a failed import on as null instead of letting OnlyPattern dereference it, so a test
    // can assert on the result.
    std::shared_ptr<SingPattern> Pattern(const QByteArray& json) {
        const auto work = Import(json);
        return work ? OnlyPattern(work) : nullptr;
    }

    // The importer's callbacks point into this member, so it has to live as long as the fixture.
    // Each test gets a new fixture, so list_calls starts at 0.
    FakeReadings readings_;
};

TEST_F(JsonScoreImportTest, OneNoteScoreBuildsTheWork) {
    const auto work = Import(R"({"utterances":[[{"position":4,"duration":4,"pitch":"A4","text":"你"}]]})");
    ASSERT_TRUE(work);
    ASSERT_EQ(work->tempo_count(), 1);
    EXPECT_FLOAT_EQ(work->GetTempo(0)->bpm(), 120.0f);
    // With no bar settings in the score, a bar is a single quarter note.
    EXPECT_EQ(work->GetBeat(0)->numerator(), 1);
    EXPECT_EQ(work->GetBeat(0)->denominator(), 4);
    EXPECT_EQ(work->GetTone(0)->text(), QStringLiteral("C大调"));
    ASSERT_EQ(work->track_count(), 1);
    auto track = std::static_pointer_cast<SingTrack>(work->GetTrack(0));
    EXPECT_EQ(track->color(), QStringLiteral("#EC8E59"));
    EXPECT_EQ(track->ai_singer_id(), QStringLiteral("f532206c-47de-4103-9017-cbb91b3f9366"));
    const auto pattern = OnlyPattern(work);
    ASSERT_EQ(pattern->note_count(), 1);
    const auto& note = pattern->NoteRef(0);
    // Starts count from the earliest entry of the score, so the note at position 4 begins at 0.
    // Its duration of 4 becomes 4 * 120 = 480 ticks.
    EXPECT_EQ(note->start(), 0);
    EXPECT_EQ(note->width(), 480);
    EXPECT_EQ(note->key_index(), 69);
    EXPECT_EQ(note->GetLyric(), QStringLiteral("你"));
    EXPECT_EQ(note->pronouncing(), QStringLiteral("ni"));
    // The note ends at 480 but the pattern is 1440 long, so a short score does not shrink its
    // pattern to the notes. The work adds another 480 after that.
    EXPECT_EQ(pattern->real_dur(), 1440);
    EXPECT_EQ(pattern->play_dur(), 1440);
    EXPECT_EQ(work->duration(), 1920);
}

// The program's own dictionary fills the reading through the public entry point.
TEST(JsonScoreDictionary, FillsMissingPinyin) {
    WorksParseError error(-7);
    const auto work = quorvel::ProjectFileManager::ImportJsonScore(
        R"({"utterances":[[{"position":4,"duration":4,"pitch":"A4","text":"你"}]]})", &error);
    ASSERT_TRUE(work);
    EXPECT_EQ(error.error_code, 0);
    EXPECT_EQ(OnlyPattern(work)->NoteRef(0)->pronouncing(), QStringLiteral("ni"));
}

TEST_F(JsonScoreImportTest, FailuresGiveTheirCodes) {
    // Code 3 means the text is not a JSON object, 4 that no note is left, 7 that the bpm is out of
    // range and 5 that bar settings or positions are unusable. An empty object counts as a note,
    // so [[{}]] gets past code 4 and reaches the later checks, while a lone rest does not. The
    // 1e300 row needs its second entry at 0, because starts are measured from the earliest entry.
    const std::pair<const char*, int> cases[] = {
        {"not json", 3},
        {"[1, 2]", 3},
        {R"({"utterances":[]})", 4},
        {R"({"utterances":[[], []]})", 4},
        {R"({"utterances":"x"})", 4},
        {R"({})", 4},
        {R"({"utterances":[[{"pitch":"rest"}]]})", 4},
        {R"({"bpm":29.9,"utterances":[[{}]]})", 7},
        {R"({"bpm":400.1,"utterances":[[{}]]})", 7},
        {R"({"bpm":400,"utterances":[[{}]]})", 0},
        {R"({"n_beats_one_measure":0,"utterances":[[{}]]})", 5},
        {R"({"n_measure":-3,"utterances":[[{}]]})", 5},
        {R"({"utterances":[[{"position":1e300}, {"position":0}]]})", 5},
    };
    for (const auto& [json, code] : cases) {
        Import(json, code);
    }
}

TEST_F(JsonScoreImportTest, PositionsUseAQuarterOfTheBeatUnit) {
    struct Case {
        const char* json;
        int note;
        int start;
    };
    // A position step is a quarter of the beat unit: 120 ticks for the default quarter note and 60
    // for an eighth. So 8 eighth-note steps give 8 * 60 = 480, and 1.5 default steps give 180. In
    // the second row the rest makes no note but still sets the origin, which leaves the note at
    // 480 instead of 0.
    const Case cases[] = {
        {R"({"beat_unit":"eighth","utterances":[[{"position":0},{"position":8}]]})", 1, 480},
        {R"({"utterances":[[{"position":0,"pitch":"rest"},{"position":4}]]})", 0, 480},
        {R"({"utterances":[[{"position":0},{"position":1.5}]]})", 1, 180},
        {R"({"utterances":[[{"position":8}],[{"position":4}]]})", 1, 480},  // sorted across utterances
    };
    for (const Case& c : cases) {
        const auto pattern = Pattern(c.json);
        // The count check guards NoteRef, so a missing note fails with its JSON shown rather than
        // reading out of range.
        ASSERT_TRUE(pattern && pattern->note_count() > c.note) << c.json;
        EXPECT_EQ(pattern->NoteRef(c.note)->start(), c.start) << c.json;
    }
}

TEST_F(JsonScoreImportTest, PitchNamesAndLyrics) {
    const auto pattern = Pattern(R"({"utterances":[[
        {"position":0,"pitch":"C#4/Db4","text":"你","pinyin":"ni"},
        {"position":1,"pitch":"Db4","text":"你好","pinyin":"ni"},
        {"position":2,"pitch":"c4","text":"a","pinyin":"ni"},
        {"position":3,"text":"〇","pinyin":"ni"},
        {"position":4,"text":"𠀀","pinyin":"ni"},
        {"position":5,"is_slur":true,"text":"你","pinyin":"ni"}]]})");
    ASSERT_TRUE(pattern);
    ASSERT_EQ(pattern->note_count(), 6);
    // The sharp/flat double name gives 61, but Db4 alone and lower-case c4 are not recognised and
    // give 0. A note without a pitch gets 72, so 0 and 72 stand for different cases.
    const int keys[] = {61, 0, 0, 72, 72, 72};
    // A lyric is kept only when it is one accepted Han character. Two characters, a Latin letter,
    // 〇 and 𠀀, which takes two UTF-16 units in a QString, all become 啦. The slur overrides its own
    // text with a dash.
    const char* lyrics[] = {"你", "啦", "啦", "啦", "啦", "-"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pattern->NoteRef(i)->key_index(), keys[i]) << i;
        EXPECT_EQ(pattern->NoteRef(i)->GetLyric(), QString::fromUtf8(lyrics[i])) << i;
    }
    // The slur wins over the given pinyin too: ni is replaced by the dash.
    EXPECT_EQ(pattern->NoteRef(5)->pronouncing(), QStringLiteral("-"));
    EXPECT_EQ(readings_.list_calls, 0);  // every note had its pinyin

    // A slur on the first note is ignored.
    const auto first = Pattern(R"({"utterances":[[{"is_slur":true,"text":"你","pinyin":"ni"}]]})");
    EXPECT_EQ(first->NoteRef(0)->GetLyric(), QStringLiteral("你"));
}

// Missing pinyin (and a given "la") is filled from the readings of all recorded
// lyrics in context; other given pinyin and slur notes keep theirs.
TEST_F(JsonScoreImportTest, MissingPinyinIsReadInContext) {
    // In position order 行 directly follows 银, so reading the lyrics together gives hang, where 行
    // alone would give xing. The spelling nii is not in the dictionary, so finding it later proves
    // that given pinyin was kept.
    const auto pattern = Pattern(R"({"utterances":[[
        {"position":1,"duration":1,"text":"银"},
        {"position":2,"duration":1,"text":"行","pinyin":"la"},
        {"position":3,"duration":1,"text":"你","pinyin":"nii"},
        {"position":4,"duration":1,"is_slur":true},
        5]]})");
    ASSERT_TRUE(pattern);
    ASSERT_EQ(pattern->note_count(), 5);
    // The bare number sorts as position 0: a note of length 0, key 72, lyric 啦.
    int number = -1;
    // Finds the bare number's note by its zero width, since the others last one step of 120 ticks.
    // This avoids relying on its place in the list.
    for (int i = 0; i < 5; ++i) {
        if (pattern->NoteRef(i)->width() == 0) {
            number = i;
        }
    }
    ASSERT_GE(number, 0);
    EXPECT_EQ(pattern->NoteRef(number)->GetLyric(), QStringLiteral("啦"));
    EXPECT_EQ(pattern->NoteRef(number)->pronouncing(), QStringLiteral("la"));
    // Looks a note up by lyric, which works because the lyrics in this score all differ. A lyric
    // that is not found gives an empty string, which fails the comparisons below.
    auto pronunciation_of = [&](const QString& lyric) {
        for (int i = 0; i < pattern->note_count(); ++i) {
            if (pattern->NoteRef(i)->GetLyric() == lyric) {
                return pattern->NoteRef(i)->pronouncing();
            }
        }
        return QString();
    };
    EXPECT_EQ(pronunciation_of(QStringLiteral("行")), QStringLiteral("hang"));
    EXPECT_EQ(pronunciation_of(QStringLiteral("你")), QStringLiteral("nii"));
    EXPECT_EQ(pronunciation_of(QStringLiteral("-")), QStringLiteral("-"));
    // One call for the whole score: separate calls per note would lose the context that turns 行
    // into hang.
    EXPECT_EQ(readings_.list_calls, 1);
}

TEST_F(JsonScoreImportTest, PatternEndsAtTheLatestNote) {
    // The first note ends at 40 * 120 = 4800, the second at 8 * 120 = 960, so the pattern has to
    // follow the latest end and not the last note.
    const auto work = Import(R"({"n_measure":1,"utterances":[[
        {"position":0,"duration":40},{"position":4,"duration":4}]]})");
    const auto pattern = OnlyPattern(work);
    EXPECT_EQ(pattern->real_dur(), 4800);
    EXPECT_EQ(pattern->play_dur(), 4800);
    // The same 480 ticks are added after the pattern: 4800 + 480 = 5280.
    EXPECT_EQ(work->duration(), 5280);
    // A bpm given as text does not fail the import; the result is 120, which is also the tempo of
    // a score that names none.
    EXPECT_FLOAT_EQ(Import(R"({"bpm":"120","utterances":[[{}]]})")->GetTempo(0)->bpm(), 120.0f);
}

}  // namespace
