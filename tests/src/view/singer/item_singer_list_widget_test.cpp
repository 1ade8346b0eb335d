/*
 * Works the singer card the way a user's mouse does, with single, double and slow double clicks,
 * drags and its two toggles, and checks the signals, introduction cards and drag data that come
 * out. MakeSinger builds the model and the fixture's Card wraps it in a shown widget. Timing is
 * part of the behaviour: a click opens the introduction card only after kIntroDelayMs, so the
 * tests wait past that delay before they decide whether one opened. The last test compares
 * pictures of cards styled in different ways.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QGuiApplication>
#include <QStyleHints>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "models/service/track_module_service.h"
#include "util/singleton.h"
#include "view/dialog/singer_intro_widget.h"
#include "view/singer/item_singer_list_widget.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_metadata.h"

namespace quorvel::test {
namespace {

// Holds plain pointers to UTF-8 literals and owns nothing; MakeSinger turns them into QStrings.
struct Licence {
    const char* from;
    const char* content;
};

std::shared_ptr<AISinger> MakeSinger(const QString& id, const QStringList& tags = {},
                                     const Licence* licence = nullptr) {
    auto singer = std::make_shared<AISinger>();
    singer->set_id(id);
    singer->set_name(QStringLiteral("Singer ") + id);
    // Metadata is attached only when there are tags or a licence to put in it. A call with the id
    // alone gives a singer without metadata, which the licence test uses as a case of its own.
    if (!tags.isEmpty() || licence != nullptr) {
        auto metadata = std::make_shared<SingerMetadata>();
        metadata->SetTags(tags);
        if (licence != nullptr) {
            metadata->set_license_from(QString::fromUtf8(licence->from));
            metadata->set_license_content(QString::fromUtf8(licence->content));
        }
        singer->set_metadata(metadata);
    }
    return singer;
}

// What a mouse sends for a double click: press, release, press, double click,
// release (QTest's double click leaves out the releases).
void DoubleClick(QWidget* widget, const QPoint& at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    // Built by hand and sent straight to the widget, so it arrives as a double click whatever the
    // time since the press before it.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &twice);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

class ItemSingerListWidgetTest : public ::testing::Test {
protected:
    // Returns a pointer the fixture keeps owning. It is valid until the next Card call, which
    // replaces the widget, or until the fixture ends, so don't hold it across calls.
    ItemSingerListWidget* Card(const std::shared_ptr<AISinger>& singer) {
        card_ = std::make_unique<ItemSingerListWidget>(singer);
        card_->FillContent();
        card_->show();
        return card_.get();
    }
    ~ItemSingerListWidgetTest() override {
        // The card goes first, and then the deletions it posted are carried out, so nothing of it
        // is left over for the next test.
        card_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void Wait(int ms) { QTest::qWait(ms); }

    std::unique_ptr<ItemSingerListWidget> card_;
};

}  // namespace

TEST_F(ItemSingerListWidgetTest, StyleLineAndLicenceBadgeFollowTheMetadata) {
    const QString fallback = QStringLiteral("用户使用该歌手创作的歌曲，非商用目的可以发布至全平台");
    // One row: the licence given to the singer, the tip text expected for it, and whether the
    // badge's logo is on view.
    struct Case {
        const char* name;
        const Licence* licence;
        QString tip;
        bool logo;
    };
    const Licence maker{"Corvane", "仅限个人使用"}, maker_empty{"Corvane", ""}, other{"Elsewhere", "署名即可"},
        other_empty{"Elsewhere", ""}, lower{"corvane", ""};
    // A licence text, where there is one, is the tip. With an empty text the maker's own singers
    // get an empty tip, while others get the fallback. The lower-case row falls on the side of the
    // others, so the maker's name is compared with its case.
    const Case cases[] = {
        {"maker", &maker, QStringLiteral("仅限个人使用"), true},
        {"maker, empty", &maker_empty, QString(), true},
        {"other", &other, QStringLiteral("署名即可"), false},
        {"other, empty", &other_empty, fallback, false},
        {"case differs", &lower, fallback, false},
        {"no metadata", nullptr, fallback, false},
    };
    for (const Case& c : cases) {
        ItemSingerListWidget* card = Card(MakeSinger(QStringLiteral("s"), {}, c.licence));
        // The tip is worked out from the singer alone, without the widget; the logo has to be read
        // from the card.
        EXPECT_EQ(ItemSingerListWidget::LicenseTipText(*card->Singer()), c.tip) << c.name;
        EXPECT_EQ(!card->findChild<QLabel*>(QStringLiteral("license_img"))->isHidden(), c.logo) << c.name;
    }
    ItemSingerListWidget* card = Card(MakeSinger(QStringLiteral("t"), {QStringLiteral("pop"), QStringLiteral("dance")}));
    EXPECT_EQ(card->size(), QSize(228, 64));
    // The tags are joined into one line with " | " between them, in the order they were set.
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("singer_styles_"))->text(), QStringLiteral("pop | dance"));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("singer_name_"))->text(), QStringLiteral("Singer t"));
}

TEST_F(ItemSingerListWidgetTest, TheTextColumnStandsBesideTheAvatarWhateverTheName) {
    // 12 px margin, the 40 px avatar, 14 px before the texts: every card alike.
    for (const QString& name : {QStringLiteral("Aster"), QStringLiteral("Stand-in rapper"), QStringLiteral("小")}) {
        auto singer = MakeSinger(QStringLiteral("s"), {QStringLiteral("pop")});
        singer->set_name(name);
        ItemSingerListWidget* card = Card(singer);
        // Lets the layout settle before positions are read.
        QApplication::processEvents();
        const QWidget* avatar = card->findChild<QWidget*>(QStringLiteral("singer_image_"));
        const auto* title = card->findChild<QLabel*>(QStringLiteral("singer_name_"));
        const QWidget* styles = card->findChild<QWidget*>(QStringLiteral("singer_styles_"));
        EXPECT_EQ(avatar->mapTo(card, QPoint(0, 0)).x(), 12) << name.toStdString();
        // The expected 66 is 12 + 40 + 14. A short name must not pull the texts towards the
        // avatar, nor a long one push them away.
        EXPECT_EQ(title->mapTo(card, QPoint(0, 0)).x(), 66) << name.toStdString();
        EXPECT_EQ(styles->mapTo(card, QPoint(0, 0)).x(), 66) << name.toStdString();
        // The label must be at least as wide as the drawn name, or the name would be cut off.
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(name)) << name.toStdString();
    }
}

TEST_F(ItemSingerListWidgetTest, StarAndPreviewToggleReportWithTheFlagAlreadySet) {
    auto singer = MakeSinger(QStringLiteral("fav"));
    singer->set_is_collected(true);
    ItemSingerListWidget* card = Card(singer);
    auto* star = card->findChild<QCheckBox*>(QStringLiteral("star_box_"));
    EXPECT_TRUE(star->isChecked());
    QList<bool> flag_at_signal;
    // The singer's flag is read inside the slot, so a signal sent before the model is updated
    // would record the old value. Starting from true, two clicks have to give false and then true.
    QObject::connect(card, &ItemSingerListWidget::SnSingerItemCollectStateChange,
                     [&](const QString& id) { flag_at_signal << (id == QStringLiteral("fav") && singer->is_collected()); });
    star->click();
    star->click();
    EXPECT_EQ(flag_at_signal, (QList<bool>{false, true}));

    QSignalSpy plays(card, &ItemSingerListWidget::PlayStatus);
    QSignalSpy finished(card, &ItemSingerListWidget::SlPlayFinished);
    card->findChild<QCheckBox*>(QStringLiteral("audition_box_"))->click();
    // Stops what the click above started. PlayStatus reports both changes, true and then false in
    // its second argument, and the finished signal comes once.
    card->StopAudition();
    ASSERT_EQ(plays.count(), 2);
    EXPECT_TRUE(plays.at(0).at(1).toBool());
    EXPECT_FALSE(plays.at(1).at(1).toBool());
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(ItemSingerListWidgetTest, AClickOpensTheCardUnlessADoubleClickAddsATrack) {
    ItemSingerListWidget* card = Card(MakeSinger(QStringLiteral("click")));
    // Searches anew on every call, so it also notices a card that has been opened or deleted in
    // the meantime.
    const auto intro = [card] { return card->findChild<SingerIntroWidget*>(); };
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(intro(), nullptr) << "opened before its delay";
    // The extra 100 ms leave the timer room to fire on a slow machine.
    Wait(ItemSingerListWidget::kIntroDelayMs + 100);
    ASSERT_NE(intro(), nullptr);
    EXPECT_TRUE(intro()->isVisible());
    // Removed by hand, so that a null result further down means that no new card has opened.
    delete intro();

    // Neither a right press nor a press at the card's corner counts as a click.
    QTest::mouseClick(card, Qt::RightButton, {}, QPoint(40, 30));
    // QTest reads a null point as the centre: the corner press goes by hand.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument is the state after the event: left held on the press, none held on
        // the release.
        QMouseEvent corner(type, QPointF(0, 0), card->mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
                           type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(card, &corner);
    }
    Wait(ItemSingerListWidget::kIntroDelayMs + 100);
    EXPECT_EQ(intro(), nullptr);

    QSignalSpy added(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnCreateNewSingerTrackByMenu);
    DoubleClick(card, QPoint(40, 30));
    // The first click of the pair had already started the delay. Waiting it out shows that the
    // double click called off the introduction card and did not merely get ahead of it.
    Wait(ItemSingerListWidget::kIntroDelayMs + 100);
    EXPECT_EQ(intro(), nullptr);
    ASSERT_EQ(added.count(), 1);
    // The first argument says whether a rap track is wanted, which is false for this singer and
    // true in the rapper test below. The second is the singer's id.
    EXPECT_FALSE(added.at(0).at(0).toBool());
    EXPECT_EQ(added.at(0).at(1).toString(), QStringLiteral("click"));
}

// The introduction card's play button plays the card's own preview: the card's
// toggle shows it, and a click on that toggle then stops what is playing.
TEST_F(ItemSingerListWidgetTest, TheIntroductionCardsPlayButtonShowsOnTheCardsToggle) {
    ItemSingerListWidget* card = Card(MakeSinger(QStringLiteral("intro-play")));
    auto* toggle = card->findChild<QCheckBox*>(QStringLiteral("audition_box_"));
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 30));
    Wait(ItemSingerListWidget::kIntroDelayMs + 100);
    auto* intro = card->findChild<SingerIntroWidget*>();
    ASSERT_NE(intro, nullptr);
    auto* play = intro->findChild<QPushButton*>(QStringLiteral("play_button"));
    // Records what the two buttons do together: play, stop and play through the introduction card,
    // a stop through the toggle, then play again. That makes the five entries true, false, true,
    // false, true.
    QSignalSpy plays(card, &ItemSingerListWidget::PlayStatus);

    play->click();
    EXPECT_TRUE(toggle->isChecked()) << "the card shows play while its preview plays";
    play->click();
    EXPECT_FALSE(toggle->isChecked());
    play->click();
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    play->click();  // the card's button shows the stop, so this plays again
    EXPECT_TRUE(toggle->isChecked());
    ASSERT_EQ(plays.count(), 5);
    const QList<bool> expected{true, false, true, false, true};
    for (int i = 0; i < plays.count(); ++i) {
        EXPECT_EQ(plays.at(i).at(1).toBool(), expected[i]) << i;
    }

    // Already playing: the card's play button starts the sample again, as it
    // did, and the toggle stays on.
    plays.clear();
    intro->StStop();
    play->click();
    EXPECT_TRUE(toggle->isChecked());
    ASSERT_EQ(plays.count(), 1);
    EXPECT_TRUE(plays.at(0).at(1).toBool());
}

// A person's double click, through the platform's own way in (double click
// detection, the open pop-up taking every click): press, release, and the
// second press 250 ms later, after the introduction card has opened.
TEST_F(ItemSingerListWidgetTest, ASlowDoubleClickAddsATrackAndLeavesNoCard) {
    ItemSingerListWidget* card = Card(MakeSinger(QStringLiteral("slow")));
    // The events below enter through the platform window, which has to be on screen before it can
    // receive them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(card));
    QWindow* window = card->windowHandle();
    const QPoint at(40, 30);
    const QPointF global = window->mapToGlobal(QPointF(at));
    const int gap = 250;
    // With a longer gap than the system's interval the two presses would count as two single
    // clicks, and the test would prove nothing.
    ASSERT_LT(gap, QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // Well clear of any earlier press, so only these two can pair up.
    QTest::lastMouseTimestamp += 10 * QTest::mouseDoubleClickInterval;
    const int start = QTest::lastMouseTimestamp;
    // Feeds the event in at the window level with a timestamp of its own, so Qt itself decides
    // whether two presses make a double click and whether an open pop-up takes them.
    const auto send = [&](QEvent::Type type, int time) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        qt_handleMouseEvent(window, at, global, held, Qt::LeftButton, type, Qt::NoModifier, start + time);
        QCoreApplication::processEvents();
    };
    QSignalSpy added(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnCreateNewSingerTrackByMenu);
    send(QEvent::MouseButtonPress, 0);
    send(QEvent::MouseButtonRelease, 60);
    // Real time has to keep step with the timestamps: 60 ms went to the release, so 190 ms of
    // waiting bring the clock to 250. The introduction card opens during this wait.
    Wait(gap - 60);
    ASSERT_NE(card->findChild<SingerIntroWidget*>(), nullptr) << "the first click opens the card after its delay";
    send(QEvent::MouseButtonPress, gap);
    send(QEvent::MouseButtonRelease, gap + 60);
    // Moves QTest's clock a full double-click interval past the last release, so the next
    // simulated press, in this test or a later one, does not pair with it.
    QTest::lastMouseTimestamp = start + gap + 60 + QTest::mouseDoubleClickInterval;
    // Carries out posted deletions now. A closed introduction card still waiting for its deletion
    // would otherwise be found by the search below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Wait(ItemSingerListWidget::kIntroDelayMs + 100);

    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(1).toString(), QStringLiteral("slow"));
    EXPECT_EQ(card->findChild<SingerIntroWidget*>(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// A single click opens the card beside the click, so the pointer stays on the
// singer card for a second click.
TEST_F(ItemSingerListWidgetTest, TheIntroductionCardOpensBesideTheClick) {
    ItemSingerListWidget* card = Card(MakeSinger(QStringLiteral("beside")));
    const QPoint at(40, 30);
    QTest::mouseClick(card, Qt::LeftButton, {}, at);
    Wait(ItemSingerListWidget::kIntroDelayMs + 100);
    auto* intro = card->findChild<SingerIntroWidget*>();
    ASSERT_NE(intro, nullptr);
    // The introduction card is a child object but a window of its own, so its geometry is in
    // screen coordinates and the click has to be mapped to them before the two are compared.
    EXPECT_FALSE(intro->geometry().contains(card->mapToGlobal(at)));
    intro->close();
}

TEST_F(ItemSingerListWidgetTest, ADoubleClickOnASingerWhoOnlyRapsAddsARapTrack) {
    auto rapper = MakeSinger(QStringLiteral("rapper"));
    // Both flags matter: the test covers a singer who raps and does not sing.
    rapper->set_is_rap(true);
    rapper->set_is_singing(false);
    ItemSingerListWidget* card = Card(rapper);
    QSignalSpy added(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnCreateNewSingerTrackByMenu);
    DoubleClick(card, QPoint(40, 30));
    // No wait is needed: the track is asked for during the double click itself and not after the
    // introduction delay.
    ASSERT_EQ(added.count(), 1);
    EXPECT_TRUE(added.at(0).at(0).toBool());
}

TEST_F(ItemSingerListWidgetTest, ADragStartsOnePixelPastTheDragDistanceWithTheBareId) {
    ItemSingerListWidget* card = Card(MakeSinger(QStringLiteral("drag-id")));
    // Taken from the platform and not fixed, so both moves follow the setting. With a distance of
    // 10, a move of 10 pixels starts nothing and a move of 11 starts the drag.
    const int distance = QApplication::startDragDistance();
    const QPoint from(40, 30);
    QStringList formats;
    QByteArray payload;
    int drags = 0;
    // The drag runs its own loop until the button comes up.
    const auto end_drag = [&] {
        // Runs inside the drag's own loop, where the drag can still be found as a child of the
        // card. Its data is copied out there, and the release then ends the loop.
        QTimer::singleShot(0, [&] {
            if (auto* drag = card->findChild<QDrag*>()) {
                ++drags;
                formats = drag->mimeData()->formats();
                payload = drag->mimeData()->data(formats.value(0));
            }
            QTest::mouseRelease(card, Qt::LeftButton, {}, from);
        });
    };
    QTest::mousePress(card, Qt::LeftButton, {}, from);
    QMouseEvent exact(QEvent::MouseMove, QPointF(from + QPoint(distance, 0)), card->mapToGlobal(QPointF(from)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &exact);
    EXPECT_EQ(drags, 0);
    // Queued just before the move that starts the drag, because that sendEvent does not return
    // until the button is up.
    end_drag();
    QMouseEvent past(QEvent::MouseMove, QPointF(from + QPoint(distance + 1, 0)), card->mapToGlobal(QPointF(from)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &past);
    QCoreApplication::processEvents();
    EXPECT_EQ(drags, 1);
    // The drag offers one format, and its data is the singer's id as plain bytes with nothing
    // around it.
    EXPECT_EQ(formats, QStringList{QStringLiteral("application/x-Quorvel-Singer")});
    EXPECT_EQ(payload, QByteArray("drag-id"));
    // The release after a drag opens no card.
    Wait(ItemSingerListWidget::kIntroDelayMs + 100);
    EXPECT_EQ(card->findChild<SingerIntroWidget*>(), nullptr);
}

}  // namespace quorvel::test

namespace quorvel::test {
namespace {

// The sheets each part of a card once carried on its own.
void StyleThePartsOneByOne(ItemSingerListWidget* card) {
    // Shared by the two toggles, so both indicators get the same 14 by 14 size and differ only in
    // their images.
    const QString indicator = QStringLiteral("QCheckBox::indicator{width:14px;height:14px;}");
    const std::pair<const char*, QString> sheets[] = {
        {"avatar_widget", QStringLiteral("background:transparent;")},
        {"text_widget", QStringLiteral("background:transparent;")},
        {"right_widget", QStringLiteral("background:transparent;")},
        {"singer_name_", QStringLiteral("font-size:14px;color:white;")},
        {"singer_styles_", QStringLiteral("font-size:10px;color:#9C9EA0;")},
        {"audition_box_",
         indicator + QStringLiteral("QCheckBox::indicator:unchecked{image:url(:/img/singer/audition_play_default);}"
                                    "QCheckBox::indicator:unchecked:hover{image:url(:/img/singer/audition_play_hover);}"
                                    "QCheckBox::indicator:checked{image:url(:/img/singer/audition_stop_default);}"
                                    "QCheckBox::indicator:checked:hover{image:url(:/img/singer/audition_stop_hover);}")},
        {"star_box_",
         indicator + QStringLiteral("QCheckBox::indicator:unchecked{image:url(:/img/singer/star_small_unchecked);}"
                                    "QCheckBox::indicator:unchecked:hover{image:url(:/img/singer/star_small_hover);}"
                                    "QCheckBox::indicator:checked{image:url(:/img/singer/star_small_checked);}")},
        {"license", QStringLiteral("#license{background-color:#101216;border-radius:2px;}")},
        {"license_text", QStringLiteral("font-size:9px;color:#e9e9e9;")},
    };
    for (const auto& [name, sheet] : sheets) {
        QWidget* part = card->findChild<QWidget*>(QString::fromLatin1(name));
        // A part that is missing or has another name ends the styling here with its name in the
        // message. The ASSERT leaves only this function, so the test that called it carries on.
        ASSERT_NE(part, nullptr) << name;
        part->setStyleSheet(sheet);
    }
}

}  // namespace

// One sheet for the whole card, on the card itself or on the list holding it,
// paints the card exactly as its parts styled one by one did.
TEST_F(ItemSingerListWidgetTest, OneSheetPaintsTheCardAsThePartsOwnSheetsDid) {
    const Licence maker{"Corvane", "仅限个人使用"};
    // Tags and a licence are both given, so that the style line and the badge take part in the
    // comparison as well.
    auto singer = MakeSinger(QStringLiteral("look"), {QStringLiteral("pop"), QStringLiteral("dance")}, &maker);
    QWidget old_holder;
    auto* old_way = new ItemSingerListWidget(singer, &old_holder);
    StyleThePartsOneByOne(old_way);
    QWidget list_holder;
    // The sheet is set on the holder and the card inherits it as a child, the way a list of cards
    // would pass it on.
    list_holder.setStyleSheet(ItemSingerListWidget::CardStyleSheet());
    auto* in_list = new ItemSingerListWidget(singer, &list_holder);
    // The two cards made by hand need their content filled in; Card does this for the third.
    old_way->FillContent();
    in_list->FillContent();
    ItemSingerListWidget* alone = Card(singer);
    // Compares the three cards with both toggles off and again with both on, so each indicator's
    // checked and unchecked image is covered.
    for (const bool starred : {false, true}) {
        for (ItemSingerListWidget* card : {old_way, in_list, alone}) {
            for (const char* toggle : {"star_box_", "audition_box_"}) {
                card->findChild<QCheckBox*>(QString::fromLatin1(toggle))->setChecked(starred);
            }
        }
        old_holder.show();
        list_holder.show();
        // Lets layout and style settle on the newly shown holders, so that the grabs show the
        // finished cards.
        QApplication::processEvents();
        // A window's grab and a child's differ in pixel format only.
        const auto look = [](QWidget* card) { return card->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        // The card styled part by part sets the standard; the other two must match it pixel for
        // pixel.
        const QImage expected = look(old_way);
        EXPECT_EQ(look(in_list), expected) << "in a list, starred " << starred;
        EXPECT_EQ(look(alone), expected) << "alone, starred " << starred;
    }
}

}  // namespace quorvel::test
