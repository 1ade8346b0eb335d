/*
 * Tests the material panel: its accompaniment and rhythm pattern lists, the shared search, tabs,
 * selection and audio preview. The fixture builds a shown panel over a scoped data root, and tests
 * feed it by emitting list replies on the bus. Results are read back in two ways: titles come from
 * the list items, while button states and progress come from row widgets, which exist only once a
 * row has come into view. Previews use generated WAV files and a real media player, so those
 * checks wait for the player. A separate test puts the panel in a main window's dock area.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaPlayer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "material_test_support.h"
#include "view/common/qv_toast.h"
#include "view/singer/singer_search_widget.h"
#include "view/material/item_tab_widget.h"
#include "view/material/material_data_item.h"
#include "view/material/material_files.h"
#include "view/material/material_item_btn.h"
#include "view/material/material_item_progress.h"
#include "view/material/material_lib_widget.h"
#include "view/material/material_license_widget.h"

namespace quorvel::test {
namespace {

using Materials = QList<std::shared_ptr<MaterialData>>;
using Btn = MaterialItemBtn;

// A 16-bit mono 8 kHz WAV of a square tone.
QByteArray Wav(double seconds) {
    // Two seconds give 16000 frames, or 32000 bytes of samples.
    const int frames = static_cast<int>(seconds * 8000);
    QByteArray data;
    data.reserve(frames * 2);
    for (int i = 0; i < frames; ++i) {
        // The sign flips every 20 frames, so one period is 40 frames: 200 Hz at 8000 frames a
        // second.
        const qint16 sample = (i / 20) % 2 == 0 ? 3000 : -3000;
        data.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
    }
    // Writes a number lowest byte first, as RIFF requires: 16000 is 0x3E80, so four bytes come out
    // as 80 3E 00 00.
    auto le = [](quint32 v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i) {
            out.append(char((v >> (8 * i)) & 0xff));
        }
        return out;
    };
    // The header is 44 bytes, and the RIFF size leaves out its own first 8, hence 36 plus the
    // data. The byte rate 16000 is 8000 frames of 2 bytes; the 2 after it is the size of one frame
    // and the 16 its bits per sample.
    return "RIFF" + le(36 + data.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
           le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(data.size(), 4) + data;
}

class MaterialLibWidgetTest : public ::testing::Test {
protected:
    MaterialLibWidgetTest() {
        panel_ = std::make_unique<MaterialLibWidget>();
        panel_->InitView();
        panel_->resize(502, 600);
        panel_->show();
    }
    // Sends the list reply and then settles the download checks, so tests can read button states
    // straight afterwards.
    void Deliver(const Materials& materials) {
        emit Bus()->SnRepMaterialDataSuccessByNet(materials);
        SettleDownloadChecks();
    }
    // Returns the rows whose widgets have been made, in list order. The header, the attribution
    // row and materials not yet scrolled into view are left out, so an index here is not a list
    // row.
    QList<MaterialDataItem*> Rows(QListWidget* list) const {
        QList<MaterialDataItem*> rows;
        for (int i = 0; i < list->count(); ++i) {
            if (MaterialDataItem* row = panel_->RowOf(list->item(i))) {
                rows.append(row);
            }
        }
        return rows;
    }
    // Reads the material from the list item and not from a widget, so titles count even where no
    // row widget has been made. Items without a material, such as the header, are passed over.
    static QStringList ShownTitles(QListWidget* list) {
        QStringList titles;
        for (int i = 0; i < list->count(); ++i) {
            const MaterialData* material = MaterialLibWidget::MaterialOf(list->item(i));
            if (material != nullptr && !list->item(i)->isHidden()) {
                titles.append(material->title);
            }
        }
        return titles;
    }
    // The header first and, for the accompaniments, the attribution row last, both shown.
    static void ExpectFrameRows(QListWidget* list, bool beat) {
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
        // line.
        ASSERT_GE(list->count(), 1);
        auto* header = qobject_cast<ItemTabWidget*>(list->itemWidget(list->item(0)));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->is_beat_layout(), beat);
        EXPECT_FALSE(list->item(0)->isHidden());
        if (beat) {
            QListWidgetItem* last = list->item(list->count() - 1);
            EXPECT_NE(qobject_cast<MaterialLicenseWidget*>(list->itemWidget(last)), nullptr);
            EXPECT_EQ(last->sizeHint(), QSize(502, 86));
            EXPECT_FALSE(last->isHidden());
        }
    }
    // Setting the text emits the line edit's change signal just as typing does, but once for the
    // whole text.
    void Search(const QString& text) { panel_->search_widget()->LineEdit()->setText(text); }
    // A downloaded accompaniment whose file is `wav`.
    std::shared_ptr<MaterialData> DownloadedBeat(const QString& title, const QByteArray& wav) {
        auto beat = Beat(title, 100, wav);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(WriteBytes(MaterialFiles::MainFilePath(*beat), wav));
        return beat;
    }
    static void Click(MaterialDataItem* row) { QTest::mouseClick(row->button(), Qt::LeftButton, {}, {9, 9}); }

    // Members are destroyed in reverse order, so the panel goes first, while the traffic helper
    // and the data root still exist.
    ScopedDataRoot root_;
    MaterialTraffic traffic_;
    std::unique_ptr<MaterialLibWidget> panel_;
};

TEST_F(MaterialLibWidgetTest, TheListIsAskedOnceSortedByTempoAndSplitByType) {
    QSignalSpy asked(Bus(), &ModelProvider::SnReqMaterialData);
    panel_->InitData();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].toString(), QString());

    // A material of a type that is neither accompaniment nor rhythm pattern must appear in neither
    // list.
    auto loop = Beat("loop", 60);
    loop->type = "loop";
    Deliver({Beat("b90", 90), Beat("b85", 85), Flow("f100", 100), loop, Beat("b120", 120), Flow("f70", 70)});
    EXPECT_EQ(ShownTitles(panel_->accompaniment_list()), (QStringList{"b85", "b90", "b120"}));
    EXPECT_EQ(ShownTitles(panel_->rhythm_pattern_list()), (QStringList{"f70", "f100"}));
    ExpectFrameRows(panel_->accompaniment_list(), true);
    ExpectFrameRows(panel_->rhythm_pattern_list(), false);
    // Header, three accompaniments and the attribution row.
    EXPECT_EQ(panel_->accompaniment_list()->count(), 5);
    EXPECT_TRUE(panel_->accompaniment_list()->isVisible());
    EXPECT_FALSE(panel_->rhythm_pattern_list()->isVisible());
    EXPECT_EQ(panel_->sizeHint().width(), 400);
}

TEST_F(MaterialLibWidgetTest, AFailedListSaysSoAndIsAskedAgainWhenThePersonComesBack) {
    const QString words = QString::fromUtf8("素材列表加载失败，请检查您的网络");
    QSignalSpy asked(Bus(), &ModelProvider::SnReqMaterialData);
    panel_->InitData();
    emit Bus()->SnRepMaterialDataFailByNet(words);
    EXPECT_EQ(traffic_.toasts, (QList<QPair<int, QString>>{{kToastError, words}}));
    // After a failure each list holds its header alone. The attribution row is absent too, so the
    // frame check is made for the rhythm patterns only.
    EXPECT_EQ(panel_->accompaniment_list()->count(), 1);
    EXPECT_EQ(panel_->rhythm_pattern_list()->count(), 1);
    ExpectFrameRows(panel_->rhythm_pattern_list(), false);
    EXPECT_TRUE(panel_->list_failure_label()->isVisible());

    // Each way back asks once more; while one request runs, nothing else is sent,
    // and a failure again only stays said in the panel.
    auto* flow_tab = panel_->findChild<QRadioButton*>("flow_tab_");
    auto* beat_tab = panel_->findChild<QRadioButton*>("beat_tab_");
    // Typing "ab" changes the search text twice, yet must send one request, since the first is
    // still running at the second letter.
    const struct {
        const char* name;
        std::function<void()> come_back;
    } ways[] = {
        {"tab switch", [&] { QTest::mouseClick(flow_tab, Qt::LeftButton); }},
        {"search", [&] { QTest::keyClicks(panel_->search_widget()->LineEdit(), "ab"); }},
        {"reopening", [&] {
             panel_->hide();
             panel_->show();
         }},
    };
    int requests = 1;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.come_back();
        EXPECT_EQ(asked.count(), ++requests);
        EXPECT_EQ(asked.last().value(0).toString(), QString());
        // This also returns to the accompaniment tab.
        QTest::mouseClick(beat_tab, Qt::LeftButton);  // the request runs: no second one
        EXPECT_EQ(asked.count(), requests);
        // The failure ends the running request; without it the next way back could not ask again.
        emit Bus()->SnRepMaterialDataFailByNet(words);
        EXPECT_TRUE(panel_->list_failure_label()->isVisible());
    }
    // Of the four failures so far only the first raised a toast.
    EXPECT_EQ(traffic_.toasts.size(), 1);

    // The box still holds "ab" from the loop, so clearing it is a change of text and asks once
    // more.
    Search(QString());
    ASSERT_EQ(asked.count(), ++requests);
    Deliver({Beat("b90", 90), Flow("f70", 70)});
    EXPECT_FALSE(panel_->list_failure_label()->isVisible());
    EXPECT_EQ(ShownTitles(panel_->accompaniment_list()), QStringList{"b90"});
    ExpectFrameRows(panel_->accompaniment_list(), true);
    QTest::mouseClick(flow_tab, Qt::LeftButton);
    // Neither a tab switch nor a new search sends a request now that the list has arrived.
    Search(QStringLiteral("f"));
    EXPECT_EQ(asked.count(), requests);  // a loaded list is not asked for again
}

TEST_F(MaterialLibWidgetTest, TheSearchMatchesTextsIgnoringCaseAndNumbersAsDecimalText) {
    // The values are chosen so that a digit hits one field at a time. "4" finds Delta through its
    // 14 bars and Echo through the segment 45. "9" finds tempo 9 and tempo 90, while "90" finds
    // Bravo alone, so numbers match as pieces of text. Fox, with 8 bars at tempo 100, stays out of
    // both.
    auto alpha = Beat("Alpha", 120);
    alpha->style = "Rock";
    alpha->author = "ZED";
    auto bravo = Beat("Bravo", 90);
    bravo->beat_x = 3;
    bravo->beat_y = 8;
    auto charlie = Beat("Charlie", 9);
    charlie->beat_x = 6;
    charlie->beat_y = 8;
    auto delta = Flow("Delta", 100);
    delta->bars = 14;
    auto echo = Flow("Echo", 100);
    echo->bars = 2;
    echo->segments = {3, 45};
    auto fox = Flow("Fox", 100);
    fox->bars = 8;
    Deliver({alpha, bravo, charlie, delta, echo, fox});
    // Accompaniments are expected in tempo order, 9, 90, 120, whatever the order of delivery; the
    // three patterns share tempo 100 and keep the order they came in. The last case clears the
    // search and must bring back the rows the others hid.
    const struct {
        const char* text;
        QStringList beats;
        QStringList flows;
    } cases[] = {
        {"4", {"Alpha"}, {"Delta", "Echo"}},
        {"9", {"Charlie", "Bravo"}, {}},
        {"90", {"Bravo"}, {}},
        {"rock", {"Alpha"}, {}},
        {"zed", {"Alpha"}, {}},
        {"c大调", {"Charlie", "Bravo", "Alpha"}, {}},
        {"ECHO", {}, {"Echo"}},
        {"", {"Charlie", "Bravo", "Alpha"}, {"Delta", "Echo", "Fox"}},
    };
    // The searches run one after another on the same panel, so each must also undo the hiding done
    // by the one before. The header and attribution rows stay shown even when no material matches.
    for (const auto& c : cases) {
        Search(QString::fromUtf8(c.text));
        EXPECT_EQ(ShownTitles(panel_->accompaniment_list()), c.beats) << c.text;
        EXPECT_EQ(ShownTitles(panel_->rhythm_pattern_list()), c.flows) << c.text;
        ExpectFrameRows(panel_->accompaniment_list(), true);
        ExpectFrameRows(panel_->rhythm_pattern_list(), false);
    }
    // Title and tempo both contain "4", but the type alone rules the material out.
    auto other = Beat("4", 4);
    other->type = "loop";
    EXPECT_FALSE(MaterialLibWidget::MatchSearchText(*other, "4"));
}

TEST_F(MaterialLibWidgetTest, ATabChangeKeepsTheSearchAndSetsThePlaceholder) {
    auto* flow_tab = panel_->findChild<QRadioButton*>("flow_tab_");
    auto* beat_tab = panel_->findChild<QRadioButton*>("beat_tab_");
    // One line edit serves both tabs, which is why its text survives the switch and its
    // placeholder has to change.
    QLineEdit* line = panel_->search_widget()->LineEdit();
    EXPECT_EQ(beat_tab->text(), "伴奏");
    EXPECT_EQ(flow_tab->text(), "节奏型");
    EXPECT_TRUE(beat_tab->isChecked());
    EXPECT_EQ(line->placeholderText(), "伴奏搜索");
    Deliver({Beat("Alpha"), Beat("Bravo"), Flow("Alpaca"), Flow("Bear")});
    Search("al");
    QTest::mouseClick(flow_tab, Qt::LeftButton);
    EXPECT_TRUE(flow_tab->isChecked());
    EXPECT_EQ(line->placeholderText(), "节奏型搜索");
    EXPECT_EQ(line->text(), "al");
    EXPECT_TRUE(panel_->rhythm_pattern_list()->isVisible());
    EXPECT_FALSE(panel_->accompaniment_list()->isVisible());
    // The pattern list is already filtered by the text typed under the other tab: "Alpaca"
    // contains "al", "Bear" does not.
    EXPECT_EQ(ShownTitles(panel_->rhythm_pattern_list()), QStringList{"Alpaca"});
    QTest::mouseClick(beat_tab, Qt::LeftButton);
    EXPECT_EQ(line->placeholderText(), "伴奏搜索");
    EXPECT_EQ(ShownTitles(panel_->accompaniment_list()), QStringList{"Alpha"});
    EXPECT_TRUE(panel_->accompaniment_list()->isVisible());
}

// A zero-sized indicator the style drew itself left a dot before the tab's text.
// Docked under the history, which gave the dock area its narrow width, the
// panel still shows every column and the attribution row whole.
TEST(MaterialLibDockTest, BesideTheHistoryTheColumnsAndTheAttributionAreNotCutOff) {
    // Built without the fixture, because the panel has to be laid out by a main window and not at
    // a size of its own.
    ScopedDataRoot root;
    QMainWindow window;
    window.setCentralWidget(new QWidget(&window));
    auto* history_dock = new QDockWidget(QStringLiteral("历史记录"), &window);
    auto* history = new QWidget(history_dock);
    history->resize(250, 400);
    history_dock->setWidget(history);
    window.addDockWidget(Qt::RightDockWidgetArea, history_dock);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Narrows the right dock area to 250 before the panel joins it, less than the width hint of
    // 400 the panel gives.
    window.resizeDocks({history_dock}, {250}, Qt::Horizontal);
    QCoreApplication::processEvents();

    auto* material_dock = new QDockWidget(QStringLiteral("素材库"), &window);
    auto* panel = new MaterialLibWidget(material_dock);
    panel->InitView();
    material_dock->setWidget(panel);
    // Hidden before it is added, so that the first show in the loop is a true first opening. The
    // list reply below therefore reaches a panel that isn't on screen yet.
    material_dock->hide();
    window.addDockWidget(Qt::RightDockWidgetArea, material_dock);
    emit Bus()->SnRepMaterialDataSuccessByNet({Beat("b90", 90)});
    SettleDownloadChecks();
    for (int shown = 0; shown < 2; ++shown) {  // first opening and reopening
        SCOPED_TRACE(shown);
        material_dock->show();
        // Lets the event loop carry out the dock layout before positions are measured.
        QTest::qWait(50);
        QListWidget* list = panel->accompaniment_list();
        const QRect viewport = list->viewport()->rect();
        QWidget* header = list->itemWidget(list->item(0));
        // Turns the label's rectangle into viewport coordinates and asks that the viewport contain
        // it entirely, so a label cut at the edge fails.
        const auto shown_whole = [&](const QLabel* label) {
            return viewport.contains(QRect(label->mapTo(list->viewport(), QPoint(0, 0)), label->size()));
        };
        const auto labels = header->findChildren<QLabel*>();
        for (const char* column : {"节拍", "调", "时长"}) {
            const auto found = std::find_if(labels.begin(), labels.end(), [column](const QLabel* label) {
                return label->text() == QString::fromUtf8(column);
            });
            // Must stop the test, because the next line dereferences the iterator.
            ASSERT_NE(found, labels.end()) << column;
            EXPECT_TRUE(shown_whole(*found)) << column;
        }
        QWidget* attribution = list->itemWidget(list->item(list->count() - 1));
        for (const QLabel* line : attribution->findChildren<QLabel*>()) {
            EXPECT_TRUE(shown_whole(line)) << line->text().toStdString();
        }
        // Both docks share the right area one above the other, so the history is widened along
        // with the panel.
        EXPECT_EQ(history_dock->width(), material_dock->width());
        material_dock->hide();
        // Squeezes the area again while the panel is hidden, so the second round has to win its
        // width anew and not inherit it from the first.
        window.resizeDocks({history_dock}, {250}, Qt::Horizontal);
        QCoreApplication::processEvents();
    }
}

TEST_F(MaterialLibWidgetTest, TheTabsDrawNothingBeforeTheirTexts) {
    for (const char* name : {"beat_tab_", "flow_tab_"}) {
        auto* tab = panel_->findChild<QRadioButton*>(name);
        const QImage image = tab->grab().toImage();
        // Takes the tab's own colour at its left edge, halfway down, as the reference, so the test
        // depends on no fixed colour.
        const QRgb background = image.pixel(2, image.height() / 2);
        // Inside the rounded corners and left of the 15 px padding before the text.
        for (int y = 4; y < image.height() - 4; ++y) {
            for (int x = 2; x < 15; ++x) {
                ASSERT_EQ(image.pixel(x, y), background) << name << " at " << x << "," << y;
            }
        }
    }
}

// Rows are made as they come into view: the search reads the materials, and a
// row made late shows its file's state as it is now.
TEST_F(MaterialLibWidgetTest, RowsAreMadeAsTheyComeIntoView) {
    Materials beats;
    for (int i = 0; i < 60; ++i) {
        // Tempos rise from 60 to 119 with the index, so sorting keeps the order of delivery and
        // material i sits at list row i + 1, after the header.
        beats.append(Beat(QStringLiteral("b%1").arg(i), 60.0F + static_cast<float>(i)));
    }
    // The last one is on disk before the list comes; the one before it while
    // its row does not exist yet.
    const QByteArray audio = "the last accompaniment";
    beats.last() = DownloadedBeat("b59", audio);
    // The helper gives tempo 100, which would sort b59 into the middle; 119 puts it back at the
    // end.
    beats.last()->bpm = 119;
    Deliver(beats);
    QListWidget* list = panel_->accompaniment_list();
    // A list item has a widget only after its row was made, so a null widget means the row hasn't
    // come into view.
    const auto made = [list](int row) { return list->itemWidget(list->item(row)) != nullptr; };
    // The list has 62 items: header at 0, materials at 1 to 60, attribution at 61. So last is 60,
    // the row of b59.
    const int last = list->count() - 2;  // before the attribution row
    EXPECT_TRUE(made(1));
    EXPECT_FALSE(made(last));
    // Sixty widgets here would mean that rows are made up front.
    EXPECT_LT(list->findChildren<MaterialDataItem*>().size(), 20);
    const QByteArray late = "downloaded meanwhile";
    // The file and its checksum change after delivery, while b58 has no row. A state remembered
    // from the time of delivery would be out of date when the row is made.
    beats[58]->md5 = Md5Of(late);
    ASSERT_TRUE(WriteBytes(MaterialFiles::MainFilePath(*beats[58]), late));

    // Eleven titles contain "b5": b5 itself and b50 to b59. With the others hidden they move up
    // into view, which makes their rows.
    Search(QStringLiteral("b5"));
    EXPECT_TRUE(made(last));
    EXPECT_TRUE(made(last - 1));
    // Row 30 is b29, which doesn't match; a hidden item gets no widget.
    EXPECT_FALSE(made(30));
    // The rows just made check their files, so their states are read after those checks have
    // settled.
    SettleDownloadChecks();
    auto* row = qobject_cast<MaterialDataItem*>(list->itemWidget(list->item(last)));
    EXPECT_EQ(row->material()->title, "b59");
    EXPECT_EQ(row->button()->state(), Btn::kReady);
    EXPECT_EQ(qobject_cast<MaterialDataItem*>(list->itemWidget(list->item(last - 1)))->button()->state(),
              Btn::kReady);
    EXPECT_EQ(ShownTitles(list), (QStringList{"b5", "b50", "b51", "b52", "b53", "b54", "b55", "b56", "b57", "b58",
                                              "b59"}));
    ExpectFrameRows(list, true);

    // Scrolling to the end brings the attribution row and makes the rows above it.
    Search(QString());
    // Row 40 is b39, which was neither in the first view nor among the search results. Clearing
    // the search alone doesn't make it.
    ASSERT_FALSE(made(last - 20));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_TRUE(made(last - 5));
}

TEST_F(MaterialLibWidgetTest, OneRowIsSelectedAcrossBothLists) {
    Deliver({Beat("a"), Beat("b"), Flow("f")});
    MaterialDataItem* a = Rows(panel_->accompaniment_list()).at(0);
    MaterialDataItem* f = Rows(panel_->rhythm_pattern_list()).at(0);
    // Pressed on the row itself and not on its button, so this selects without starting a preview.
    QTest::mousePress(a, Qt::LeftButton, {}, {200, 20});
    EXPECT_EQ(panel_->selected_row(), a);
    EXPECT_EQ(a->BodyColor(), "#131518");
    EXPECT_TRUE(a->button()->highlight());
    // The right button selects as well, and selecting in one list takes the mark off the row in
    // the other.
    QTest::mousePress(f, Qt::RightButton, {}, {200, 20});
    EXPECT_EQ(panel_->selected_row(), f);
    EXPECT_FALSE(a->selected());
    EXPECT_EQ(a->BodyColor(), "#222629");
    EXPECT_FALSE(a->button()->highlight());
}

TEST_F(MaterialLibWidgetTest, OnePreviewPlaysAtATimeAndSeeks) {
    // Both have the helper's tempo of 100, so they keep this order and the long one is the first
    // row.
    Deliver({DownloadedBeat("long", Wav(40)), DownloadedBeat("short", Wav(2))});
    const QList<MaterialDataItem*> rows = Rows(panel_->accompaniment_list());
    MaterialDataItem* first = rows.at(0);
    MaterialDataItem* second = rows.at(1);
    QMediaPlayer* player = panel_->player();
    // Before any preview a seek does nothing.
    emit first->progress()->PosChanged(0.5F);
    EXPECT_EQ(player->position(), 0);
    EXPECT_TRUE(player->source().isEmpty());

    Click(first);
    EXPECT_EQ(first->button()->state(), Btn::kPlaying);
    EXPECT_TRUE(first->progress()->playing());
    // The player loads in its own time, so the length is awaited. The bound of 39000 leaves some
    // room below the 40 seconds of the file.
    ASSERT_TRUE(WaitUntil([&] { return player->duration() > 39000 && player->position() > 0; }, 10000));
    // A seek from any row's bar moves the playing preview.
    emit second->progress()->PosChanged(0.25F);
    // A quarter of 40000 ms is 10000; the bound of 12000 below allows for what plays on before the
    // check.
    ASSERT_TRUE(WaitUntil([&] { return player->position() >= 10000; }, 5000));
    EXPECT_LT(player->position(), 12000);
    // The seek came from the second row's bar, but the first row's bar has to follow, as that row
    // is playing.
    ASSERT_TRUE(WaitUntil([&] { return first->progress()->ratio() >= 0.25F; }, 5000));

    // Starting another row stops the one that plays, with no click on it.
    Click(second);
    EXPECT_EQ(first->button()->state(), Btn::kReady);
    EXPECT_FALSE(first->progress()->playing());
    EXPECT_EQ(second->button()->state(), Btn::kPlaying);
    EXPECT_EQ(panel_->current_row(), second);
    // The short one plays to its end and its row is ready again.
    ASSERT_TRUE(WaitUntil([&] { return second->button()->state() == Btn::kReady; }, 10000));
    EXPECT_FALSE(second->progress()->playing());

    // Stopped and started again, a preview plays from its beginning.
    Click(first);
    ASSERT_TRUE(WaitUntil([&] { return player->position() > 0; }, 10000));
    // Moves well away from the start, to 20000 ms, so that a restart can be told from a resume.
    emit first->progress()->PosChanged(0.5F);
    ASSERT_TRUE(WaitUntil([&] { return player->position() >= 20000; }, 5000));
    // A click on the playing row stops it instead of starting it again.
    Click(first);
    EXPECT_EQ(first->button()->state(), Btn::kReady);
    EXPECT_EQ(player->playbackState(), QMediaPlayer::StoppedState);
    Click(first);
    ASSERT_TRUE(WaitUntil([&] { return player->position() > 0; }, 10000));
    // A resumed preview would stand at 20000 or later, so a position under 5000 shows it began
    // anew.
    EXPECT_LT(player->position(), 5000);
}

TEST_F(MaterialLibWidgetTest, APreviewThePlayerCannotPlayStopsItsRow) {
    // The file is present and goes through the same helper as the playable ones, so the trouble
    // shows only when the player tries to read it.
    Deliver({DownloadedBeat("broken", "this is no audio at all")});
    MaterialDataItem* row = Rows(panel_->accompaniment_list()).at(0);
    Click(row);
    // The player may report the error some time after the click, so the return to ready is
    // awaited.
    ASSERT_TRUE(WaitUntil([&] { return row->button()->state() == Btn::kReady; }, 10000));
    EXPECT_FALSE(row->progress()->playing());
}

}  // namespace
}  // namespace quorvel::test
