/*
 * Covers tracks and the patterns they hold: identities, ownership, change flags, notes and the
 * per-tick curves of singing patterns. A pattern receives its id and its track's singer when it is
 * put into a track, and lookups afterwards go by that id or by object identity, not by equal
 * contents. Two separate flags record changes, one for content and one for geometry, so the tests
 * clear them before each step to see which one a setter raises. Curves hold one value more than
 * the pattern has ticks, with -1 marking an unset value.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "log_capture.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

using testing::GlogCapture;

TEST(TrackTest, NewTracks) {
    AudioTrack audio;
    EXPECT_EQ(audio.type(), Track::kAudio);
    EXPECT_EQ(audio.volume(), 0.7f);
    EXPECT_EQ(audio.pan(), 0.0f);
    EXPECT_FALSE(audio.mute() || audio.solo());
    EXPECT_TRUE(audio.name().isEmpty());
    EXPECT_EQ(audio.color(), "#50B9FA");
    EXPECT_TRUE(audio.IsEmpty());
    // A new track has no audio-side id yet; a negative number stands for that.
    EXPECT_LT(audio.audio_track_id(), 0);

    SingTrack sing("#EC8E59", "S");
    EXPECT_EQ(sing.type(), Track::kSing);
    EXPECT_EQ(sing.color(), "#EC8E59");
    EXPECT_EQ(sing.ai_singer_id(), "S");
    EXPECT_FALSE(sing.is_reverb_open() || sing.is_rap_track());
    EXPECT_EQ(sing.reverb_type(), 0);
    EXPECT_EQ(sing.reverb_db(), -18.0f);
    EXPECT_TRUE(SingTrack().ai_singer_id().isEmpty());
}

// A freed track or pattern must never share its identity with a live one.
TEST(TrackTest, IdentitiesAreNeverReused) {
    std::int64_t previous = AudioTrack().identity();
    for (int i = 0; i < 100; ++i) {
        const auto track = std::make_shared<AudioTrack>();
        const auto pattern = std::make_shared<SingPattern>(0, 10);
        // Both objects die at the end of each round, so their addresses may be handed out again.
        // The strictly rising chain holds only if tracks and patterns draw from one shared
        // counter.
        EXPECT_GT(track->identity(), previous);
        EXPECT_GT(pattern->identity(), track->identity());
        previous = pattern->identity();
    }
}

TEST(PatternTrackTest, AddPatternGivesIdentitiesAndSinger) {
    auto track = std::make_shared<SingTrack>("", "S");
    auto pattern = std::make_shared<SingPattern>(0, 100);
    EXPECT_EQ(pattern->id, PatternID());
    // New patterns start dirty, so the flag must be cleared for the later check to prove that
    // AddPattern raised it.
    pattern->is_dirty = false;
    track->AddPattern(pattern);
    EXPECT_EQ(pattern->singer_id(), "S");
    EXPECT_TRUE(pattern->is_dirty);
    EXPECT_EQ(pattern->id.track_id, track->identity());
    EXPECT_EQ(pattern->id.pattern_id, pattern->identity());
    EXPECT_EQ(track->GetPattern(track->pattern_count() - 1), pattern);
    EXPECT_EQ(track->GetPattern(1), nullptr);

    pattern->is_dirty = false;
    // Assigning the singer the track already has still marks its patterns dirty; there is no
    // shortcut for an equal value.
    track->set_ai_singer_id("S");
    EXPECT_TRUE(pattern->is_dirty);

    GlogCapture log;
    // Null is refused with a log entry, so the list holds one pattern as before.
    track->AddPattern(nullptr);
    EXPECT_EQ(track->pattern_count(), 1);
    EXPECT_EQ(log.Count(google::GLOG_INFO, "quorvel::PatternTrack::AddPattern pattern is nullptr"), 1);
}

TEST(PatternTrackTest, LookupsCompareObjects) {
    AudioTrack track;
    GlogCapture log;
    // An empty list is reported with a message of its own, distinct from the one for an id that is
    // not found.
    EXPECT_EQ(track.FindPatternById(5), nullptr);
    EXPECT_EQ(log.Count(google::GLOG_ERROR, "Pattern list is empty "), 1);

    auto clip = std::make_shared<AudioPattern>("a.wav", "clip", 0, 100, 0, 100);
    auto twin = std::make_shared<AudioPattern>("a.wav", "clip", 0, 100, 0, 100);
    track.AddPattern(clip);
    EXPECT_EQ(track.IndexOfPattern(twin), -1);
    EXPECT_EQ(track.FindPattern(clip->id), clip);
    // The twin has an identity from construction, but it was not added, so looking it up logs a
    // miss.
    EXPECT_EQ(track.FindPatternById(twin->identity()), nullptr);
    EXPECT_EQ(log.Count(google::GLOG_ERROR, "Cannot found pattern " + std::to_string(twin->identity())), 1);

    // Removing an object that is not in the track leaves the equal-valued clip in place.
    track.RemovePattern(twin);
    EXPECT_EQ(track.pattern_count(), 1);
    const PatternID kept = clip->id;
    track.RemovePattern(clip);
    EXPECT_TRUE(track.IsEmpty());
    // The id survives removal, so a pattern taken out can still be recognised by it.
    EXPECT_EQ(clip->id, kept);
}

TEST(PatternTrackTest, InsertPatternPutsAPatternBackInItsPlace) {
    SingTrack track(QStringLiteral("#000000"), QStringLiteral("singer"));
    auto first = std::make_shared<SingPattern>(0, 480);
    auto second = std::make_shared<SingPattern>(960, 480);
    track.AddPattern(first);
    track.AddPattern(second);
    track.RemovePattern(first);
    track.InsertPattern(0, first);
    // Order matters here: index 0 puts the pattern back before its neighbour, where a plain add
    // would append it.
    EXPECT_EQ(track.patterns(), (QList<std::shared_ptr<Pattern>>{first, second}));
    EXPECT_EQ(first->id.track_id, track.identity());
    EXPECT_EQ(first->singer_id(), QStringLiteral("singer"));
    auto late = std::make_shared<SingPattern>(1920, 480);
    track.InsertPattern(99, late);  // clamped to the end
    EXPECT_EQ(track.GetPattern(2), late);
}

TEST(SingPatternTest, SortingKeepsNotesThatStartTogetherInOrder) {
    SingPattern pattern(0, 7680);
    auto a = std::make_shared<Note>(480, 240, 60);
    auto b = std::make_shared<Note>(480, 120, 62);
    auto c = std::make_shared<Note>(960, 240, 64);
    for (const auto& note : {c, a, b}) {
        pattern.AddNote(note);
    }
    pattern.SortNotes();  // a full sort
    // a and b start on the same tick and were added in this order; an unstable sort could swap
    // them.
    EXPECT_EQ(pattern.notes(), (QList<std::shared_ptr<Note>>{a, b, c}));
    auto d = std::make_shared<Note>(480, 60, 65);
    pattern.AddNote(d);  // the last one alone out of place
    pattern.SortNotes();
    // The late arrival goes behind the notes sharing tick 480 but before c, just as a full stable
    // sort would place it.
    EXPECT_EQ(pattern.notes(), (QList<std::shared_ptr<Note>>{a, b, d, c}));
}

TEST(PatternIdTest, EqualityOrderAndLogText) {
    PatternID a{3, 4, 1, 9};
    PatternID b{3, 4, 2, 9};
    // The fields are, in order, pattern, track, audio track and audio pattern. The audio track
    // does not take part in equality, while the audio pattern does.
    EXPECT_EQ(a, b);
    b.audio_pattern_id = 10;
    EXPECT_NE(a, b);
    // The pattern number is compared before the track: -5 sorts first although its track number 99
    // is larger.
    EXPECT_TRUE((PatternID{-5, 99, 0, 0} < PatternID{3, 0, 0, 0}));
    std::ostringstream text;
    text << a;
    EXPECT_EQ(text.str(), "Track id 4, pattern id 3Audio track id 1, audio pattern id 9");
}

TEST(PatternTest, FlagsFollowTheSetters) {
    SingPattern pattern("A", 1920, 3840, 0, 3840);
    // A duration of 3840 needs 3841 values because both end ticks have one.
    EXPECT_EQ(pattern.curves()->size(), 3841);
    EXPECT_EQ(pattern.GetCurve(0)->count(-1.0f), 3841);
    EXPECT_EQ(pattern.rap_type(), SingPattern::kNotRap);
    EXPECT_TRUE(pattern.is_dirty && pattern.geometry_changed());
    EXPECT_EQ(pattern.name(), "A");
    EXPECT_EQ(SingPattern(0, 10).name(), "未命名");

    pattern.is_dirty = false;
    pattern.ExchangeGeometryChanged(false);
    pattern.set_play_pos(10);
    EXPECT_TRUE(pattern.is_dirty);
    // Moving the play window raises the content flag only; moving the pattern itself raises the
    // geometry flag only.
    EXPECT_FALSE(pattern.geometry_changed());
    pattern.is_dirty = false;
    pattern.set_real_pos(5);
    EXPECT_FALSE(pattern.is_dirty);
    // The call stores the new value and returns the old one, so this line both reads the flag and
    // clears it for the setters below.
    EXPECT_TRUE(pattern.ExchangeGeometryChanged(false));
    pattern.set_name("B");
    pattern.set_is_mute(true);
    pattern.set_sing_method_id("m");
    pattern.set_rap_type(1);
    EXPECT_FALSE(pattern.is_dirty || pattern.geometry_changed());
    // The audible range starts at the pattern's position plus the window's offset: 5 + 10 = 15.
    EXPECT_EQ(pattern.PlayStartTick(), 15);
    EXPECT_EQ(pattern.PlayEndTick(), 15 + 3840);
}

TEST(SingPatternTest, RealDurFitsTheCurves) {
    SingPattern pattern("A", 1920, 3840, 0, 3840);
    (*pattern.GetCurve(1))[3840] = 0.5f;
    pattern.is_dirty = false;
    // Growing from 3840 to 4000 ticks appends 160 unset values, at indices 3841 to 4000, to all
    // three curves. Existing values keep their index, and the content flag stays clear.
    pattern.set_real_dur(4000);
    EXPECT_EQ(pattern.real_dur(), 4000);
    EXPECT_FALSE(pattern.is_dirty);
    for (int type = 0; type < 3; ++type) {
        const QList<float>& curve = *pattern.GetCurve(type);
        ASSERT_EQ(curve.size(), 4001);
        EXPECT_EQ(curve.mid(3841).count(-1.0f), 160);
    }
    EXPECT_EQ(pattern.GetCurve(1)->at(3840), 0.5f);
    pattern.set_real_dur(100);
    // Shrinking cuts the curves to 100 + 1 values.
    EXPECT_EQ(pattern.curves()->size(), 101);
}

TEST(SingPatternTest, NotesAndLookups) {
    SingPattern pattern(0, 5000);
    auto late = std::make_shared<Note>(960, 240, 60);
    auto early = std::make_shared<Note>(480, 480, 60);
    pattern.AddNote(late);
    pattern.AddNote(early);
    pattern.SortNotes();
    EXPECT_EQ(pattern.NoteRef(0), early);
    EXPECT_EQ(pattern.IndexOfNote(late), 1);
    // Both ends of a note are inclusive, so tick 960 belongs to two notes and the earlier in the
    // list wins. This relies on the sort above, since early was added last.
    EXPECT_EQ(pattern.NoteAt(960), early);  // ends where the next begins
    EXPECT_EQ(pattern.NoteAt(1200), late);
    EXPECT_EQ(pattern.NoteAt(1201), nullptr);
    // The tolerance widens the note on both sides and is itself inclusive: 1200 + 10 still hits,
    // as does 480 - 10.
    EXPECT_EQ(pattern.NoteNear(1210, 10), late);
    EXPECT_EQ(pattern.NoteNear(470, 10), early);

    pattern.is_dirty = false;
    // A note with equal values is a different object and removes nothing, yet the pattern is
    // marked dirty all the same.
    pattern.RemoveNote(std::make_shared<Note>(480, 480, 60));
    EXPECT_TRUE(pattern.is_dirty);
    EXPECT_EQ(pattern.note_count(), 2);
    pattern.RemoveNote(early);
    EXPECT_EQ(pattern.note_count(), 1);
}

TEST(SingPatternTest, LyricsAndDescription) {
    SingPattern pattern(0, 5000);
    for (const char* lyric : {"hello", "你", "好", "world"}) {
        auto note = std::make_shared<Note>(0, 10, 60);
        note->set_lyric(QString::fromUtf8(lyric));
        pattern.AddNote(note);
    }
    // The first argument is the index of the first note to include. The flag puts a space after
    // Latin words but not after Chinese characters, so a trailing space remains after "world".
    EXPECT_EQ(pattern.LyricsText(0, true), "hello 你好world ");
    EXPECT_EQ(pattern.LyricsText(0, false), "hello你好world");
    EXPECT_EQ(pattern.LyricsText(1, false), "你好world");
    EXPECT_TRUE(pattern.LyricsText(4, true).isEmpty());
    // set_lyric changes only the left half of each pair; the right half keeps its default "la".
    EXPECT_EQ(pattern.Describe(), " 未命名:  hello=la 你=la 好=la world=la");
}

TEST(SingPatternTest, CurveCopiesAndSlices) {
    SingPattern pattern(0, 10);
    (*pattern.GetCurve(0))[2] = 60.0f;
    const QList<float> copy = pattern.CopyCurve(0);
    pattern.ResetPitchCurve();
    // The copy was taken before the reset and must not share storage with the live curve.
    EXPECT_EQ(copy[2], 60.0f);
    EXPECT_EQ(pattern.GetCurve(0)->count(-1.0f), 11);

    // This range gives null and not an empty list, so callers have to test the pointer before use.
    EXPECT_EQ(pattern.CurveSlice(10, 5), nullptr);
    const auto slice = pattern.CurveSlice(8, 50);
    ASSERT_NE(slice, nullptr);
    // The curve has indices 0 to 10, so the slice from 8 is cut to indices 8 and 9.
    EXPECT_EQ(slice->size(), 2);  // never the last value

    auto other = std::make_shared<SingPattern>(0, 10);
    (*other->GetCurve(2))[10] = 1.25f;
    pattern.CopyCurvesFrom(other);
    EXPECT_EQ(pattern.GetCurve(2)->at(10), 1.25f);
}

TEST(SingPatternTest, FragmentStatesAndVisibleArea) {
    SingPattern pattern(0, 10);
    // Flagging an unknown fragment does not create an entry; the state has to be set before it can
    // be flagged as done.
    pattern.FlagFragment(7);
    EXPECT_TRUE(pattern.fragment_states().isEmpty());
    pattern.SetFragmentState(7, 0.5, 1.5, false);
    pattern.FlagFragment(7);
    EXPECT_TRUE(pattern.fragment_states().value(7).done);
    pattern.ClearFragmentStates();
    EXPECT_TRUE(pattern.fragment_states().isEmpty());

    EXPECT_EQ(pattern.visible_area().left, -1);
    EXPECT_EQ(pattern.visible_area().second_bound, -1.0);
    pattern.SetVisibleArea(1, 2, 3.5, 4.5);
    EXPECT_EQ(pattern.visible_area().right, 2);
    EXPECT_EQ(pattern.visible_area().first_bound, 3.5);
}

TEST(AudioPatternTest, WaveformIsSharedByCopiesAndLeavesTheFlags) {
    AudioPattern clip("a.wav", "", 0, 100, 10, 50);
    EXPECT_EQ(clip.type(), Pattern::kAudio);
    EXPECT_EQ(clip.waveform_count(), 0);
    clip.is_dirty = false;
    // Neither the tone shift nor the waveform setters touch the content flag, so loading a
    // waveform does not make the clip look edited.
    clip.set_rising_falling_tone(-2.0f);
    const auto wave = std::make_shared<SampleVectorsWaveform>(std::vector<std::vector<float>>{{0.1f, 0.2f}, {0.3f, 0.4f}});
    clip.SetWaveform(wave);
    clip.set_waveform_ready(true);
    clip.set_waveform_sample_rate(100);
    EXPECT_FALSE(clip.is_dirty);
    EXPECT_EQ(clip.waveform_count(), 2);
    const auto copy = std::static_pointer_cast<AudioPattern>(clip.Clone());
    // Pointers are compared, which proves that the clone shares the sample data instead of
    // duplicating it.
    EXPECT_EQ(copy->waveform(), clip.waveform());
    EXPECT_EQ(copy->waveform_sample_rate(), 100);
}

}  // namespace
}  // namespace quorvel
