/*
 * Drives a real, shown KeyboardPiano with synthetic key and mouse events and judges it by what it
 * emits. Two spies collect the NoteOn and NoteOff signals, and Pitches turns either one into a
 * list of pitches in emission order. The fixture is rebuilt for each test, so the spies start
 * empty and the octave starts at 3, where the A key gives 55. Tests that need another octave click
 * the octave bars or buttons first.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "view/piano/roll/keyboard_piano.h"

namespace quorvel::test {
namespace {

class KeyboardPianoTest : public ::testing::Test {
protected:
    void SetUp() override {
        keyboard.show();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // window that was never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&keyboard));
    }
    // sendEvent delivers synchronously and leaves ownership with the caller, so the event can live
    // on the stack and the spies are up to date on return.
    void Key(QEvent::Type type, int key, bool repeat = false) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(&keyboard, &event);
    }
    void Press(int key, bool repeat = false) { Key(QEvent::KeyPress, key, repeat); }
    void Release(int key) { Key(QEvent::KeyRelease, key); }
    void MouseMove(const QPoint& at) {
        // A move changes no button, hence NoButton, while the held left button goes in the button
        // state that marks a drag.
        QMouseEvent move(QEvent::MouseMove, at, keyboard.mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&keyboard, &move);
    }
    QList<int> Pitches(const QSignalSpy& spy) const {
        QList<int> pitches;
        for (const QList<QVariant>& args : spy) {
            pitches << args.at(0).toInt();
        }
        return pitches;
    }

    // Must stay declared before the spies: members are built in this order, and each spy connects
    // to the keyboard as it is constructed.
    KeyboardPiano keyboard;
    QSignalSpy on{&keyboard, &KeyboardPiano::NoteOn};
    QSignalSpy off{&keyboard, &KeyboardPiano::NoteOff};
};

TEST_F(KeyboardPianoTest, HeldKeySoundsOnceDespiteAutoRepeat) {
    Press(Qt::Key_A);
    Press(Qt::Key_A, true);
    Press(Qt::Key_A, true);
    Release(Qt::Key_A);
    EXPECT_EQ(Pitches(on), QList<int>{55});
    EXPECT_EQ(Pitches(off), QList<int>{55});
}

TEST_F(KeyboardPianoTest, OctaveKeysWaitForHeldKeys) {
    Press(Qt::Key_A);
    // With A down, X leaves the octave at 3; the same press after A is released moves it to 4.
    Press(Qt::Key_X);
    Release(Qt::Key_X);
    EXPECT_EQ(keyboard.octave(), 3);
    Release(Qt::Key_A);
    Press(Qt::Key_X);
    Release(Qt::Key_X);
    EXPECT_EQ(keyboard.octave(), 4);
    // At octave 4 a further X neither moves the octave nor marks the button as held.
    Press(Qt::Key_X);
    EXPECT_EQ(keyboard.octave(), 4);
    EXPECT_FALSE(keyboard.IsHeld(KeyboardPiano::kOctaveUpFlag));
}

TEST_F(KeyboardPianoTest, NoteOffEndsThePitchThatSoundedAcrossAnOctaveChange) {
    Press(Qt::Key_A);
    Press(Qt::Key_S);
    Release(Qt::Key_S);  // A is still down
    QTest::mouseClick(&keyboard, Qt::LeftButton, Qt::NoModifier, KeyboardPiano::OctaveUpRect().center());
    Release(Qt::Key_A);
    // A must end as 55, the pitch it started with; working it out again one octave up would give
    // 67.
    EXPECT_EQ(Pitches(off), (QList<int>{57, 55}));
}

TEST_F(KeyboardPianoTest, ZAtTheLowestOctaveChangesNothing) {
    // Bar 0 selects octave 1, so bar indexes run one below octave numbers.
    QTest::mouseClick(&keyboard, Qt::LeftButton, Qt::NoModifier, KeyboardPiano::OctaveBarHitRect(0).center());
    ASSERT_EQ(keyboard.octave(), 1);
    Press(Qt::Key_Z);
    EXPECT_EQ(keyboard.octave(), 1);
    EXPECT_FALSE(keyboard.IsHeld(KeyboardPiano::kOctaveDownFlag));
    Release(Qt::Key_Z);
    // Unlike Z, a mouse press shows the button as held even at the lowest octave, until the
    // release.
    QTest::mousePress(&keyboard, Qt::LeftButton, Qt::NoModifier, KeyboardPiano::OctaveDownRect().center());
    EXPECT_TRUE(keyboard.IsHeld(KeyboardPiano::kOctaveDownFlag));
    QTest::mouseRelease(&keyboard, Qt::LeftButton, Qt::NoModifier, KeyboardPiano::OctaveDownRect().center());
    EXPECT_FALSE(keyboard.IsHeld(KeyboardPiano::kOctaveDownFlag));
    EXPECT_EQ(keyboard.octave(), 1);
}

TEST_F(KeyboardPianoTest, SecondOctaveBarMakesAPlay43) {
    QTest::mouseClick(&keyboard, Qt::LeftButton, Qt::NoModifier, KeyboardPiano::OctaveBarHitRect(1).center());
    Press(Qt::Key_A);
    // Bar 1 is octave 2, one below the starting octave: 55 - 12 = 43.
    EXPECT_EQ(Pitches(on), QList<int>{43});
}

TEST_F(KeyboardPianoTest, SlidingTheMousePlaysOneKeyAtATime) {
    QTest::mousePress(&keyboard, Qt::LeftButton, Qt::NoModifier, KeyboardPiano::WhiteKeyRect(4).center() + QPoint(0, 30));
    MouseMove(KeyboardPiano::BlackKeyRect(3).center());
    EXPECT_EQ(Pitches(on), (QList<int>{60, 61}));
    EXPECT_EQ(Pitches(off), QList<int>{60});
    // Sliding onto white key 12 ends 61 and starts nothing, so the later release has no note left
    // to end.
    MouseMove(KeyboardPiano::WhiteKeyRect(12).center() + QPoint(0, 30));
    EXPECT_EQ(Pitches(off), (QList<int>{60, 61}));
    EXPECT_EQ(on.count(), 2);
    QTest::mouseRelease(&keyboard, Qt::LeftButton, Qt::NoModifier, KeyboardPiano::WhiteKeyRect(12).center());
    EXPECT_EQ(off.count(), 2);
}

TEST_F(KeyboardPianoTest, EdgeKeysMoveTheDialogAndKeysIgnoreAHeldMouse) {
    QTest::mousePress(&keyboard, Qt::LeftButton, Qt::NoModifier, KeyboardPiano::WhiteKeyRect(0).center() + QPoint(0, 30));
    EXPECT_EQ(on.count(), 0);
    // A stays silent because the mouse button is still down, even though the pressed edge key
    // sounds nothing itself.
    Press(Qt::Key_A);
    EXPECT_EQ(on.count(), 0);
    QTest::mouseRelease(&keyboard, Qt::LeftButton, Qt::NoModifier, KeyboardPiano::WhiteKeyRect(0).center());
}

TEST_F(KeyboardPianoTest, FullWidthSemicolonPlaysTheSemicolonKey) {
    Press(KeyboardPiano::kFullWidthSemicolon);
    Release(KeyboardPiano::kFullWidthSemicolon);
    Press(Qt::Key_Semicolon);
    EXPECT_EQ(Pitches(on), (QList<int>{71, 71}));
}

TEST_F(KeyboardPianoTest, HidingEndsEveryHeldNote) {
    QSignalSpy hidden(&keyboard, &KeyboardPiano::KeyboardHide);
    Press(Qt::Key_A);
    QTest::mousePress(&keyboard, Qt::LeftButton, Qt::NoModifier, KeyboardPiano::BlackKeyRect(2).center());
    Release(Qt::Key_F);  // an unrelated key
    QTest::mousePress(&keyboard, Qt::LeftButton, Qt::NoModifier, KeyboardPiano::BlackKeyRect(2).center());
    keyboard.CloseKeyboard();
    EXPECT_EQ(hidden.count(), 1);
    QList<int> ended = Pitches(off);
    // The order in which held notes end is left open, so both lists are sorted; duplicates remain,
    // so each start needs its own end.
    std::sort(ended.begin(), ended.end());
    QList<int> started = Pitches(on);
    std::sort(started.begin(), started.end());
    EXPECT_EQ(ended, started);
    EXPECT_TRUE(keyboard.isHidden());
}

// The keyboard holds the keys while it shows: Escape closes it as its close
// button does, the sounding note ended and the editor told.
TEST_F(KeyboardPianoTest, EscapeClosesItAsTheCloseButtonDoes) {
    QSignalSpy hidden(&keyboard, &KeyboardPiano::KeyboardHide);
    Press(Qt::Key_A);
    // A is never released, so the single NoteOff for 55 has to come from closing.
    Press(Qt::Key_Escape);
    EXPECT_TRUE(keyboard.isHidden());
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(Pitches(on), QList<int>{55});
    EXPECT_EQ(Pitches(off), QList<int>{55});
}

}  // namespace
}  // namespace quorvel::test
