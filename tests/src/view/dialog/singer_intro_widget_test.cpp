/*
 * Checks the popup card that introduces a singer: the texts it fills in, when its link is hidden,
 * and what its play button reports. Singer() builds the data in memory and the tests reach the
 * card's children by object name. Playing is a toggle held by the card, so the second test walks
 * one card through click, outside stop and close, comparing running signal totals at each stage.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "view/dialog/singer_intro_widget.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_metadata.h"

namespace quorvel::test {
namespace {

// The two parameters are the parts a card may lack: no tags must give an empty style line, and an
// empty address must hide the link.
std::shared_ptr<AISinger> Singer(const QStringList& tags, const QString& artist_url) {
    auto singer = std::make_shared<AISinger>();
    singer->set_id(QStringLiteral("intro-singer"));
    singer->set_name(QStringLiteral("Ada"));
    singer->set_introduction(QStringLiteral("A clear voice."));
    singer->set_artist_url(artist_url);
    auto metadata = std::make_shared<SingerMetadata>();
    metadata->SetTags(tags);
    singer->set_metadata(metadata);
    return singer;
}

}  // namespace

TEST(SingerIntroWidgetTest, ShowsTheSingerAndTheLinkOnlyWithAnArtistPage) {
    SingerIntroWidget card(Singer({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("https://music.example/ada")));
    // The card lives on the stack, so closing it must not also delete it.
    card.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(card.size(), QSize(415, 220));
    EXPECT_TRUE(card.windowFlags() & Qt::Popup);
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("name"))->text(), QStringLiteral("Ada"));
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("style"))->text(), QStringLiteral("a | b"));
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("describe"))->text(), QStringLiteral("A clear voice."));
    // isHidden() reports an explicit hide even though the card is never shown; isVisible() would
    // be false with or without a link.
    EXPECT_FALSE(card.findChild<QPushButton*>(QStringLiteral("jump_button"))->isHidden());
    // The link sits over the lower part of the portrait, wide enough for its text.
    const auto* link = card.findChild<QPushButton*>(QStringLiteral("jump_button"));
    // QRect's right() is left + width - 1, so the edge stays at 196 while a longer text extends
    // the link to the left: at the minimum width of 122 it starts at 75.
    EXPECT_EQ(link->geometry().right(), 196);
    EXPECT_EQ(link->geometry().top(), 180);
    EXPECT_EQ(link->height(), 15);
    EXPECT_GE(link->width(), std::max(122, link->fontMetrics().horizontalAdvance(link->text())));

    SingerIntroWidget bare(Singer({}, QString()));
    bare.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(bare.findChild<QLabel*>(QStringLiteral("style"))->text(), QString());
    EXPECT_TRUE(bare.findChild<QPushButton*>(QStringLiteral("jump_button"))->isHidden());
}

TEST(SingerIntroWidgetTest, PlayToggleReportsAndAClosedPlayingCardStopsOnce) {
    // This card keeps its delete-on-close behaviour, so it is on the heap and watched by a
    // QPointer.
    QPointer<SingerIntroWidget> card(new SingerIntroWidget(Singer({}, QString())));
    auto* play = card->findChild<QPushButton*>(QStringLiteral("play_button"));
    QSignalSpy plays(card.data(), &SingerIntroWidget::SlSingerIntroPlay);
    QSignalSpy stops(card.data(), &SingerIntroWidget::SlSingerIntroStop);
    card->show();
    QTest::mouseClick(play, Qt::LeftButton);
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_EQ(plays.count(), 1);
    EXPECT_EQ(stops.count(), 1);

    // Stopped from outside: nothing reported, and the next click plays again.
    QTest::mouseClick(play, Qt::LeftButton);
    // StStop() clears the playing state without emitting the stop signal, so the count stays at 1
    // and the click after it counts as a play, the third.
    card->StStop();
    EXPECT_FALSE(card->is_playing());
    EXPECT_EQ(stops.count(), 1);
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_EQ(plays.count(), 3);

    // The card is playing here, so closing it adds the second stop. Running the deferred deletion
    // destroys it as well, and the total still being 2 shows that destruction does not report
    // again.
    card->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(card.isNull());
    EXPECT_EQ(stops.count(), 2);
}

}  // namespace quorvel::test
