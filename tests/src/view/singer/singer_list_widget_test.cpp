#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "../../services/services_test_support.h"
#include "models/provider/model_provider.h"
#include "models/singer/singer_handle.h"
#include "util/singleton.h"
#include "view/singer/item_singer_list_widget.h"
#include "view/singer/singer_list_widget.h"
#include "view/common/qv_toast.h"
#include "view/singer/singer_sample_cache.h"
#include "view/singer/singer_search_widget.h"
#include "view/track/track_state.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_registry.h"

namespace quorvel::test {
namespace {

struct CatalogueEntry {
    const char* id;
    const char* name;
    int gender;
    QStringList tags;  // empty: no metadata at all
    const char* status;
    const char* sample;
};

// The web stand-in's kind of catalogue: first tags pop, R&B, pop, rock; a rap
// singer without metadata; one more singer tagged with a category's own name.
const QList<CatalogueEntry>& Catalogue() {
    static const QList<CatalogueEntry> entries{
        {"sl-aster", "Aster", AISinger::kFemale, {"pop", "dance"}, "New", "http://127.0.0.1:9/aster.wav"},
        {"sl-breeze", "Breeze", AISinger::kMale, {"R&B", "soul"}, "Hot", "http://127.0.0.1:9/breeze.wav"},
        {"sl-coral", "Coral", AISinger::kFemale, {"pop", "folk"}, "", "http://127.0.0.1:9/coral.wav"},
        {"sl-dusk", "Dusk", AISinger::kMale, {"rock", "pop"}, "Hot", "http://127.0.0.1:9/dusk.wav"},
        {TrackState::kDefaultRapSingerId, "Rhyme", AISinger::kMale, {}, "", "http://127.0.0.1:9/rhyme.wav"},
        {"sl-fern", "Fern", AISinger::kOtherGender, {"最新"}, "", "ftp://127.0.0.1/fern.wav"},
    };
    return entries;
}

// The registry keeps what it is given for the whole run: the catalogue goes in once.
void RegisterCatalogue() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        for (const CatalogueEntry& entry : Catalogue()) {
            auto singer = std::make_shared<AISinger>();
            singer->set_id(QString::fromUtf8(entry.id));
            singer->set_name(QString::fromUtf8(entry.name));
            singer->set_gender(entry.gender);
            singer->set_sample_audio_url(QString::fromUtf8(entry.sample));
            if (!entry.tags.isEmpty()) {
                auto metadata = std::make_shared<SingerMetadata>();
                metadata->SetTags(entry.tags);
                if (*entry.status != '\0') {
                    auto status = std::make_shared<SingerMetaStatus>();
                    status->set_label(QString::fromUtf8(entry.status));
                    metadata->AddStatus(status);
                }
                singer->set_metadata(metadata);
            }
            Singleton<SingerRegistry>::Instance()->AppendSinger(singer);
        }
        // The account's list has arrived.
        Singleton<SingerHandle>::Instance()->LoadSingerByUserJsonData(QJsonArray());
    }
    for (const auto& singer : Singleton<SingerRegistry>::Instance()->Singers()) {
        singer->set_is_collected(false);
    }
}

// A short silent WAV (8 kHz, mono, 16 bit), as a fetched sample.
QByteArray SilentWav() {
    constexpr quint32 kDataBytes = 1600;
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xff)); };
    const auto u16 = [&wav](quint16 v) { wav.append(char(v & 0xff)).append(char(v >> 8)); };
    wav.append("RIFF");
    u32(36 + kDataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    wav.append("data");
    u32(kDataBytes);
    wav.append(QByteArray(kDataBytes, '\0'));
    return wav;
}

// Where a catalogue sample plays from once fetched.
QUrl KeptSample(const char* address) { return QUrl::fromLocalFile(SingerSampleCache::LocalPath(QUrl(address))); }

class SingerListWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCatalogue();
        downloads_.on_request = [](const FakeDownloads::Request& request) {
            FakeDownloads::Succeed(request, SilentWav());
        };
        panel_ = std::make_unique<SingerListWidget>();
        panel_->InitView();
        panel_->InitData();
        panel_->show();
    }
    void TearDown() override {
        panel_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QListWidget* List() const { return panel_->findChild<QListWidget*>(QStringLiteral("singer_list_widget_")); }
    QCheckBox* FavouritesOnly() const { return panel_->findChild<QCheckBox*>(QStringLiteral("all_collected_cb_")); }
    QLabel* EmptyLabel() const { return panel_->findChild<QLabel*>(QStringLiteral("empty_collection_lb_")); }
    QLineEdit* SearchEdit() const { return panel_->findChild<QLineEdit*>(QStringLiteral("search_singer_")); }
    ItemSingerListWidget* Card(const QString& name) const {
        for (int row = 0; row < List()->count(); ++row) {
            ItemSingerListWidget* card = panel_->CardAt(row);
            if (card->Singer()->name() == name) {
                return card;
            }
        }
        return nullptr;
    }
    QCheckBox* Toggle(const QString& name, const char* toggle) const {
        return Card(name)->findChild<QCheckBox*>(QLatin1String(toggle));
    }
    QRadioButton* CategoryButton(const QString& text) const {
        for (auto* button : panel_->findChildren<QRadioButton*>()) {
            if (button->text() == text) {
                return button;
            }
        }
        return nullptr;
    }
    QStringList VisibleNames() const {
        QStringList names;
        for (int row = 0; row < List()->count(); ++row) {
            if (!List()->isRowHidden(row)) {
                names << panel_->CardAt(row)->Singer()->name();
            }
        }
        return names;
    }
    static QStringList Collected() {
        return Singleton<ModelProvider>::Instance()->GetStringListSetting("singer", "singer_collect");
    }

    SettingsScope settings_;
    FakeDownloads downloads_;
    std::unique_ptr<SingerListWidget> panel_;
};

}  // namespace

TEST(SingerListWidgetGuideTest, TheRapGuideRectangleFramesTheCardBesideTheList) {
    EXPECT_EQ(SingerListWidget::RapSingerGuideRect(QPoint(0, 100), QRect(4, 64, 228, 64)), QRect(12, 159, 240, 74));
    // Without a rap singer's card the null rectangle goes through the same steps.
    EXPECT_EQ(SingerListWidget::RapSingerGuideRect(QPoint(7, 30), QRect()), QRect(12, 25, 12, 10));
}

TEST_F(SingerListWidgetTest, CategoriesComeFromFirstTagsInRowsOfSix) {
    struct Button {
        QString text;
        int width;
    };
    const QList<Button> expected{{"全部", 31}, {"热门", 31}, {"最新", 31}, {"pop", 41},
                                 {"R&&B", 31}, {"rock", 51}, {"男声", 31}, {"女声", 31}};
    const QList<QRadioButton*> buttons = panel_->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(buttons[i]->text(), expected[i].text);
        EXPECT_EQ(buttons[i]->size(), QSize(expected[i].width, 18)) << expected[i].text.toStdString();
        // Six share the first row, two the second.
        EXPECT_EQ(buttons[i]->parentWidget(), buttons[i < 6 ? 0 : 6]->parentWidget());
    }
    EXPECT_NE(buttons[5]->parentWidget(), buttons[6]->parentWidget());
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_EQ(panel_->width(), SingerListWidget::kPanelWidth);
    EXPECT_EQ(List()->count(), Catalogue().size());
    EXPECT_TRUE(EmptyLabel()->isHidden());

    QTest::mouseClick(CategoryButton("R&&B"), Qt::LeftButton);
    EXPECT_EQ(panel_->category(), QStringLiteral("R&B"));
    EXPECT_TRUE(CategoryButton("R&&B")->isChecked());
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_EQ(VisibleNames(), (QStringList{"Breeze", "Rhyme"}));
    // Clicking the checked category keeps it.
    QTest::mouseClick(CategoryButton("R&&B"), Qt::LeftButton);
    EXPECT_TRUE(CategoryButton("R&&B")->isChecked());
}

