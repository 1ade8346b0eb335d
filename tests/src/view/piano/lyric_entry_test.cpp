#include <QLineEdit>
#include <QShortcut>
#include <QTest>

#include "piano_edit_fixture.h"

namespace quorvel::test {
namespace {

EditWordManager* Manager() { return Singleton<EditWordManager>::Instance(); }

class LyricEntryTest : public PianoEditTest {
protected:
    // Shows the roll in an active window, as the editor's shortcuts need.
    void ShowRoll() {
        host->view().resize(1200, 600);
        host->view().show();
        host->view().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host->view()));
    }
    void StartOn(int index, bool lyric = true) {
        Manager()->SetEditMode(true);
        FakeNoteItem* item = host->ItemAt(index);
        Manager()->SetEditItem(lyric ? item->lyric_label() : item->pinyin_label());
    }
    void Type(const QString& text) {
        QLineEdit* editor = Manager()->editor();
        editor->selectAll();
        editor->insert(text);
    }
    QStringList Pronunciations() const {
        QStringList result;
        for (const auto& note : pattern->notes()) {
            result.append(note->pronouncing());
        }
        return result;
    }
};

TEST(SplitLyricText, CutsIntoHanDigitsHoldsAndLatinWords) {
    const struct {
        QString text;
        QStringList tokens;
    } cases[] = {
        {QStringLiteral("Hello, World"), {"hello", "world"}},
        {QStringLiteral("我爱you123-啊"), {"我", "爱", "you", "1", "2", "3", "-", "啊"}},
        {QStringLiteral("a\nb c"), {"ab", "c"}},
        {QStringLiteral(" ，。!"), {}},
        {QStringLiteral("ΩX𠀀y"), {"x", "y"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EditWordManager::SplitLyricText(c.text), c.tokens) << c.text.toStdString();
    }
}

TEST_F(LyricEntryTest, TypedTextSpreadsOverTheNextNotesAsOneStep) {
    MakePattern(10);
    // Note 6 (index 5) ends short of note 7, so the hold has a gap to close.
    pattern->notes().at(5)->set_width(200);
    ShowRoll();
    StartOn(0);
    Type(QStringLiteral("我爱you123-啊"));
    QTest::keyClick(Manager()->editor(), Qt::Key_Return);

    EXPECT_FALSE(Manager()->IsEditMode());
    EXPECT_EQ(Lyrics(), QStringList({"我", "爱", "you", "1", "2", "3", "-", "啊", "啦", "啦"}));
    const QStringList pron = Pronunciations();
    EXPECT_EQ(pron.mid(3, 3), QStringList({"yi", "er", "san"}));
    EXPECT_EQ(pron.at(2), "you");
    const std::vector<std::string> phrase = TextToPinyinList(QStringLiteral("我爱啊"));
    ASSERT_EQ(phrase.size(), 3u);
    EXPECT_EQ(pron.at(0).toStdString(), phrase[0]);
    EXPECT_EQ(pron.at(1).toStdString(), phrase[1]);
    EXPECT_EQ(pron.at(7).toStdString(), phrase[2]);
    EXPECT_EQ(pattern->notes().at(5)->NoteEndTick(), pattern->notes().at(6)->start());
    ASSERT_EQ(stack.count(), 1);

    stack.undo();
    EXPECT_EQ(Lyrics(), QStringList(10, QStringLiteral("啦")));
    EXPECT_EQ(pattern->notes().at(5)->width(), 200);
}

// Escape drops what was typed: the lyric stays, no step, and the window's own
// Escape (取消选择) is not what the key does; the next entry starts clean.
TEST_F(LyricEntryTest, EscapeLeavesTheLyricAndEndsTheEntryWithoutAStep) {
    MakePattern(3);
    ShowRoll();
    int window_escapes = 0;
    QShortcut deselect(QKeySequence::Cancel, &host->view());
    QObject::connect(&deselect, &QShortcut::activated, [&window_escapes] { ++window_escapes; });
    StartOn(1);
    Type(QStringLiteral("你好"));
    QTest::keyClick(Manager()->editor(), Qt::Key_Escape);
    QCoreApplication::processEvents();

    EXPECT_FALSE(Manager()->IsEditMode());
    EXPECT_EQ(Manager()->current_item(), nullptr);
    EXPECT_EQ(Lyrics(), QStringList(3, QStringLiteral("啦")));
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(window_escapes, 0);

    StartOn(0);
    QTest::keyClick(Manager()->editor(), Qt::Key_Return);
    EXPECT_EQ(Lyrics(), QStringList(3, QStringLiteral("啦")));
    EXPECT_EQ(stack.count(), 0);
}

// A pronunciation confirmed with Tab is kept when Escape drops the next box: the
// note sings what its label shows, in one step.
TEST_F(LyricEntryTest, EscapeKeepsThePronunciationsTabConfirmed) {
    MakePattern(3);
    ShowRoll();
    const QStringList before = Pronunciations();
    StartOn(0, false);
    QTest::keyClicks(Manager()->editor(), QStringLiteral("hao"));
    QTest::keyClick(Manager()->editor(), Qt::Key_Tab);
    QTest::keyClicks(Manager()->editor(), QStringLiteral("ma"));
    QTest::keyClick(Manager()->editor(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Manager()->IsEditMode());
    EXPECT_EQ(pattern->notes().at(0)->pronouncing(), "hao");
    EXPECT_EQ(Pronunciations().at(1), before.at(1));
    EXPECT_FALSE(host->ItemAt(0)->IsEditing());
    EXPECT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(Pronunciations(), before);
}

// The box keeps its width as its least and grows with what is typed, up to the
// roll's visible right edge, so a phrase can be read before Return.
TEST_F(LyricEntryTest, LyricBoxGrowsWithTheTextUpToTheVisibleRoll) {
    MakePattern(10);
    ShowRoll();
    StartOn(0);
    QLineEdit* editor = Manager()->editor();
    EXPECT_EQ(editor->width(), static_cast<int>(EditWordManager::kEditorWidth));
    Type(QStringLiteral("我爱你中国"));
    EXPECT_GE(editor->width(), editor->fontMetrics().horizontalAdvance(editor->text()));
    // A roll narrower than the phrase: the box ends at its right edge.
    host->view().resize(400, 600);
    Type(QString(40, QChar(0x6B4C)));
    const QGraphicsView& view = host->view();
    const int left = view.mapFromScene(host->ItemAt(0)->lyric_label()->scenePos()).x();
    EXPECT_EQ(left + editor->width(), view.viewport()->width());
    Type(QString());
    EXPECT_EQ(editor->width(), static_cast<int>(EditWordManager::kEditorWidth));
}

TEST_F(LyricEntryTest, UnchangedTextPushesNothingAndEdgesDropTokens) {
    MakePattern(5);
    EditWordManager::ApplyLyrics(host.get(), 0, {"啦", "啦"});
    EXPECT_EQ(stack.count(), 0);

    // Three tokens from the second-to-last note: the third has no note.
    EditWordManager::ApplyLyrics(host.get(), 3, {"你", "好", "吗"});
    EXPECT_EQ(Lyrics(), QStringList({"啦", "啦", "啦", "你", "好"}));

    // A hold on the first note is ignored; the next tokens still apply.
    EditWordManager::ApplyLyrics(host.get(), 0, {"-", "风"});
    EXPECT_EQ(Lyrics().mid(0, 2), QStringList({"啦", "风"}));
    EXPECT_EQ(pattern->notes().at(0)->GetLyric(), "啦");
}

TEST_F(LyricEntryTest, RapHoldBecomesLaWithoutStretching) {
    MakePattern(3, SingPattern::kRapRhythm, 400);
    EditWordManager::ApplyLyrics(host.get(), 0, {"好", "-"});
    EXPECT_EQ(Lyrics(), QStringList({"好", "啦", "啦"}));
    // 啦 equals the second note's lyric already: nothing stretches, nothing changes.
    EXPECT_EQ(pattern->notes().at(0)->width(), 400);
    EXPECT_EQ(stack.count(), 1);
}

TEST_F(LyricEntryTest, TabWalksNotesByStartAndEndsOnTheLast) {
    MakePattern(3);
    // Overlapping notes: the second starts inside the first.
    pattern->notes().at(1)->set_start(240);
    ShowRoll();
    StartOn(0);
    Type(QStringLiteral("春"));
    QTest::keyClick(Manager()->editor(), Qt::Key_Tab);
    EXPECT_TRUE(Manager()->IsEditMode());
    EXPECT_EQ(Manager()->current_item(), host->ItemAt(1)->lyric_label());
    EXPECT_EQ(pattern->notes().at(0)->GetLyric(), "春");

    // A click on another note's label moves the editor without ending the mode.
    Manager()->SetEditItem(host->ItemAt(2)->lyric_label());
    QCoreApplication::processEvents();
    EXPECT_TRUE(Manager()->IsEditMode());

    QTest::keyClick(Manager()->editor(), Qt::Key_Tab);
    EXPECT_FALSE(Manager()->IsEditMode());
    EXPECT_EQ(Manager()->current_item(), nullptr);
}

TEST_F(LyricEntryTest, PinyinBoxTakesSixLettersLowerCasedAndLyricTextStaysWhole) {
    MakePattern(3);
    ShowRoll();
    StartOn(0, false);
    QTest::keyClicks(Manager()->editor(), QStringLiteral("Ni3hAoabc"));
    EXPECT_EQ(Manager()->editor()->text(), "NihAoa");
    QTest::keyClick(Manager()->editor(), Qt::Key_Return);
    EXPECT_EQ(pattern->notes().at(0)->pronouncing(), "nihaoa");

    // A long lyric typed and then left for a pinyin box is committed in full.
    StartOn(1);
    Type(QStringLiteral("abcdefghij"));
    Manager()->SetEditItem(host->ItemAt(2)->pinyin_label());
    EXPECT_EQ(pattern->notes().at(1)->GetLyric(), "abcdefghij");
}

TEST_F(LyricEntryTest, TonePickerOpensOnFirstPressAndPicksOnTheSecond) {
    MakePattern(2, SingPattern::kRapRhythm);
    ShowRoll();
    ToneEditItem* picker = host->ItemAt(1)->tone_picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->boundingRect().isEmpty());

    StartOn(0);
    const QPointF neutral_cell = picker->mapToScene(QPointF(140 + 15, 9));
    EXPECT_TRUE(Manager()->RouteEditModePress(&host->scene(), neutral_cell));
    EXPECT_EQ(Manager()->current_item(), host->ItemAt(1)->lyric_label());
    EXPECT_TRUE(picker->IsExpanded());
    EXPECT_EQ(picker->tone(), 1);

    EXPECT_TRUE(Manager()->RouteEditModePress(&host->scene(), neutral_cell));
    EXPECT_EQ(picker->tone(), ToneEditItem::kNeutralTone);
    Manager()->SetEditItem(host->ItemAt(0)->lyric_label());
    EXPECT_FALSE(picker->IsExpanded());
    EXPECT_EQ(picker->tone(), ToneEditItem::kNeutralTone);

    // Leaving a lyric box with text commits the pending pick.
    ASSERT_GE(stack.count(), 1);
    EXPECT_EQ(pattern->notes().at(1)->tone(), 5);
    EXPECT_EQ(stack.command(stack.count() - 1)->text(), "修改声调");

    // A press on empty space ends the mode.
    EXPECT_TRUE(Manager()->RouteEditModePress(&host->scene(), QPointF(5000, 5000)));
    EXPECT_FALSE(Manager()->IsEditMode());
}

TEST_F(LyricEntryTest, ToneWaitsWhileTheLyricBoxIsEmpty) {
    MakePattern(2, SingPattern::kRapRhythm);
    StartOn(0);
    Manager()->editor()->clear();
    host->ItemAt(0)->tone_picker()->PickAt(host->ItemAt(0)->tone_picker()->mapToScene(QPointF(40, 9)));
    Manager()->SetEditMode(false);
    EXPECT_EQ(pattern->notes().at(0)->tone(), 1);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_TRUE(host->ItemAt(0)->IsEditing());
}

}  // namespace
}  // namespace quorvel::test
