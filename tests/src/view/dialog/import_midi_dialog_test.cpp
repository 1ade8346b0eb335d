/*
 * Covers the MIDI import dialog, the row widget it lists tracks with, and the smaller question
 * dialog about a track that already has content. Open() builds the import dialog for a mode, hands
 * it the track records and appends each ConfirmImport emission to `confirmed`, together with the
 * records' ticks at that moment. The records are shared pointers held by both the test and the
 * dialog, so a tick made in a row can be read straight from the test's own list. Tests that finish
 * a dialog and look for its end flush deferred deletes first, because closing only queues the
 * deletion.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "view/common/menu_common.h"
#include "view/common/qv_tool_tiper.h"
#include "view/dialog/import_midi_dialog.h"
#include "view/dialog/import_pre_dialog.h"
#include "view/dialog/item_import_midi.h"
#include "view/midi/simple_midi_track.h"

namespace quorvel {
namespace {

const QString kRhythmTip = QStringLiteral("根据音符的节奏进行演唱");
const QString kFreeTip = QStringLiteral("根据音符的节奏和音高进行演唱");

// One ConfirmImport emission: the four arguments in signal order, then the ticks. The tests fill
// it by position with braces, so reordering the fields would silently change what they expect.
struct Confirmed {
    bool with_tempo;
    bool with_lyrics;
    bool is_sing;
    // 1 as long as the rap-mode menu is untouched, 3 once "自由" has been picked.
    int rap_type;
    QList<bool> ticks;  // the records' flags while the signal runs

    // Lets whole lists be compared with EXPECT_EQ. A field added to the struct must be added here
    // too, or a difference in it would pass unnoticed.
    bool operator==(const Confirmed& other) const {
        return with_tempo == other.with_tempo && with_lyrics == other.with_lyrics && is_sing == other.is_sing &&
               rap_type == other.rap_type && ticks == other.ticks;
    }
};

// Leaves `selected` at the record's own default, which the tests expect to be ticked. The name is
// read as UTF-8 because some are Chinese, and the count is passed as text, not as a number.
std::shared_ptr<SimpleMidiTrack> Row(const char* name, const char* count) {
    return std::make_shared<SimpleMidiTrack>(SimpleMidiTrack{QString::fromUtf8(name), QString::fromLatin1(count)});
}

// The default type lets a caller look a child up by object name alone, whatever its class. The
// search goes through the whole tree below `root`, and a missing child is reported by name.
template <typename T = QWidget>
T* Child(const QWidget* root, const char* name) {
    T* child = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QString Text(const QWidget* root, const char* name) { return Child<QLabel>(root, name)->text(); }

class ImportMidiDialogTest : public ::testing::Test {
protected:
    ImportMidiDialog* Open(int mode, const QList<std::shared_ptr<SimpleMidiTrack>>& tracks = {}) {
        dialog = new ImportMidiDialog(mode, &parent);
        dialog->SetMidiTracks(tracks);
        // The dialog is also the context object, so the connection ends with it. The captured list
        // is a copy, but its shared pointers lead to the same records, so the lambda sees ticks
        // changed after Open() returned.
        QObject::connect(dialog, &ImportMidiDialog::ConfirmImport, dialog,
                         [this, tracks](bool tempo, bool lyrics, bool is_sing, int rap_type) {
                             // Read inside the signal on purpose: reading after the click would
                             // also accept a dialog that updates its records only after emitting.
                             QList<bool> ticks;
                             for (const auto& track : tracks) {
                                 ticks.append(track->selected);
                             }
                             confirmed.append({tempo, lyrics, is_sing, rap_type, ticks});
                         });
        dialog->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }
    void Click(const char* name) const { QTest::mouseClick(Child(dialog, name), Qt::LeftButton); }
    // Opens the rap-mode menu with `button` and picks `entry` as a user does.
    MenuCommon* OpenMenu(const char* button) const {
        Click(button);
        // The menu has to be up when the click returns, so the button must open it without
        // blocking. A menu opened earlier may still be a child of the dialog; the newest comes
        // last in the list of children.
        const QList<MenuCommon*> menus = dialog->findChildren<MenuCommon*>();
        return menus.isEmpty() ? nullptr : menus.last();
    }
    static void Pick(MenuCommon* menu, const QString& entry) {
        // Clicks the middle of the entry's own rectangle instead of triggering the action, so the
        // menu's mouse handling is exercised as well. If no entry has this text, nothing is
        // picked.
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            }
        }
        // Stays after the loop, which goes on reading the actions once the click has been made.
        // Fetch the menu again with OpenMenu() instead of using the old pointer after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QList<ItemImportMidi*> Rows() const {
        QList<ItemImportMidi*> rows;
        auto* list = Child<QListWidget>(dialog, "list_view");
        for (int i = 0; i < list->count(); ++i) {
            // A row whose widget has not been made yet gives a null entry, so an index here still
            // matches the index in the track list.
            rows.append(qobject_cast<ItemImportMidi*>(list->itemWidget(list->item(i))));
        }
        return rows;
    }

    QWidget parent;
    // Turns null when the dialog is deleted, which is how the tests prove that closing it frees
    // it.
    QPointer<ImportMidiDialog> dialog;
    // Lives in the fixture, so the answers can still be checked after the dialog is gone. Tests
    // that open several dialogs clear it between rounds.
    QList<Confirmed> confirmed;
};

TEST_F(ImportMidiDialogTest, EachModeShowsItsRowsAndConfirmsItsTrackKind) {
    struct Case {
        int mode;
        bool type_block;
        bool list_row;
        QMargins content_margins;
        QSize size;
        int content_height;
        Confirmed answer;
    };
    // The third mode is 50 pixels taller in both sizes, 490 against 440 and 400 against 350, so
    // the space around the content stays at 90 in every mode. Its margins are left empty because
    // they are not compared.
    const Case cases[] = {
        {0, false, false, {12, 25, 12, 12}, {360, 440}, 350, {true, true, true, 1, {}}},
        {1, false, true, {12, 20, 12, 12}, {360, 440}, 350, {true, true, false, 1, {}}},
        {2, true, false, {}, {360, 490}, 400, {true, true, true, 1, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        confirmed.clear();
        Open(c.mode);
        // isVisible() is true only if all ancestors are shown too, so these checks depend on
        // Open() having put the dialog on screen.
        EXPECT_EQ(Child(dialog, "midi_type_container")->isVisible(), c.type_block);
        EXPECT_FALSE(Child(dialog, "rap_type_switch_2")->isVisible());  // only with "说唱轨" picked
        EXPECT_EQ(Child(dialog, "midi_type_switch")->isVisible(), c.list_row);
        if (c.mode != 2) {
            EXPECT_EQ(Child(dialog, "content_layout")->layout()->contentsMargins(), c.content_margins);
        }
        EXPECT_EQ(dialog->size(), c.size);
        // Equal limits mean the user cannot resize the dialog.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_EQ(Child(dialog, "content_layout")->height(), c.content_height);
        EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(Text(dialog, "label"), QStringLiteral("导入midi"));
        EXPECT_EQ(Text(dialog, "tone_text_label_3"), QStringLiteral("节奏"));

        Click("post_bt");
        // Comparing the whole list also fails if one click emits the signal twice.
        EXPECT_EQ(confirmed, QList<Confirmed>{c.answer});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
}

TEST_F(ImportMidiDialogTest, RapModeFollowsTheMenuAndSurvivesGoingBackToSinging) {
    Open(ImportMidiDialog::kChooseKind);
    EXPECT_EQ(dialog->type_tips().title(), kRhythmTip);
    // Picking the rap kind unticks the singing one, reveals the rap-mode row and turns is_sing()
    // false.
    Click("cb2_2_bt");
    EXPECT_TRUE(Child<QRadioButton>(dialog, "cb2_2_bt")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(dialog, "cb2_1_bt")->isChecked());
    EXPECT_TRUE(Child(dialog, "rap_type_switch_2")->isVisible());
    EXPECT_FALSE(dialog->is_sing());

    MenuCommon* menu = OpenMenu("tone_click_bt_5");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->minimumWidth(), 90);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions().at(0)->isChecked());
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("自由"));
    Pick(menu, QStringLiteral("自由"));
    // One pick has to update both mode labels and both tips, although only one of the two
    // drop-downs was used.
    EXPECT_EQ(Text(dialog, "tone_text_label_5"), QStringLiteral("自由"));
    EXPECT_EQ(Text(dialog, "tone_text_label_3"), QStringLiteral("自由"));
    EXPECT_EQ(dialog->type_tips().title(), kFreeTip);
    EXPECT_EQ(dialog->list_tips().title(), kFreeTip);

    // The menu marks the mode now shown.
    menu = OpenMenu("tone_click_bt_5");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions().at(0)->isChecked());
    EXPECT_TRUE(menu->actions().at(1)->isChecked());
    // Closed without a pick, so the mode stays at "自由" for the checks that follow.
    menu->close();

    Click("cb2_1_bt");
    EXPECT_FALSE(Child(dialog, "rap_type_switch_2")->isVisible());
    Click("post_bt");
    // The rap mode is still sent as 3 although is_sing is true: going back to singing hides the
    // row but does not reset the choice.
    EXPECT_EQ(confirmed, (QList<Confirmed>{{true, true, true, 3, {}}}));
}

TEST_F(ImportMidiDialogTest, RowTicksReachTheRecordsBeforeTheAnswer) {
    // The middle track has no name of its own and a count of "0"; it still gets a row and starts
    // ticked like the others.
    const QList<std::shared_ptr<SimpleMidiTrack>> tracks{Row("Lead", "12"), Row("未命名", "0"), Row("Bass", "7")};
    Open(ImportMidiDialog::kSingingOnly, tracks);
    const QList<ItemImportMidi*> rows = Rows();
    ASSERT_EQ(rows.size(), 3);
    auto* list = Child<QListWidget>(dialog, "list_view");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(rows[i], nullptr);
        EXPECT_EQ(rows[i]->size(), QSize(260, 32));
        EXPECT_TRUE(Child<QCheckBox>(rows[i], "item_cb")->isChecked());
        EXPECT_EQ(Text(rows[i], "track_name_text"), tracks[i]->name);
        EXPECT_EQ(Text(rows[i], "count_text"), tracks[i]->note_count);
        EXPECT_EQ(list->item(i)->flags(), Qt::NoItemFlags);  // never selected or highlighted
    }
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Unticking the second row gives {true, false, true}, and unticking the tempo box turns the
    // first argument false. The lyrics box is not touched and stays true.
    QTest::mouseClick(Child(rows[1], "item_cb"), Qt::LeftButton);
    Child<QCheckBox>(dialog, "import_bpm_cb")->click();
    Click("post_bt");
    EXPECT_EQ(confirmed, (QList<Confirmed>{{false, true, true, 1, {true, false, true}}}));
}

// The fixed amounts in the width check add up to 24 + 80 + 11 + 11 = 126. With a row 260 wide,
// that leaves at least 134 less the number's own width for the name.
TEST_F(ImportMidiDialogTest, ALongTrackNameIsShortenedWithinItsRow) {
    const auto track = Row("很长很长很长很长的轨道名字用来测试文字会不会被截断 Vocal lead", "3");
    Open(ImportMidiDialog::kSingingOnly, {track, Row("Bass", "7")});
    const QList<ItemImportMidi*> rows = Rows();
    ASSERT_EQ(rows.size(), 2);
    const auto* name = Child<QLabel>(rows[0], "track_name_text");
    const auto* count = Child<QLabel>(rows[0], "count_text");
    EXPECT_NE(name->text(), track->name);
    // U+2026 is the single ellipsis character, so the cut must fall at the end of the name, not in
    // its middle or at its start.
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    // Measured with the label's own font, so the shortened text has to fit the label and not
    // merely be shorter than before.
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->contentsRect().width());
    EXPECT_LE(name->geometry().right(), count->geometry().left());
    // The name, not the number, takes the room the row has.
    EXPECT_GE(name->width(), rows[0]->width() - count->sizeHint().width() - 24 - 2 * 40 - 11 - 11);
    // Shortening affects only the shown text; the full name stays reachable as a tooltip.
    EXPECT_EQ(name->toolTip(), track->name);
    EXPECT_EQ(count->text(), QStringLiteral("3"));
    EXPECT_EQ(Text(rows[1], "track_name_text"), QStringLiteral("Bass"));  // a short one stays whole
}

TEST_F(ImportMidiDialogTest, RowsFarDownAreMadeWhenScrolledToAndKeepTheirRecords) {
    QList<std::shared_ptr<SimpleMidiTrack>> tracks;
    // At 32 pixels a row, 40 rows need 1280 pixels, far more than the 440-pixel dialog can show,
    // so the last one starts out of view.
    for (int i = 0; i < 40; ++i) {
        tracks.append(Row("T", "1"));
    }
    tracks.last()->name = QStringLiteral("Last");
    // Set before any row exists: a row made later has to take its tick from the record instead of
    // starting ticked.
    tracks.last()->selected = false;
    Open(ImportMidiDialog::kSingingOnly, tracks);
    auto* list = Child<QListWidget>(dialog, "list_view");
    ASSERT_EQ(list->count(), 40);
    // The list item is there from the start; only its widget waits until the row scrolls into
    // view.
    EXPECT_EQ(list->itemWidget(list->item(39)), nullptr);
    list->scrollToBottom();
    auto* last = qobject_cast<ItemImportMidi*>(list->itemWidget(list->item(39)));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Text(last, "track_name_text"), QStringLiteral("Last"));
    EXPECT_FALSE(Child<QCheckBox>(last, "item_cb")->isChecked());
    Click("post_bt");
    ASSERT_EQ(confirmed.size(), 1);
    // 39 of 40 ticks: neither making the last row nor leaving others unmade may alter a record's
    // flag.
    EXPECT_EQ(confirmed.first().ticks.count(true), 39);
}

TEST_F(ImportMidiDialogTest, CancelEmitsNothingAndKeepsTheTicks) {
    const QList<std::shared_ptr<SimpleMidiTrack>> tracks{Row("Lead", "12"), Row("Bass", "7")};
    Open(ImportMidiDialog::kRapOnly, tracks);
    QTest::mouseClick(Child(Rows().at(0), "item_cb"), Qt::LeftButton);
    Click("cancel_bt");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(confirmed.isEmpty());
    // A click writes to the record at once, not on confirm, so cancelling does not restore the
    // tick. A caller that shows the same records again will find it still off.
    EXPECT_FALSE(tracks[0]->selected);
    EXPECT_TRUE(tracks[1]->selected);
}

// Return imports wherever the focus stands, 取消, a row's box and a rap-mode
// drop-down (which a click on it leaves focused) included; Escape cancels.
TEST_F(ImportMidiDialogTest, ReturnConfirmsTheImportEscapeCancelsIt) {
    const QList<std::shared_ptr<SimpleMidiTrack>> tracks{Row("Lead", "12")};
    const struct {
        int mode;
        const char* focus;
    } cases[] = {
        {ImportMidiDialog::kSingingOnly, "cancel_bt"},
        {ImportMidiDialog::kSingingOnly, "import_bpm_cb"},
        {ImportMidiDialog::kSingingOnly, ""},
        {ImportMidiDialog::kRapOnly, "tone_click_bt_3"},
        {ImportMidiDialog::kChooseKind, "tone_click_bt_5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        confirmed.clear();
        Open(c.mode, tracks);
        if (c.mode == ImportMidiDialog::kChooseKind) {
            Click("cb2_2_bt");  // shows the rap-mode row of the track-type block
        }
        // An empty name puts the focus on the dialog itself, the case where no control holds it.
        QWidget* target = *c.focus != '\0' ? Child(dialog, c.focus) : static_cast<QWidget*>(dialog);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        // Exactly one emission: Return must neither press the focused button, be it cancel or a
        // drop-down, nor confirm twice.
        EXPECT_EQ(confirmed.size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
    confirmed.clear();
    Open(ImportMidiDialog::kSingingOnly, tracks);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(confirmed.isEmpty());
}

TEST(ItemImportMidiTest, ARowWithoutRecordIsTickedAndBlank) {
    // Built without a dialog or a track record, so each value checked below is the row's own
    // default.
    ItemImportMidi row;
    EXPECT_EQ(row.objectName(), QStringLiteral("quorvel__ItemImportMidi"));
    EXPECT_TRUE(Child<QCheckBox>(&row, "item_cb")->isChecked());
    EXPECT_TRUE(Text(&row, "track_name_text").isEmpty());
    EXPECT_TRUE(Text(&row, "count_text").isEmpty());
    Child<QCheckBox>(&row, "item_cb")->click();  // nothing to write into
}

TEST(ImportPreDialogTest, BothBoxesAreIndependentAndOnlyTheButtonsDecide) {
    struct Case {
        bool clear_track;
        bool new_track;
        const char* button;
        int result;
    };
    // The first row confirms with both boxes empty, so a tick is not required; the second ticks
    // both; the third shows that a tick does not stop cancel from giving 0.
    for (const Case& c : {Case{false, false, "post_bt", 1}, Case{true, true, "post_bt", 1},
                          Case{true, false, "cancel_bt", 0}}) {
        SCOPED_TRACE(c.button);
        // It has no parent, so the deletion checked at the end of the round can come only from its
        // closing.
        QPointer<ImportPreDialog> dialog = new ImportPreDialog();
        EXPECT_EQ(dialog->size(), QSize(360, 220));
        EXPECT_EQ(Text(dialog, "label_2"), QStringLiteral("当前选中轨道内已有内容"));
        EXPECT_EQ(Child<QPushButton>(dialog, "post_bt")->text(), QStringLiteral("确定"));
        auto* clear_track = Child<QCheckBox>(dialog, "cb1");
        auto* new_track = Child<QCheckBox>(dialog, "cb2");
        EXPECT_FALSE(clear_track->isChecked());
        EXPECT_FALSE(new_track->isChecked());
        clear_track->setChecked(c.clear_track);
        new_track->setChecked(c.new_track);
        // Both boxes are read only after both were set; if they excluded each other, ticking the
        // second would have cleared the first.
        EXPECT_EQ(clear_track->isChecked(), c.clear_track);
        EXPECT_EQ(new_track->isChecked(), c.new_track);
        int result = -1;
        QObject::connect(dialog, &QDialog::finished, [&result](int r) { result = r; });
        dialog->open();
        // click() triggers the button directly without a mouse event, so unlike the tests above
        // there is no need to wait for the window to be exposed.
        Child<QPushButton>(dialog, c.button)->click();
        EXPECT_EQ(result, c.result);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
}

}  // namespace
}  // namespace quorvel