// A zero-sized indicator the style drew itself left a dot before the text.
TEST_F(SingerListWidgetTest, CategoryButtonsDrawNothingBeforeTheirTexts) {
    for (const char* text : {"全部", "热门"}) {  // checked and not
        const QImage image = CategoryButton(QString::fromUtf8(text))->grab().toImage();
        const QRgb background = image.pixel(2, image.height() / 2);
        // Inside the border and left of the 5 px padding before the text.
        for (int y = 3; y < image.height() - 3; ++y) {
            for (int x = 2; x < 5; ++x) {
                ASSERT_EQ(image.pixel(x, y), background) << text << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(SingerListWidgetTest, CategoryFavouritesAndSearchFilterTogether) {
    struct Case {
        const char* category;
        QStringList starred;
        bool favourites_only;
        const char* search;
        QStringList visible;
        bool empty_label;
    };
    const Case cases[] = {
        {"全部", {}, false, "", {"Aster", "Breeze", "Coral", "Dusk", "Rhyme", "Fern"}, false},
        // New status, no metadata, or the category's own name as a tag.
        {"最新", {}, false, "", {"Aster", "Rhyme", "Fern"}, false},
        {"热门", {}, false, "", {"Breeze", "Dusk", "Rhyme"}, false},
        // A later tag counts too.
        {"pop", {}, false, "", {"Aster", "Coral", "Dusk", "Rhyme"}, false},
        {"男声", {}, false, "", {"Breeze", "Dusk", "Rhyme"}, false},
        {"女声", {}, false, "", {"Aster", "Coral", "Rhyme"}, false},
        // Case-sensitive search.
        {"全部", {}, false, "a", {"Coral"}, false},
        {"全部", {}, false, "A", {"Aster"}, false},
        {"全部", {}, true, "", {}, true},
        {"全部", {"Dusk"}, true, "", {"Dusk"}, false},
        {"全部", {"Dusk"}, true, "a", {}, true},
        {"女声", {"Dusk", "Aster"}, true, "", {"Aster"}, false},
        {"R&&B", {"Dusk"}, true, "", {}, true},
        // Off again: the label goes.
        {"全部", {"Dusk"}, false, "x", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " / " + c.search);
        for (const QString& name : c.starred) {
            if (!Toggle(name, "star_box_")->isChecked()) {
                QTest::mouseClick(Toggle(name, "star_box_"), Qt::LeftButton);
            }
        }
        if (FavouritesOnly()->isChecked() != c.favourites_only) {
            QTest::mouseClick(FavouritesOnly(), Qt::LeftButton);
        }
        SearchEdit()->clear();
        QTest::keyClicks(SearchEdit(), QString::fromUtf8(c.search));
        QTest::mouseClick(CategoryButton(QString::fromUtf8(c.category)), Qt::LeftButton);
        EXPECT_EQ(VisibleNames(), c.visible);
        EXPECT_EQ(!EmptyLabel()->isHidden(), c.empty_label);
        EXPECT_EQ(EmptyLabel()->text(), QStringLiteral("暂未收藏任何歌手"));
    }
}

// Cards are made as their rows come into view. The filters read the singers,
// not the cards, and a card made late shows its singer as the record is now.
TEST_F(SingerListWidgetTest, CardsAreMadeAsTheirRowsComeIntoView) {
    // At its least height the list has room for three cards of six.
    panel_ = std::make_unique<SingerListWidget>();
    panel_->resize(SingerListWidget::kPanelWidth, 0);
    panel_->InitView();
    panel_->InitData();
    panel_->show();
    QListWidget* list = List();
    const auto made = [list](int row) { return list->itemWidget(list->item(row)) != nullptr; };
    const int last = list->count() - 1;
    ASSERT_TRUE(made(0));
    ASSERT_FALSE(made(last));
    EXPECT_LT(list->findChildren<ItemSingerListWidget*>().size(), list->count());

    // Fern, starred while it has no card, is found by the favourites and its
    // card shows the star.
    Singleton<SingerRegistry>::Instance()->FindSinger(QStringLiteral("sl-fern"))->set_is_collected(true);
    QTest::mouseClick(FavouritesOnly(), Qt::LeftButton);
    EXPECT_TRUE(made(last));
    EXPECT_TRUE(list->itemWidget(list->item(last))->findChild<QCheckBox*>("star_box_")->isChecked());
    EXPECT_EQ(VisibleNames(), QStringList{"Fern"});
    EXPECT_TRUE(EmptyLabel()->isHidden());
    QTest::keyClicks(SearchEdit(), QStringLiteral("Dusk"));
    EXPECT_FALSE(EmptyLabel()->isHidden());
    QTest::mouseClick(FavouritesOnly(), Qt::LeftButton);
    EXPECT_EQ(VisibleNames(), QStringList{"Dusk"});

    // Scrolling to the end makes the cards it brings into view.
    SearchEdit()->clear();
    ASSERT_FALSE(made(last - 1));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_TRUE(made(last - 1));
}

TEST_F(SingerListWidgetTest, StarsAreSavedOnceAndUnstarringRemovesEveryCopy) {
    Singleton<ModelProvider>::Instance()->SetSetting("singer", "singer_collect",
                                                     QStringList{"sl-dusk", "other", "sl-dusk"});
    QCheckBox* star = Toggle("Coral", "star_box_");
    QTest::mouseClick(star, Qt::LeftButton);
    EXPECT_TRUE(Card("Coral")->Singer()->is_collected());
    EXPECT_EQ(Collected(), (QStringList{"sl-dusk", "other", "sl-dusk", "sl-coral"}));
    // Reported again with the flag still set: the id is not added twice.
    panel_->SlSingerItemCollectStateChange(QStringLiteral("sl-coral"));
    EXPECT_EQ(Collected().count(QStringLiteral("sl-coral")), 1);

    // Dusk is listed twice already: starring adds nothing, unstarring removes both.
    QTest::mouseClick(Toggle("Dusk", "star_box_"), Qt::LeftButton);
    QTest::mouseClick(Toggle("Dusk", "star_box_"), Qt::LeftButton);
    EXPECT_FALSE(Card("Dusk")->Singer()->is_collected());
    EXPECT_EQ(Collected(), (QStringList{"other", "sl-coral"}));
    // Unknown ids change nothing.
    panel_->SlSingerItemCollectStateChange(QStringLiteral("nobody"));
    EXPECT_EQ(Collected(), (QStringList{"other", "sl-coral"}));
}

TEST_F(SingerListWidgetTest, OnePreviewPlaysAtATimeAndEndsWithItsSample) {
    QMediaPlayer* player = panel_->player();
    QCheckBox* aster = Toggle("Aster", "audition_box_");
    QCheckBox* breeze = Toggle("Breeze", "audition_box_");
    QTest::mouseClick(aster, Qt::LeftButton);
    EXPECT_EQ(player->source(), KeptSample("http://127.0.0.1:9/aster.wav"));
    EXPECT_EQ(player->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_EQ(panel_->playing_card(), Card("Aster"));

    // B takes over: A's toggle and listeners stop first, then B's sample is set.
    QStringList order;
    QObject::connect(Card("Aster"), &ItemSingerListWidget::SlPlayFinished, [&] { order << "aster finished"; });
    // The player is emptied between two samples; only samples count here.
    QObject::connect(player, &QMediaPlayer::sourceChanged, [&](const QUrl& url) {
        if (!url.isEmpty()) {
            order << url.fileName();
        }
    });
    QTest::mouseClick(breeze, Qt::LeftButton);
    EXPECT_FALSE(aster->isChecked());
    EXPECT_TRUE(breeze->isChecked());
    EXPECT_EQ(order, (QStringList{"aster finished", KeptSample("http://127.0.0.1:9/breeze.wav").fileName()}));
    EXPECT_EQ(player->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_EQ(panel_->playing_card(), Card("Breeze"));

    // Unchecking stops the player; the card stays current.
    QTest::mouseClick(breeze, Qt::LeftButton);
    EXPECT_EQ(player->playbackState(), QMediaPlayer::StoppedState);
    EXPECT_EQ(panel_->playing_card(), Card("Breeze"));

    // The sample's end, an error or unplayable media each hand the toggle back;
    // the failures say so.
    const struct {
        std::function<void()> end;
        int toasts;
    } endings[] = {
        {[player] { emit player->mediaStatusChanged(QMediaPlayer::EndOfMedia); }, 0},
        {[player] { emit player->errorOccurred(QMediaPlayer::ResourceError, QStringLiteral("unreachable")); }, 1},
        {[player] { emit player->mediaStatusChanged(QMediaPlayer::InvalidMedia); }, 1},
    };
    for (const auto& ending : endings) {
        QTest::mouseClick(breeze, Qt::LeftButton);
        ASSERT_TRUE(breeze->isChecked());
        QSignalSpy finished(Card("Breeze"), &ItemSingerListWidget::SlPlayFinished);
        QSignalSpy toasts(Singleton<QvToast>::Instance(), &QvToast::SnToastRequested);
        ending.end();
        EXPECT_EQ(toasts.count(), ending.toasts);
        EXPECT_FALSE(breeze->isChecked());
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(player->playbackState(), QMediaPlayer::StoppedState);
        EXPECT_EQ(panel_->playing_card(), nullptr);
    }

    // A sample that is no web address is not played, and the toggle comes back.
    QCheckBox* fern = Toggle("Fern", "audition_box_");
    QTest::mouseClick(fern, Qt::LeftButton);
    EXPECT_NE(player->source().scheme(), QStringLiteral("ftp"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(fern->isChecked());
    EXPECT_EQ(panel_->playing_card(), nullptr);

    // A fetch that fails: the toggle comes back with an error toast, nothing plays.
    downloads_.on_request = [](const FakeDownloads::Request& request) {
        emit Singleton<ModelProvider>::Instance()->SnRepDownloadFailByNet(request.url, QStringLiteral("e"),
                                                                         request.type, request.hash_id);
    };
    QSignalSpy toasts(Singleton<QvToast>::Instance(), &QvToast::SnToastRequested);
    QCheckBox* toggle = Toggle("Dusk", "audition_box_");
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(panel_->playing_card(), nullptr);
    EXPECT_NE(player->playbackState(), QMediaPlayer::PlayingState);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0].at(0).toInt(), kToastError);
}

TEST_F(SingerListWidgetTest, ClosingAPlayingIntroductionCardStopsThePreview) {
    ItemSingerListWidget* card = Card("Coral");
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 30));
    QTest::qWait(ItemSingerListWidget::kIntroDelayMs + 100);
    auto* intro = card->findChild<QWidget*>(QStringLiteral("quorvel__SingerIntroWidget"));
    ASSERT_NE(intro, nullptr);
    QTest::mouseClick(intro->findChild<QWidget*>(QStringLiteral("play_button")), Qt::LeftButton);
    EXPECT_EQ(panel_->player()->source(), KeptSample("http://127.0.0.1:9/coral.wav"));
    EXPECT_EQ(panel_->player()->playbackState(), QMediaPlayer::PlayingState);
    delete intro;
    EXPECT_EQ(panel_->player()->playbackState(), QMediaPlayer::StoppedState);
}

TEST(SingerSearchWidgetTest, AnnouncesEveryChangeWithTheTextReadable) {
    SingerSearchWidget search;
    auto* edit = search.findChild<QLineEdit*>(QStringLiteral("search_singer_"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("搜索歌手"));
    search.SetPlaceholderText(QStringLiteral("搜索伴奏"));
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("搜索伴奏"));
    QStringList seen;
    QObject::connect(&search, &SearchBox::ChangeText, [&] { seen << search.Text(); });
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(seen, (QStringList{"a", "ab", "a", ""}));
    EXPECT_FALSE(search.findChild<QLabel*>(QStringLiteral("search_icon_"))->pixmap().isNull());
}

}  // namespace quorvel::test
