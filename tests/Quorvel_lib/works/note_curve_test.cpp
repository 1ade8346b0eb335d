/*
 * Checks the editing data below a pattern: single notes with their vibrato, the container of three
 * per-tick curves, and the conversion between pitch and frequency. In the curves -1 marks a tick
 * without a value, and a curve that was never written reads as -1 throughout without owning
 * storage. Several tests therefore check two things at once, the values a curve shows and whether
 * it still counts as unset. Others change a source after copying it, to prove that the copy stands
 * alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "log_capture.h"
#include "util/pitch_util.h"
#include "works/bean/curve_container.h"
#include "works/bean/note.h"
#include "works/bean/unset_curve.h"

namespace quorvel {
namespace {

using testing::GlogCapture;

TEST(NoteTest, NewNote) {
    Note note(0, 480, 60);
    EXPECT_EQ(note.GetLyric(), "啦");
    EXPECT_EQ(note.pronouncing(), "la");
    EXPECT_EQ(note.validate_state(), Note::kNotValidated);
    EXPECT_EQ(note.tone(), 1);
    // The pitch fields use -1 for no value, since 0 is a pitch of its own.
    EXPECT_EQ(note.left_pitch, -1.0f);
    EXPECT_EQ(note.right_pitch, -1.0f);
    EXPECT_EQ(note.predicted_left_pitch, -1.0f);
    EXPECT_EQ(note.predicted_right_pitch, -1.0f);
    EXPECT_EQ(note.rap_base_pitch(), -1);
    EXPECT_EQ(note.ConsonantLen() + note.SpLen() + note.user_consonant_len() + note.user_sp_len(), 0);
    EXPECT_FALSE(note.flag() || note.HasVibrato() || note.IsValid());
    EXPECT_EQ(Note(960, 240, 60).NoteEndTick(), 1200);
}

TEST(NoteTest, UserValuesOverAutomaticOnes) {
    Note note(0, 480, 60);
    note.set_consonant_len(30);
    note.set_sp_len(200);
    struct Case {
        int user;
        int consonant;
        int breath;
    };
    // A user value of 0 means none was set, so the automatic one shows through. The two lengths
    // treat negative values differently: -5 is ignored for the consonant, which stays at 30, but
    // is returned as it is for the breath.
    for (const Case& c : {Case{0, 30, 200}, Case{12, 12, 12}, Case{96, 96, 96}, Case{-5, 30, -5}}) {
        note.SetUserConsonantLen(c.user);
        note.set_user_sp_len(c.user);
        EXPECT_EQ(note.ConsonantLen(), c.consonant) << c.user;
        EXPECT_EQ(note.SpLen(), c.breath) << c.user;
    }
    note.predicted_left_pitch = 60.0f;
    note.predicted_right_pitch = 62.0f;
    // Setting the length drops both predicted pitches even when the value doesn't change, so
    // callers can't count on a repeated set having no effect.
    note.SetUserConsonantLen(note.user_consonant_len());
    EXPECT_EQ(note.predicted_left_pitch, -1.0f);
    EXPECT_EQ(note.predicted_right_pitch, -1.0f);
}

TEST(NoteTest, SlurAndEmptyText) {
    struct Case {
        const char* lyric;
        const char* pronouncing;
        bool slur;
        bool empty;
    };
    // A dash at the start of the lyric makes a slur, and so does a dash as the pronunciation; a
    // dash at the end, as in "a-", doesn't. A lyric of one space isn't empty, because the text
    // isn't trimmed.
    for (const Case& c : {Case{"-", "la", true, false}, Case{"-ah", "a", true, false}, Case{"啦", "-", true, false},
                          Case{"a-", "a", false, false}, Case{"", "", false, true}, Case{" ", "", false, false}}) {
        Note note(0, 10, 60);
        note.set_lyric(QString::fromUtf8(c.lyric));
        note.set_pronouncing(QString::fromUtf8(c.pronouncing));
        EXPECT_EQ(note.IsSlur(), c.slur) << c.lyric << "/" << c.pronouncing;
        EXPECT_EQ(note.IsTextEmpty(), c.empty) << c.lyric << "/" << c.pronouncing;
    }
}

TEST(NoteTest, VibratoPresenceAndCopies) {
    Note note(0, 480, 60);
    struct Case {
        float end;
        bool has;
    };
    // Presence hangs on the end percentage with a small tolerance: 1e-7 still counts as zero, 2e-7
    // doesn't. Setting it back to 0 takes the vibrato away again.
    for (const Case& c : {Case{1e-7f, false}, Case{2e-7f, true}, Case{0.0f, false}}) {
        note.vibrato()->set_end_percent(c.end);
        EXPECT_EQ(note.HasVibrato(), c.has) << c.end;
    }
    auto source = std::make_shared<Note>(0, 480, 60);
    source->vibrato()->Set(0.1f, 0.9f, 5.0f, 1.0f, 0.5f, 0.2f, 0.8f, 0.3f, 0.4f);
    const auto own = note.vibrato();
    // Copying from null changes nothing; it doesn't reset the note's vibrato.
    note.CopyVibratoFrom(nullptr);
    EXPECT_EQ(note.vibrato()->freq(), 0.0f);
    note.CopyVibratoFrom(source);
    // The values are copied into the note's existing vibrato object, so a pointer fetched earlier
    // stays current.
    EXPECT_EQ(note.vibrato(), own);
    EXPECT_EQ(note.vibrato()->release_vol(), 0.4f);
    source->vibrato()->set_freq(7.0f);
    EXPECT_EQ(note.vibrato()->freq(), 5.0f);

    Vibrato copy(source->vibrato());
    EXPECT_EQ(copy.freq(), 7.0f);
    EXPECT_EQ(Vibrato(std::shared_ptr<Vibrato>()).amp(), 0.0f);
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.attack_vol(), 0.8f);
}

// The clone has its own vibrato object and identity, so code that looks notes up by identity won't
// take it for the original.
TEST(NoteTest, CloneIsADeepCopyWithANewIdentity) {
    Note note(10, 20, 61);
    note.set_lyric("x");
    note.set_user_sp_len(-1);
    note.left_pitch = 3.0f;
    note.vibrato()->set_amp(2.0f);
    const auto copy = note.Clone();
    EXPECT_NE(copy->identity(), note.identity());
    EXPECT_NE(copy->vibrato(), note.vibrato());
    EXPECT_EQ(copy->GetLyric(), "x");
    EXPECT_EQ(copy->SpLen(), -1);
    EXPECT_EQ(copy->left_pitch, 3.0f);
    EXPECT_EQ(copy->vibrato()->amp(), 2.0f);
    EXPECT_EQ(copy->NoteEndTick(), 30);
}

TEST(CurveContainerTest, ResizeSliceAndPaste) {
    CurveContainer curves(5);
    EXPECT_EQ(curves.size(), 5);
    EXPECT_EQ(curves.GetCurve(2)->count(-1.0f), 5);
    EXPECT_EQ(curves.GetCurve(3), nullptr);
    curves.Resize(8);
    // The container's own Resize fills new ticks with 0, not with the -1 that a new container
    // starts with.
    EXPECT_EQ(curves.GetCurve(1)->mid(5), QList<float>({0.0f, 0.0f, 0.0f}));
    curves.Resize(5);

    // Only ticks 3 and 4 are left of the ten asked for. A slice with nothing in it, as from the
    // empty container below, is null, so the result has to be checked before use.
    const auto slice = curves.Slice(3, 10);
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(slice->size(), 2);
    EXPECT_EQ(CurveContainer(0).Slice(0, 1), nullptr);
    EXPECT_EQ(curves.Slice(-4, 2)->size(), 2);  // kept inside the curves

    auto source = std::make_shared<CurveContainer>(4);
    source->GetCurve(0)->fill(7.0f);
    // Paste returns the number of ticks written: of the four source values two fit at 3 and 4. A
    // start outside 0..4 writes nothing, and a negative start isn't moved to 0.
    EXPECT_EQ(curves.Paste(source, 3), 2);
    EXPECT_EQ(*curves.GetCurve(0), QList<float>({-1.0f, -1.0f, -1.0f, 7.0f, 7.0f}));
    EXPECT_EQ(curves.Paste(source, 5), 0);
    EXPECT_EQ(curves.Paste(source, -1), 0);
    GlogCapture log;
    EXPECT_EQ(curves.Paste(std::make_shared<CurveContainer>(0), 0), 0);
    EXPECT_EQ(log.Count(google::GLOG_INFO, "Curve container is empty"), 1);
}

TEST(CurveContainerTest, CopiesAndAssign) {
    auto source = std::make_shared<CurveContainer>(3);
    (*source->GetCurve(1))[0] = 0.5f;
    CurveContainer copy(source);
    (*source->GetCurve(1))[0] = 0.25f;
    EXPECT_EQ(copy.GetCurve(1)->at(0), 0.5f);
    CurveContainer longer(6);
    // Assign keeps the target's size of 6 and leaves the ticks beyond the source's three as they
    // were.
    longer.Assign(*source);  // never reads past the shorter source
    EXPECT_EQ(longer.GetCurve(1)->at(0), 0.25f);
    EXPECT_EQ(longer.GetCurve(1)->at(5), -1.0f);
}

// Unwritten curves share one read-only block of -1: every way of writing must
// leave other containers as they were, and only writing may give a curve storage.
TEST(CurveContainerTest, UnwrittenCurvesShareNothingThatAWriteReaches) {
    // Each entry reaches the list through a different mutable call, because each has to detach
    // from the shared block by itself. Tick 3 is inside the curves, and the large size makes a
    // curve span far more than the ticks written.
    const struct {
        const char* name;
        std::function<void(QList<float>&)> write;
    } writes[] = {
        {"index", [](QList<float>& c) { c[3] = 5.0f; }},
        {"data", [](QList<float>& c) { c.data()[3] = 5.0f; }},
        {"iterator", [](QList<float>& c) { std::fill(c.begin() + 3, c.begin() + 4, 5.0f); }},
        {"replace", [](QList<float>& c) { c.replace(3, 5.0f); }},
        {"last", [](QList<float>& c) { c.last() = 5.0f; }},
        {"fill", [](QList<float>& c) { c.fill(5.0f); }},
    };
    for (const auto& write : writes) {
        CurveContainer written(100000);
        const CurveContainer beside(100000);
        write.write(*written.GetCurve(1));
        EXPECT_GT(written.GetCurve(1)->count(5.0f), 0) << write.name;
        EXPECT_FALSE(unset_curve::IsUnset(*written.GetCurve(1))) << write.name;
        EXPECT_EQ(written.GetCurve(0)->count(-1.0f), 100000) << write.name;
        EXPECT_EQ(beside.GetCurve(1)->count(-1.0f), 100000) << write.name;
        // A container made after the write would show the 5.0 if the write had landed in the
        // shared block.
        EXPECT_EQ(CurveContainer(7).GetCurve(1)->count(-1.0f), 7) << write.name;
    }
}

TEST(CurveContainerTest, UnwrittenRangesStayWithoutStorage) {
    CurveContainer curves(5000);
    const auto unset = [&](int type) { return unset_curve::IsUnset(*curves.GetCurve(type)); };
    const auto slice = curves.Slice(100, 2000);
    EXPECT_TRUE(unset_curve::IsUnset(*slice->GetCurve(2)));
    // The slice ends exactly at tick 5000, and pasting unset values over unset ones allocates
    // nothing.
    EXPECT_EQ(curves.Paste(slice, 3000), 2000);
    curves.Assign(CurveContainer(5000));
    for (int type = 0; type < CurveContainer::kCurveCount; ++type) {
        // Unlike the container's Resize, this one extends an unset curve with -1, so it can stay
        // unset at 8000. The container's call below then only shortens it to 6000.
        unset_curve::Resize(*curves.GetCurve(type), 8000);
    }
    curves.Resize(6000);
    EXPECT_TRUE(unset(0) && unset(1) && unset(2));
    EXPECT_EQ(curves.GetCurve(0)->count(-1.0f), 6000);

    // Pasting written values gives those curves storage, and only those.
    auto drawn = std::make_shared<CurveContainer>(2);
    drawn->GetCurve(0)->fill(60.0f);
    curves.Paste(drawn, 10);
    EXPECT_TRUE(!unset(0) && unset(1) && unset(2));
    EXPECT_TRUE(unset_curve::IsUnset(*curves.Slice(0, 10)->GetCurve(1)));
    // An unset source over written values writes -1 there.
    curves.Paste(std::make_shared<CurveContainer>(1), 10);
    // Just tick 10 was overwritten; tick 11 keeps the 60 from the two-tick paste before it.
    EXPECT_EQ(curves.GetCurve(0)->mid(9, 3), QList<float>({-1.0f, -1.0f, 60.0f}));
    unset_curve::Resize(*curves.GetCurve(0), 6000);  // written values stay written
    EXPECT_FALSE(unset(0));
    *curves.GetCurve(0) = unset_curve::Make(6000);
    EXPECT_TRUE(unset(0));
    EXPECT_EQ(curves.GetCurve(0)->count(-1.0f), 6000);
    // Growing with 0 needs values of its own.
    curves.Resize(6002);
    EXPECT_EQ(curves.GetCurve(2)->mid(5999), QList<float>({-1.0f, 0.0f, 0.0f}));
}

TEST(PitchTest, Conversions) {
    // Exactly -1 is the mark for no pitch and maps to 0 Hz and back. Its neighbours are ordinary
    // pitches: -2 gives about 7.08 Hz.
    EXPECT_EQ(PitchToFreq(-1.0), 0.0f);
    EXPECT_FLOAT_EQ(PitchToFreq(57.5), 220.0f);
    // Pitches sit half a step above MIDI key numbers: 440 Hz is key 69 but pitch 69.5. Twelve
    // steps double the frequency, so 57.5 gives 220 Hz.
    EXPECT_FLOAT_EQ(PitchToFreq(69.5), 440.0f);
    EXPECT_NEAR(PitchToFreq(60.5), 261.6255f, 1e-3);
    EXPECT_NEAR(PitchToFreq(-2.0), 7.08f, 0.01);
    EXPECT_NEAR(PitchToFreq(0.0), 7.94f, 0.01);
    EXPECT_NEAR(PitchToFreq(30.0), 44.93f, 0.01);
    EXPECT_NEAR(PitchToFreq(117.0), 6839.58f, 0.05);
    EXPECT_NE(PitchToFreq(-1.0000001), 0.0f);
    EXPECT_EQ(FreqToPitch(0.0f), -1.0);
    EXPECT_FLOAT_EQ(static_cast<float>(FreqToPitch(220.0f)), 57.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(FreqToPitch(440.0f)), 69.5f);
    for (int p = 0; p <= 127; ++p) {
        EXPECT_NEAR(FreqToPitch(PitchToFreq(p)), p, 1e-4) << p;
    }
}

}  // namespace
}  // namespace quorvel
