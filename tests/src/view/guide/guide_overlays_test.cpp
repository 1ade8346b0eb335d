/*
 * Runs whole guides over a plain white window and checks where their cards stand, what is dimmed
 * or lit, which service signals go out and how each guide ends. An overlay is given the rectangles
 * to highlight, then started, and card presses, keys or signals of the shared services take it
 * from step to step. The editor's side, such as the note's rectangle, is played by the tests
 * through the same singletons the overlays listen to. Some overlays delete themselves once they
 * end, others just hide, so tests hold the former in a QPointer and delete the latter.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPair>
#include <QSignalSpy>

#include "../../core/support/core_test_support.h"
#include "guide_test_support.h"
#include "models/service/create_module_service.h"
#include "models/service/piano_module_service.h"
#include "models/service/track_module_service.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/guide/beginner_guide_widget.h"
#include "view/guide/function_guide_dialog.h"
#include "view/guide/function_guide_widget.h"
#include "view/guide/function_tip_dialog.h"
#include "view/guide/function_update_dialog.h"
#include "view/guide/guide_dialog.h"
#include "view/guide/mark_guide_dialog.h"
#include "view/guide/mark_guide_widget.h"
#include "view/guide/midi_record_guide_widget.h"
#include "view/guide/note_guide_dialog.h"
#include "view/guide/rap_guide_dialog.h"
#include "view/guide/rap_guide_widget.h"
#include "view/piano/edit_word_manager.h"
#include "view/piano/roll/keyboard_piano.h"

namespace quorvel {
namespace {

using test::Press;

// Card coordinates inside the skip and next areas, which meet between x 229 and 230. The same two
// points fit the beginner, marker, rap and first new UI card.
const QPoint kSkip(190, 155);
const QPoint kNext(270, 155);

// A white editor window of 1600 x 900 somewhere on the screen, with a guide
// overlay over it as the window's start operations make one.
class GuideOverlayTest : public ::testing::Test {
protected:
    // White gives a known base of 255, so the red channel alone tells how strongly a pixel is
    // dimmed. The window is kept off the screen's corner so that global and window coordinates
    // differ.
    GuideOverlayTest() {
        window_.setAttribute(Qt::WA_StyledBackground);
        window_.setStyleSheet(QStringLiteral("background-color:white;"));
        window_.setGeometry(40, 30, 1600, 900);
        window_.show();
    }

    template <typename Overlay>
    Overlay* Cover(Overlay* overlay) {
        // Coordinates inside the overlay equal those of the window from here on. The overlay is a
        // child of window_, which destroys it after the test if nothing else has.
        overlay->setGeometry(0, 0, window_.width(), window_.height());
        return overlay;
    }

    // geometry() leaves out the window frame, unlike pos(), so this is the global place of the
    // overlay's top left corner.
    QPoint Origin() const { return window_.geometry().topLeft(); }
    // Where a card stands off the overlay's corner.
    QPoint Offset(const QWidget* card) const { return card->pos() - Origin(); }

    // The grey the window shows at a point, overlay included.
    int GreyAt(const QPoint& point) {
        // Lets pending moves, shows and repaints through, so that the grab has the current state.
        QCoreApplication::processEvents();
        return window_.grab().toImage().pixelColor(point).red();
    }

    QWidget window_;
};

// Areas in overlay coordinates, in step order: entry 0 belongs to step 1, entry 4 is the piano
// roll and entry 5 is the play button pressed at the end.
QList<QRect> BeginnerRects() {
    return {QRect(400, 30, 300, 40), QRect(800, 30, 200, 40), QRect(0, 80, 258, 700),
            QRect(258, 80, 1342, 500), QRect(0, 600, 1600, 300), QRect(700, 28, 40, 35)};
}

// An overlay deletes itself later; the deletion is let through here even
// outside an event loop.
template <typename T>
bool Deleted(const QPointer<T>& overlay, int timeout_ms = 5000) {
    return test::WaitUntil(
        [&] {
            // With no receiver named, the pending deferred deletions of all objects are carried
            // out, among them that of the overlay. Its QPointer then turns null, which ends the
            // wait.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return overlay.isNull();
        },
        timeout_ms);
}

// Gives null when the card shown is of another type, as the note and lyric cards are, so it serves
// the numbered steps alone.
GuideDialog* StepCard(BeginnerGuideWidget* guide) { return qobject_cast<GuideDialog*>(guide->current_card()); }

// The beginner rectangles with the piano roll at the overlay's top (the note's offset 0).
QList<QRect> NotePartRects() {
    QList<QRect> rects = BeginnerRects();
    // A reported note rectangle is relative to the piano roll. With the roll at y 0 it can be used
    // as overlay coordinates unchanged, while a roll at y 600 would add 600.
    rects[4] = QRect(0, 0, 1600, 300);
    return rects;
}

// Starts the guide over those rectangles and steps on to its note part, the
// note's place reported as the piano roll would.
template <typename Guide>
Guide StartAtTheNote(Guide guide) {
    // The areas have to be known before StartGuide, which places the first card by them.
    guide->set_guide_rects(NotePartRects());
    guide->StartGuide();
    // Five presses for steps 1 to 5; the fifth closes the last card and leaves the guide waiting
    // for the note.
    for (int step = 1; step <= 5; ++step) {
        Press(StepCard(guide), kNext);
    }
    // The slot runs during the emit, so the guide is already in its note phase when it is
    // returned.
    emit Singleton<CreateModuleService>::Instance()->SnGuideNoteRect(QRect(600, 500, 60, 30));
    return guide;
}

// Expected places can be traced from the rectangles. Step 1: x 400 + 300 / 3 = 500 and y 30 + 40 +
// 5 = 75. Step 3 stands to the right of its area: x 0 + 258, y 80 + 700 / 3 = 313. Step 5 stands
// above: x 1600 / 3 = 533, y 600 − 200 = 400.
TEST_F(GuideOverlayTest, BeginnerCardsStandWhereTheirHighlightsSay) {
    auto* guide = Cover(new BeginnerGuideWidget(&window_));
    guide->set_guide_rects(BeginnerRects());
    QSignalSpy steps(guide, &BeginnerGuideWidget::NextGuide);
    guide->StartGuide();
    const QList<QPoint> expected{{500, 75}, {866, 75}, {258, 313}, {705, 580}, {533, 400}};
    for (int step = 1; step <= 5; ++step) {
        GuideDialog* card = StepCard(guide);
        ASSERT_NE(card, nullptr) << step;
        EXPECT_EQ(card->step(), step);
        EXPECT_EQ(guide->highlight(), BeginnerRects().at(step - 1));
        EXPECT_EQ(Offset(card), expected.at(step - 1)) << step;
        if (step < 5) {
            Press(card, kNext);
            EXPECT_FALSE(card->isVisible());
        }
    }
    // Four presses give three signals: the move to step 2 is not reported, and the first signal
    // carries 3.
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps.at(0).first().toInt(), 3);
    EXPECT_EQ(steps.at(1).first().toInt(), 4);
    EXPECT_EQ(steps.at(2).first().toInt(), 5);
    guide->close();
}

// The piano roll's side is played by hand: the rectangle it would report and
// the signals it would take.
TEST_F(GuideOverlayTest, BeginnerNotePartInsertsTheNoteThenEndsOnThePlayButton) {
    // The roll sits at y 0 here, so the note at (600, 500) keeps its numbers in the checks below.
    const QList<QRect> rects = NotePartRects();
    QPointer<BeginnerGuideWidget> guide = Cover(new BeginnerGuideWidget(&window_));
    guide->set_guide_rects(rects);
    PianoModuleService* piano = Singleton<PianoModuleService>::Instance();
    QSignalSpy started(piano, &PianoModuleService::StartNoteGuide);
    QSignalSpy inserted(piano, &PianoModuleService::InsertGuideNote);
    QSignalSpy lyric(piano, &PianoModuleService::NoteGuideShowEditLyric);
    QSignalSpy played(Singleton<AudioControl>::Instance(), &AudioControl::ForcePlay);
    QSignalSpy finished(guide.data(), &BeginnerGuideWidget::GuideFinish);
    guide->StartGuide();
    for (int step = 1; step <= 5; ++step) {
        Press(StepCard(guide), kNext);
    }
    // The fifth press asks the piano roll for the note, and the guide goes on when the rectangle
    // is reported.
    ASSERT_EQ(started.size(), 1);
    // Waiting: dimmed, no card, presses do nothing.
    EXPECT_EQ(guide->current_card(), nullptr);
    // A press made while waiting must neither insert a note nor count towards the three presses of
    // the note phase.
    Press(guide, QPoint(5, 5));
    EXPECT_EQ(inserted.size(), 0);

    emit Singleton<CreateModuleService>::Instance()->SnGuideNoteRect(QRect(600, 500, 60, 30));
    ASSERT_TRUE(guide->is_note_phase());
    // The card stands above the note: x 600 − 90 = 510 and y 500 − 465 = 35, which is the card's
    // 460 px and a gap of 5.
    EXPECT_EQ(Offset(guide->current_card()), QPoint(510, 35));
    EXPECT_EQ(GreyAt(QPoint(600, 510)), 255);  // the white outline
    EXPECT_NEAR(GreyAt(QPoint(630, 515)), 201, 2);
    // Presses beside the note are ignored twice and the third is taken, so a user who misses the
    // note still gets on.
    Press(guide, QPoint(100, 100));
    Press(guide, QPoint(100, 100));
    EXPECT_EQ(inserted.size(), 0);
    Press(guide, QPoint(100, 100));  // the third press anywhere
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(lyric.size(), 1);
    EXPECT_TRUE(guide->is_lyric_phase());
    // The lyric phase stretches the highlight upwards by 35 px: y 500 − 35 = 465 and height 30 +
    // 35 = 65, with the bottom still at 530. The card moves up with it, 465 − 465 = 0.
    EXPECT_EQ(guide->highlight(), QRect(600, 465, 60, 65));
    EXPECT_EQ(Offset(guide->current_card()), QPoint(510, 0));
    EXPECT_EQ(qobject_cast<NoteGuideDialog*>(guide->current_card())->page(), 1);

    Press(guide, QPoint(1500, 800));  // the lyric phase takes any press
    ASSERT_TRUE(guide->is_final_phase());
    EXPECT_EQ(StepCard(guide)->step(), 6);
    EXPECT_EQ(Offset(StepCard(guide)), QPoint(590, 68));
    EXPECT_NE(GreyAt(QPoint(700, 28)), 255);  // no outline around a card step's area
    // The final phase does not accept a press anywhere; it has to hit the play button's area, x
    // 700 … 739 and y 28 … 62.
    Press(guide, QPoint(100, 100));
    EXPECT_EQ(played.size(), 0);
    Press(guide, QPoint(710, 40));
    // Still 1: the press on the play button starts playback without inserting a second note.
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(played.size(), 1);
    EXPECT_EQ(finished.size(), 1);
    // The overlay deletes itself after finishing, so the guide must not be used beyond this line.
    ASSERT_TRUE(Deleted(guide));
}

// GuideFinish has to come once for each end, whether through the exit button, skipping or closing.
// A listener that restores the editor on it would otherwise run twice.
TEST_F(GuideOverlayTest, BeginnerFirstPressInsideInsertsAtOnceAndEveryEndFinishesOnce) {
    const QList<QRect> rects = NotePartRects();
    QSignalSpy inserted(Singleton<PianoModuleService>::Instance(), &PianoModuleService::InsertGuideNote);
    {
        auto* guide = StartAtTheNote(Cover(new BeginnerGuideWidget(&window_)));
        // Inside the note, x 600 … 659 and y 500 … 529, the first press is enough; no count to
        // three is needed.
        Press(guide, QPoint(610, 510));
        EXPECT_EQ(inserted.size(), 1);
        QSignalSpy finished(guide, &BeginnerGuideWidget::GuideFinish);
        // By now the lyric card is shown, and its exit area ends the guide from there.
        Press(guide->current_card(), NoteGuideDialog::ExitArea().center());  // "退出教学"
        EXPECT_EQ(finished.size(), 1);
    }
    // Skipping on each step that offers it, and the unpainted skip area of step 5.
    for (int skip_step = 1; skip_step <= 5; ++skip_step) {
        QPointer<BeginnerGuideWidget> guide = Cover(new BeginnerGuideWidget(&window_));
        guide->set_guide_rects(rects);
        QSignalSpy finished(guide.data(), &BeginnerGuideWidget::GuideFinish);
        guide->StartGuide();
        for (int step = 1; step < skip_step; ++step) {
            Press(StepCard(guide), kNext);
        }
        Press(StepCard(guide), kSkip);
        // Skipping has already ended the guide, and this second close must not send GuideFinish
        // again. The overlay still exists here because its deletion waits for the event loop.
        guide->close();
        EXPECT_EQ(finished.size(), 1) << skip_step;
        EXPECT_TRUE(Deleted(guide)) << skip_step;
    }
}

// The lyric card leaves the keys to the lyric editor the piano roll opens on
// the note; once that editor is done the overlay has them again for Escape.
TEST_F(GuideOverlayTest, TheLyricEditorHasTheKeysThenTheGuideAgain) {
    QPointer<BeginnerGuideWidget> guide = StartAtTheNote(Cover(new BeginnerGuideWidget(&window_)));
    Press(guide, QPoint(610, 510));
    ASSERT_TRUE(guide->is_lyric_phase());
    // Showing the card must not activate its window, or the lyric editor would lose the keys as
    // soon as it opens.
    EXPECT_TRUE(guide->current_card()->testAttribute(Qt::WA_ShowWithoutActivating));
    auto* lyric_editor = new QLineEdit(&window_);  // the piano roll's, as far as the keys go
    lyric_editor->show();
    lyric_editor->setFocus();
    // The guide learns about the editor through the edit mode, not through the widget. Leaving the
    // mode is what makes the overlay take the focus back.
    LyricEntry()->SetEditMode(true);
    ASSERT_EQ(window_.focusWidget(), lyric_editor);
    LyricEntry()->SetEditMode(false);
    EXPECT_EQ(window_.focusWidget(), guide.data());
    QSignalSpy finished(guide.data(), &BeginnerGuideWidget::GuideFinish);
    // Works only if the focus really came back: Escape goes to the overlay and ends the guide.
    QTest::keyClick(guide, Qt::Key_Escape);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(Deleted(guide));
    delete lyric_editor;
}

// Without a work or a piano view no note rectangle comes: the guide ends
// instead of leaving the window dimmed and deaf.
TEST_F(GuideOverlayTest, BeginnerEndsWhenNoNoteRectangleComes) {
    // No test code reports a rectangle here until the guide has gone, so the overlay's own time
    // limit has to end it.
    QPointer<BeginnerGuideWidget> guide = Cover(new BeginnerGuideWidget(&window_));
    guide->set_guide_rects(BeginnerRects());
    QSignalSpy finished(guide.data(), &BeginnerGuideWidget::GuideFinish);
    guide->StartGuide();
    for (int step = 1; step <= 5; ++step) {
        Press(StepCard(guide), kNext);
    }
    // Giving up at once would be wrong too: directly after the fifth press the overlay is still up
    // and waiting.
    EXPECT_TRUE(guide->isVisible());
    // The wait handles events, so the overlay's timer can run. Two seconds are added to its limit
    // to allow for a slow machine.
    ASSERT_TRUE(Deleted(guide, BeginnerGuideWidget::kNoteRectWaitMs + 2000));
    EXPECT_EQ(finished.size(), 1);
    // A rectangle coming late opens nothing.
    emit Singleton<CreateModuleService>::Instance()->SnGuideNoteRect(QRect(600, 500, 60, 30));
}

TEST_F(GuideOverlayTest, BeginnerDimsTheWindowAndLightsTheArea) {
    auto* guide = Cover(new BeginnerGuideWidget(&window_));
    guide->set_guide_rects(BeginnerRects());
    guide->StartGuide();
    // Inside the area of step 1 white 255 becomes about 201; outside it falls to about 76, some 30
    // % of the white. The tolerance of 2 covers rounding in the blending.
    EXPECT_NEAR(GreyAt(QPoint(550, 50)), 201, 2);
    EXPECT_NEAR(GreyAt(QPoint(550, 300)), 76, 2);
    // This is the corner pixel of the area, where the note phase would have its white outline of
    // 255.
    EXPECT_NEAR(GreyAt(QPoint(400, 30)), 201, 2);  // no outline on the card steps
    guide->close();
}

TEST_F(GuideOverlayTest, MarkGuideCardsFollowTheButtonAndSkippingInsertsNoMarker) {
    TrackModuleService* track = Singleton<TrackModuleService>::Instance();
    QSignalSpy opened(track, &TrackModuleService::SnForceOpenControlArea);
    QSignalSpy marked(track, &TrackModuleService::SnInsertExampleMark);
    auto* guide = Cover(new MarkGuideWidget(&window_));
    guide->ShowMarkGuide(QRect(30, 180, 24, 24));
    // Showing the guide opens the control area, since the button it explains has to be in view.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_NEAR(GreyAt(QPoint(800, 450)), 153, 2);
    MarkGuideDialog* first = guide->current_card();
    // The card hangs 116 px to the left of the button and 5 px below it: 30 − 116 = -86 and 180 +
    // 24 + 5 = 209. A negative offset is fine, as the card is a window of its own.
    EXPECT_EQ(Offset(first), QPoint(-86, 209));
    Press(first, kNext);
    EXPECT_EQ(marked.size(), 1);
    MarkGuideDialog* second = guide->current_card();
    EXPECT_TRUE(second->is_one_button());
    // The second card stands 45 px right of the first and 35 px below it: -86 + 45 = -41 and 209 +
    // 35 = 244.
    EXPECT_EQ(Offset(second), QPoint(-41, 244));
    // The one-button card still sends its close signal for this area, so it is the overlay that
    // has to ignore it.
    Press(second, kSkip);  // no button there
    EXPECT_TRUE(guide->isVisible());
    Press(second, kNext);
    EXPECT_FALSE(guide->isVisible());
    EXPECT_FALSE(second->isVisible());

    // The overlay was hidden, not deleted, and can be shown again. This second run opens the
    // control area once more but is skipped before a marker is inserted.
    guide->ShowMarkGuide(QRect(30, 180, 24, 24));
    Press(guide->current_card(), kSkip);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(marked.size(), 1);
    EXPECT_FALSE(guide->isVisible());
    // This overlay outlives its end, so the test removes it.
    delete guide;
}

// Six areas for five pages: pages 3 and 4 share the piano roll, and the last page lights the final
// two rectangles together.
QList<QRect> RapRects() {
    return {QRect(12, 200, 252, 74), QRect(200, 90, 20, 20), QRect(0, 600, 1600, 300),
            QRect(0, 600, 1600, 300), QRect(1500, 20, 40, 30), QRect(1300, 80, 300, 500)};
}

TEST_F(GuideOverlayTest, RapGuidePagesStandWhereTheirHighlightsSayAndTakeTheirHelpersAway) {
    // The helpers are reported by one signal on each of two services: true brings them up, false
    // takes them away.
    QSignalSpy track_ops(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnMaterialGuideOp);
    QSignalSpy piano_ops(Singleton<PianoModuleService>::Instance(), &PianoModuleService::SnMaterialGuideOp);
    QPointer<RapGuideWidget> guide = Cover(new RapGuideWidget(&window_));
    guide->set_guide_rects(RapRects());
    guide->set_rap_singer_name(QStringLiteral("阿说"));
    guide->StartGuide();
    EXPECT_EQ(guide->current_card()->title(), QStringLiteral("新增说唱歌手【阿说】"));
    // Page 1 stands to the right of its area, at x 12 + 252 + 5 = 269. Page 2 stands below, at x
    // 200 − 116 = 84 and y 90 + 20 + 5 = 115. Pages 3 and 4 have the same area but different
    // places, so the place depends on the page as well as the rectangle.
    const QList<QPoint> expected{{269, 163}, {84, 115}, {811, 400}, {1036, 635}, {1230, 40}};
    for (int page = 1; page <= 5; ++page) {
        RapGuideDialog* card = guide->current_card();
        EXPECT_EQ(card->page(), page);
        EXPECT_EQ(Offset(card), expected.at(page - 1)) << page;
        if (page < 5) {
            Press(card, kNext);
        }
    }
    // Turning four pages has sent one request to each service, and it asks for the helpers to be
    // shown.
    ASSERT_EQ(track_ops.size(), 1);
    EXPECT_TRUE(track_ops.first().first().toBool());
    ASSERT_EQ(piano_ops.size(), 1);
    EXPECT_TRUE(guide->is_material_page());
    // One point in each of the two lit areas, then one between them that must stay dimmed.
    EXPECT_NEAR(GreyAt(QPoint(1510, 30)), 201, 2);
    EXPECT_NEAR(GreyAt(QPoint(1400, 300)), 201, 2);
    EXPECT_NEAR(GreyAt(QPoint(800, 300)), 76, 2);
    // The count stays at 1, so the press neither ended the guide nor took the helpers away.
    Press(guide->current_card(), kSkip);  // no button on the last page
    EXPECT_EQ(track_ops.size(), 1);
    // On page 5 the right-hand button ends the guide instead of turning the page.
    Press(guide->current_card(), kNext);
    ASSERT_EQ(track_ops.size(), 2);
    EXPECT_FALSE(track_ops.last().first().toBool());
    ASSERT_EQ(piano_ops.size(), 2);
    EXPECT_FALSE(piano_ops.last().first().toBool());
    EXPECT_TRUE(Deleted(guide));

    // Skipping at once still takes both helpers away.
    track_ops.clear();
    piano_ops.clear();
    // The first overlay is gone, so the pointer is free to follow a second one.
    guide = Cover(new RapGuideWidget(&window_));
    guide->set_guide_rects(RapRects());
    guide->StartGuide();
    Press(guide->current_card(), kSkip);
    ASSERT_EQ(track_ops.size(), 1);
    // The helpers were not asked for in this run, yet false is sent to both services: taking them
    // away does not depend on the page reached.
    EXPECT_FALSE(track_ops.first().first().toBool());
    ASSERT_EQ(piano_ops.size(), 1);
    EXPECT_FALSE(piano_ops.first().first().toBool());
}

// The areas of a window laid out by its width, as the editor's docks are: the
// guides ask for them again when the window is resized or moved, and the card
// shown, a window of its own, goes along with its area.
TEST_F(GuideOverlayTest, CardsFollowTheWindowWhenItIsMovedOrResized) {
    // At a width of 1600 the first two areas start at x 400 and 800, at 1200 at x 300 and 600. The
    // roll's y of 600 does not depend on the window's size.
    const auto by_width = [this] {
        const int w = window_.width();
        return QList<QRect>{QRect(w / 4, 30, 300, 40), QRect(w / 2, 30, 200, 40), QRect(0, 80, 258, 700),
                            QRect(258, 80, w - 258, 500), QRect(0, 600, w, 300), QRect(w / 2 - 100, 28, 40, 35)};
    };
    // Moves and resizes arrive as events, so the card's place is polled for up to two seconds
    // instead of being read once.
    const auto settles = [this](const QWidget* card, const QPoint& offset) {
        return test::WaitUntil([&] { return card->isVisible() && Offset(card) == offset; }, 2000);
    };
    const auto resized_and_moved = [this] {
        // Both changes at once: the resize moves the areas inside the window, and the move shifts
        // the window by (100, 60). A card left behind would show up as a wrong offset in either
        // case.
        window_.resize(1200, 800);
        window_.move(140, 90);
    };

    QPointer<BeginnerGuideWidget> guide = Cover(new BeginnerGuideWidget(&window_));
    // A source is a function that the overlay can call again, while set_guide_rects hands over
    // fixed rectangles.
    guide->set_rect_source(by_width);
    guide->StartGuide();
    EXPECT_EQ(Offset(StepCard(guide)), QPoint(500, 75));
    resized_and_moved();
    // The area now starts at 1200 / 4 = 300, so the card goes to 300 + 300 / 3 = 400; its y stays
    // at 75.
    EXPECT_TRUE(settles(StepCard(guide), QPoint(400, 75))) << Offset(StepCard(guide)).x();
    EXPECT_EQ(guide->highlight(), QRect(300, 30, 300, 40));
    // The note part: the note's place is the piano roll's, which the window's
    // width moves here.
    for (int step = 1; step <= 5; ++step) {
        Press(StepCard(guide), kNext);
    }
    emit Singleton<CreateModuleService>::Instance()->SnGuideNoteRect(QRect(600, 0, 60, 30));
    ASSERT_TRUE(guide->is_note_phase());
    // The reported y 0 is relative to the roll, which starts at y 600 in the overlay.
    EXPECT_EQ(guide->highlight(), QRect(600, 600, 60, 30));
    // Only the height changes, so areas and card keep their places: y 600 − 465 = 135. The check
    // is that the note card survives the resize and is not replaced or hidden.
    window_.resize(1200, 700);
    EXPECT_TRUE(settles(guide->current_card(), QPoint(510, 600 - 465)));
    guide->close();
    ASSERT_TRUE(Deleted(guide));
    // Each guide starts from the same geometry, because the expected numbers are worked out for a
    // width of 1600.
    window_.setGeometry(40, 30, 1600, 900);

    QPointer<RapGuideWidget> rap = Cover(new RapGuideWidget(&window_));
    rap->set_rect_source(by_width);
    rap->StartGuide();
    Press(rap->current_card(), kNext);  // page 2, below the second area
    // The second area starts at 1600 / 2 = 800, and the card stands 116 px left of that.
    EXPECT_EQ(Offset(rap->current_card()), QPoint(800 - 116, 75));
    resized_and_moved();
    EXPECT_TRUE(settles(rap->current_card(), QPoint(600 - 116, 75)));
    rap->close();
    ASSERT_TRUE(Deleted(rap));
    window_.setGeometry(40, 30, 1600, 900);

    auto* mark = Cover(new MarkGuideWidget(&window_));
    mark->set_rect_source([&] { return QList<QRect>{by_width().at(0)}; });
    // The rectangle is taken from the source through the overlay, so the start and later updates
    // use the same area.
    mark->ShowMarkGuide(mark->GuideRect(0));
    EXPECT_EQ(Offset(mark->current_card()), QPoint(400 - 116, 75));
    resized_and_moved();
    EXPECT_TRUE(settles(mark->current_card(), QPoint(300 - 116, 75)));
    // The second card opens after the move and must be placed by the new area: 45 px right of the
    // first card and 35 px below it, 75 + 35 = 110.
    Press(mark->current_card(), kNext);
    EXPECT_EQ(Offset(mark->current_card()), QPoint(300 - 116 + 45, 110));
    delete mark;
    window_.setGeometry(40, 30, 1600, 900);

    // A card at a dialog's default place keeps its place over the window.
    auto* news = Cover(new FunctionGuideWidget(&window_));
    news->StartGuide();
    auto* card = news->findChild<FunctionGuideDialog*>();
    ASSERT_NE(card, nullptr);
    // There is no area to work the place out from, so the offset found at the start is what has to
    // be kept. The window is only moved, not resized.
    const QPoint offset = Offset(card);
    window_.move(140, 90);
    EXPECT_TRUE(settles(card, offset)) << Offset(card).x() << "," << Offset(card).y();
    delete news;
}

TEST_F(GuideOverlayTest, NewUiGuideShowsItsTwoCardsInTurn) {
    auto* guide = Cover(new FunctionGuideWidget(&window_));
    guide->StartGuide();
    // 102 is 40 % of 255; this guide lights no area, and the middle of the window is dimmed.
    EXPECT_NEAR(GreyAt(QPoint(800, 450)), 102, 2);
    // Cards are children of their overlay although they are windows of their own, so findChild
    // reaches them.
    auto* card = guide->findChild<FunctionGuideDialog*>();
    ASSERT_NE(card, nullptr);
    Press(card, kNext);
    EXPECT_FALSE(card->isVisible());
    auto* figure = guide->findChild<FunctionFigureGuideDialog*>();
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(figure->isVisible());
    // Closing the picture card ends the guide, which hides its overlay and leaves the deletion to
    // the owner.
    Press(figure, FunctionFigureGuideDialog::CloseArea().center());
    EXPECT_FALSE(guide->isVisible());
    delete guide;
}

TEST_F(GuideOverlayTest, MidiGuideWalksFromTheNoticeThroughFourTips) {
    // The two points the tips refer to: tips 2 and 3 are placed by b, tip 4 by a.
    const QPoint a(300, 500);
    const QPoint b(700, 30);
    QPointer<MidiRecordGuideWidget> guide = Cover(new MidiRecordGuideWidget(a, b, &window_));
    guide->StartGuide();
    auto* notice = guide->findChild<FunctionUpdateDialog*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    // The tips start when the notice is rejected, and rejecting is what each of its buttons does.
    notice->reject();  // every button rejects
    ASSERT_NE(guide->current_tip(), nullptr);
    EXPECT_EQ(guide->current_tip()->step(), 1);
    // The first tip has a place of its own that does not come from a or b. Tip positions are
    // compared as they are, without taking off the window's origin.
    EXPECT_EQ(guide->current_tip()->pos(), QPoint(1060, 600));
    KeyboardPiano* keyboard = guide->keyboard();
    ASSERT_TRUE(keyboard->isVisible());

    QSignalSpy midi(Singleton<AudioControl>::Instance(), &AudioControl::MidiInput);
    // Notes played on the on-screen keyboard are passed on as MIDI input, the note number first
    // and then true for on or false for off.
    emit keyboard->NoteOn(60);
    emit keyboard->NoteOff(60);
    ASSERT_EQ(midi.size(), 2);
    EXPECT_EQ(midi.at(0), (QList<QVariant>{60, true}));
    EXPECT_EQ(midi.at(1), (QList<QVariant>{60, false}));

    keyboard->CloseKeyboard();  // closing the keyboard is tip 1's "我知道了"
    FunctionTipDialog* tip = guide->current_tip();
    EXPECT_EQ(tip->step(), 2);
    // (670, 70) for b at (700, 30). The triangle's middle is at x 40 in this tip, so it lands at
    // 710, 10 px to the right of b.
    EXPECT_EQ(tip->pos(), QPoint(b.x() - 30, b.y() + 40));
    // Tip 1 is closed by this signal; the same signal must not close tip 2, or one action could
    // skip a step.
    emit keyboard->KeyboardHide();  // later tips do not follow the keyboard
    EXPECT_EQ(guide->current_tip(), tip);
    Press(tip, FunctionTipDialog::CloseArea().center());
    EXPECT_EQ(guide->current_tip()->step(), 3);
    // Same x as tip 2 but 20 px higher: y 30 + 20 = 50.
    EXPECT_EQ(guide->current_tip()->pos(), QPoint(b.x() - 30, b.y() + 20));
    Press(guide->current_tip(), FunctionTipDialog::CloseArea().center());
    EXPECT_EQ(guide->current_tip()->step(), 4);
    // The shift is 10 here instead of 30 because the triangle of step 4 sits 20 px further left in
    // the tip. Its middle is again 10 px right of the point: 290 + 20 = 310.
    EXPECT_EQ(guide->current_tip()->pos(), QPoint(a.x() - 10, a.y() + 50));
    Press(guide->current_tip(), FunctionTipDialog::CloseArea().center());
    EXPECT_TRUE(Deleted(guide));
}

// Return presses a card's right-hand button, on the card or on the overlay that
// holds the keys between cards; the note card's "退出教学" is no confirmation.
TEST_F(GuideOverlayTest, ReturnMovesEveryGuideOnAsItsRightHandButton) {
    // Counts the example markers, which tell that the marker guide's first card was really
    // confirmed.
    QSignalSpy marked(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnInsertExampleMark);
    const auto beginner = [this] {
        auto* guide = Cover(new BeginnerGuideWidget(&window_));
        guide->set_guide_rects(BeginnerRects());
        guide->StartGuide();
        return guide;
    };
    // Brings the guide to tip 2 without card presses: rejecting the notice opens tip 1, and
    // closing the keyboard closes it.
    const auto midi_second_tip = [this] {
        auto* guide = Cover(new MidiRecordGuideWidget(QPoint(300, 500), QPoint(700, 30), &window_));
        guide->StartGuide();
        guide->findChild<FunctionUpdateDialog*>()->reject();
        guide->keyboard()->CloseKeyboard();
        return guide;
    };
    // A case hands back its target and its check through pointers, because both depend on the
    // guide that start creates.
    struct Case {
        const char* name;
        // Starts a guide; gives its overlay, where Return goes, and what the
        // guide then shows.
        std::function<GuideOverlay*(QWidget** target, std::function<bool()>* moved_on)> start;
    };
    const Case cases[] = {
        {"beginner, on the card",
         [&](QWidget** target, std::function<bool()>* moved_on) {
             BeginnerGuideWidget* guide = beginner();
             *target = StepCard(guide);
             *moved_on = [guide] { return StepCard(guide)->step() == 2 && StepCard(guide)->isVisible(); };
             return guide;
         }},
        {"beginner, on the overlay",
         [&](QWidget** target, std::function<bool()>* moved_on) {
             BeginnerGuideWidget* guide = beginner();
             // Step 2 is reached by a press, so Return on the overlay has to lead to step 3.
             Press(StepCard(guide), kNext);
             *target = guide;
             *moved_on = [guide] { return StepCard(guide)->step() == 3; };
             return guide;
         }},
        {"beginner, note card stays",
         [&](QWidget** target, std::function<bool()>* moved_on) {
             // Here the check is turned round: moved_on is true when Return changed nothing and
             // the note card is still there.
             BeginnerGuideWidget* guide = beginner();
             for (int step = 0; step < 5; ++step) {
                 Press(StepCard(guide), kNext);
             }
             emit Singleton<CreateModuleService>::Instance()->SnGuideNoteRect(QRect(600, 500, 60, 30));
             *target = guide->current_card();
             *moved_on = [guide] { return guide->isVisible() && guide->current_card()->isVisible(); };
             return guide;
         }},
        {"mark track, first card",
         [&](QWidget** target, std::function<bool()>* moved_on) {
             auto* guide = Cover(new MarkGuideWidget(&window_));
             guide->ShowMarkGuide(QRect(30, 180, 24, 24));
             // Drops what the start may have sent, so a count of 1 belongs to the Return key.
             marked.clear();
             *target = guide->current_card();
             *moved_on = [guide, &marked] { return marked.size() == 1 && guide->current_card()->is_one_button(); };
             return guide;
         }},
        {"rap, first page",
         [&](QWidget** target, std::function<bool()>* moved_on) {
             auto* guide = Cover(new RapGuideWidget(&window_));
             guide->set_guide_rects(RapRects());
             guide->StartGuide();
             *target = guide->current_card();
             *moved_on = [guide] { return guide->current_card()->page() == 2; };
             return guide;
         }},
        {"new UI, first card",
         [&](QWidget** target, std::function<bool()>* moved_on) {
             auto* guide = Cover(new FunctionGuideWidget(&window_));
             guide->StartGuide();
             *target = guide->findChild<FunctionGuideDialog*>();
             *moved_on = [guide] {
                 // The picture card is looked up after the key, and null counts as not moved on,
                 // so it need not exist before.
                 auto* figure = guide->findChild<FunctionFigureGuideDialog*>();
                 return figure != nullptr && figure->isVisible();
             };
             return guide;
         }},
        {"new UI, picture card",
         [&](QWidget** target, std::function<bool()>* moved_on) {
             auto* guide = Cover(new FunctionGuideWidget(&window_));
             guide->StartGuide();
             // Steps past the first card so that Return falls on the last one, after which the
             // overlay is hidden.
             Press(guide->findChild<FunctionGuideDialog*>(), kNext);
             *target = guide->findChild<FunctionFigureGuideDialog*>();
             *moved_on = [guide] { return !guide->isVisible(); };
             return guide;
         }},
        {"MIDI recording, second tip",
         [&](QWidget** target, std::function<bool()>* moved_on) {
             MidiRecordGuideWidget* guide = midi_second_tip();
             *target = guide;
             *moved_on = [guide] { return guide->current_tip()->step() == 3; };
             return guide;
         }},
    };
    for (const Case& c : cases) {
        QWidget* target = nullptr;
        std::function<bool()> moved_on;
        // Should the overlay be deleted on the way, the pointer turns null and the delete at the
        // end of the loop does nothing.
        QPointer<GuideOverlay> guide = c.start(&target, &moved_on);
        ASSERT_NE(target, nullptr) << c.name;
        ASSERT_TRUE(target->isVisible()) << c.name;
        // The key goes straight to the target widget, so the result does not depend on which
        // window is active.
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_TRUE(moved_on()) << c.name;
        delete guide.data();
    }
}

// Escape on a card, on the overlay between cards, or a card closed by the window
// manager ends the guide as "跳过介绍" does: overlay and cards gone, helpers
// taken away; no overlay stays behind taking every press.
TEST_F(GuideOverlayTest, EscapeOrAClosedCardEndsEveryGuide) {
    // The editor window's "取消选择" sits on Escape too; the guide takes the key
    // first, also while the window is the active one.
    QAction deselect(&window_);
    // A competing shortcut on the window. If the guide let Escape through, this action would fire;
    // its count is checked once after the last case.
    deselect.setShortcut(QKeySequence::Cancel);
    window_.addAction(&deselect);
    QSignalSpy deselected(&deselect, &QAction::triggered);
    QSignalSpy track_ops(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnMaterialGuideOp);
    // next_presses is the number of cards passed: 0 stays on the first card, 2 shows the third,
    // and 5 leaves the overlay waiting for the note.
    const auto beginner = [this](int next_presses) {
        auto* guide = Cover(new BeginnerGuideWidget(&window_));
        guide->set_guide_rects(BeginnerRects());
        guide->StartGuide();
        for (int step = 0; step < next_presses; ++step) {
            Press(StepCard(guide), kNext);
        }
        return guide;
    };
    // Pages count from 1, so page 5 takes four presses.
    const auto rap = [this](int page) {
        auto* guide = Cover(new RapGuideWidget(&window_));
        guide->set_guide_rects(RapRects());
        guide->StartGuide();
        for (int turned = 1; turned < page; ++turned) {
            Press(guide->current_card(), kNext);
        }
        return guide;
    };
    const auto midi = [this] {
        auto* guide = Cover(new MidiRecordGuideWidget(QPoint(300, 500), QPoint(700, 30), &window_));
        guide->StartGuide();
        return guide;
    };
    // kEscape sends the key to the target; kClose calls close() on it, which is what a window
    // manager's close request leads to.
    enum class End { kEscape, kClose };
    struct Case {
        const char* name;
        // Starts a guide; gives its overlay and the widget the end comes to.
        std::function<QPair<GuideOverlay*, QWidget*>()> start;
        End end;
    };
    const Case cases[] = {
        {"beginner, first card",
         [&] {
             auto* guide = beginner(0);
             // The template arguments are written out so that the pair holds the base class
             // pointers the function type returns.
             return qMakePair<GuideOverlay*, QWidget*>(guide, StepCard(guide));
         },
         End::kEscape},
        {"beginner, third card closed",
         [&] {
             auto* guide = beginner(2);
             return qMakePair<GuideOverlay*, QWidget*>(guide, StepCard(guide));
         },
         End::kClose},
        {"beginner, waiting for the note",
         [&] {
             auto* guide = beginner(5);
             // Between the fifth card and the note there is no card, so the overlay itself gets
             // the key.
             return qMakePair<GuideOverlay*, QWidget*>(guide, guide);
         },
         End::kEscape},
        {"beginner, note card",
         [&] {
             auto* guide = beginner(5);
             emit Singleton<CreateModuleService>::Instance()->SnGuideNoteRect(QRect(600, 500, 60, 30));
             return qMakePair<GuideOverlay*, QWidget*>(guide, guide->current_card());
         },
         End::kEscape},
        {"mark track, second card",
         [&] {
             auto* guide = Cover(new MarkGuideWidget(&window_));
             guide->ShowMarkGuide(QRect(30, 180, 24, 24));
             Press(guide->current_card(), kNext);
             return qMakePair<GuideOverlay*, QWidget*>(guide, guide->current_card());
         },
         End::kEscape},
        {"rap, first card",
         [&] {
             auto* guide = rap(1);
             return qMakePair<GuideOverlay*, QWidget*>(guide, guide->current_card());
         },
         End::kEscape},
        {"rap, last card closed",
         [&] {
             // The helpers are up on the last page, so this case also shows that closing the card
             // takes them away.
             auto* guide = rap(5);
             return qMakePair<GuideOverlay*, QWidget*>(guide, guide->current_card());
         },
         End::kClose},
        {"new UI, picture card",
         [&] {
             auto* guide = Cover(new FunctionGuideWidget(&window_));
             guide->StartGuide();
             Press(guide->findChild<FunctionGuideDialog*>(), kNext);
             return qMakePair<GuideOverlay*, QWidget*>(guide, guide->findChild<FunctionFigureGuideDialog*>());
         },
         End::kEscape},
        {"MIDI recording, notice",
         [&] {
             auto* guide = midi();
             return qMakePair<GuideOverlay*, QWidget*>(guide, guide->findChild<FunctionUpdateDialog*>());
         },
         End::kEscape},
        {"MIDI recording, keyboard tip",
         [&] {
             auto* guide = midi();
             guide->findChild<FunctionUpdateDialog*>()->reject();
             // The key goes to the on-screen keyboard and not to the tip beside it; Escape there
             // has to end the guide and not merely close the keyboard.
             return qMakePair<GuideOverlay*, QWidget*>(guide, guide->keyboard());
         },
         End::kEscape},
        {"MIDI recording, second tip",
         [&] {
             auto* guide = midi();
             guide->findChild<FunctionUpdateDialog*>()->reject();
             guide->keyboard()->CloseKeyboard();
             return qMakePair<GuideOverlay*, QWidget*>(guide, guide);
         },
         End::kEscape},
    };
    for (const Case& c : cases) {
        // The spy outlives the cases, and the check of the last operation must see this guide's
        // signals alone.
        track_ops.clear();
        const auto [overlay, target] = c.start();
        // A window shortcut fires only while its window is active, so without this the deselect
        // action could not compete for Escape.
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_)) << c.name;
        ASSERT_NE(target, nullptr) << c.name;
        ASSERT_TRUE(target->isVisible()) << c.name;
        // Collected before the end, because the children could not be found through the overlay
        // afterwards. The QPointers turn null for cards that are deleted.
        QList<QPointer<QWidget>> cards;
        for (QWidget* child : overlay->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            cards.append(child);
        }
        QPointer<GuideOverlay> guide = overlay;
        if (c.end == End::kEscape) {
            QTest::keyClick(target, Qt::Key_Escape);
        } else {
            target->close();
        }
        // Both ways of ending count: the overlay is already gone or it is hidden.
        EXPECT_TRUE(guide.isNull() || !guide->isVisible()) << c.name;
        for (const QPointer<QWidget>& card : cards) {
            // The message is built only when the check fails, and then the card is not null, so
            // reading its class name is fine.
            EXPECT_TRUE(card.isNull() || !card->isVisible()) << c.name << ": " << card->metaObject()->className();
        }
        // The cast reads the raw overlay pointer and therefore has to come before Deleted()
        // carries out the deferred deletion.
        if (qobject_cast<RapGuideWidget*>(overlay) != nullptr) {
            EXPECT_TRUE(!track_ops.isEmpty() && !track_ops.last().first().toBool()) << c.name;
        }
        // An overlay that deletes itself on closing must really go away; one that merely hides is
        // left for the delete below.
        if (guide != nullptr && guide->testAttribute(Qt::WA_DeleteOnClose)) {
            EXPECT_TRUE(Deleted(guide)) << c.name;
        }
        // Removes overlays that only hide, so the next case starts over a bare window. For a
        // deleted one the pointer is null and nothing happens.
        delete guide.data();
    }
    EXPECT_EQ(deselected.count(), 0);
}

}  // namespace
}  // namespace quorvel
