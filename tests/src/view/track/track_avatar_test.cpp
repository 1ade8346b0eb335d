/*
 * Checks the pictures and state colours behind a track head: the pixmap loader, the rule that
 * turns head states into a fill and opacity, and the avatar and background widgets that show them.
 * The first two are tested as plain values. The widget tests fill the fixture's work with tracks
 * and then open it, since the heads they read through Head(i) belong to the opened work.
 */
#include <QPainter>

#include "../../services/services_test_support.h"
#include "models/singer/singer_handle.h"
#include "track_area_fixture.h"
#include "view/track/head_state_look.h"
#include "view/track/image_utils.h"
#include <QPixmapCache>
#include "view/track/singer_head_bg.h"
#include "view/track/singer_head_label.h"

namespace quorvel::test {
namespace {

TEST(ImageUtilsTest, AMissingFileGivesOnePixelAndWarnsAtEveryCall) {
    MessageCapture capture;
    const QString path = QStringLiteral("/nonexistent/avatar.png");
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QPixmap pixmap = ImageUtils::GetIconPixmap(path);
        EXPECT_EQ(pixmap.size(), QSize(1, 1));
    }
    int warnings = 0;
    // Path and category must stand in the same line, so other captured messages do not count.
    for (const QString& line : MessageCapture::Lines()) {
        if (line.contains(QStringLiteral("Error loading icon pixmap /nonexistent/avatar.png: ")) &&
            line.contains(QStringLiteral("[LOG_CAT_IMG]"))) {
            ++warnings;
        }
    }
    EXPECT_EQ(warnings, 2);
    // A width above 1 tells a loaded picture from the one-pixel fallback.
    EXPECT_GT(ImageUtils::GetIconPixmap(QStringLiteral(":/img/track/audio_head")).width(), 1);
}

TEST(HeadStateLookTest, RecordingWinsOverSelectedAndSelectedOverHovered) {
    struct Case {
        bool selected, recording, hovered;
        const char* fill;
        double opacity;
    };
    // Each row leaves out the state that won before it: with all three set recording gives red at
    // 0.38, without it selected gives the passed colour at 0.3, though hovered is still set.
    const Case cases[] = {
        {true, true, true, "#ff3a3a", 0.38}, {true, false, true, "#123456", 0.3},
        {false, false, true, "#3f4244", 1.0}, {false, false, false, "#25282b", 1.0},
    };
    for (const Case& c : cases) {
        // The three flags are filled by position, so swapping two would still compile.
        HeadStateLook look{c.selected, c.recording, c.hovered, QStringLiteral("#123456")};
        EXPECT_EQ(look.Fill().name(), QLatin1String(c.fill));
        EXPECT_DOUBLE_EQ(look.Opacity(), c.opacity);
    }
}

using AvatarTest = TrackAreaTest;

TEST_F(AvatarTest, AvatarNoticesReloadOnlyTheirSingersPicture) {
    AddSingTrack(QStringLiteral("avatar-a"));
    OpenWork();
    SingerHeadLabel* avatar = Head(0)->avatar();
    // The key stays the same while the pixmap is unchanged. The cache is emptied next so that a
    // reload cannot hand back the same pixmap under its old key.
    const qint64 before = avatar->pixmap().cacheKey();
    // A new picture under the same path: only its own notice shows it.
    QPixmapCache::clear();
    emit Singleton<SingerHandle>::Instance()->SnPreparedSingerAvatarSuccess(QStringLiteral("avatar-b"));
    EXPECT_EQ(avatar->pixmap().cacheKey(), before);
    emit Singleton<SingerHandle>::Instance()->SnPreparedSingerAvatarSuccess(QStringLiteral("avatar-a"));
    EXPECT_NE(avatar->pixmap().cacheKey(), before);

    // A drop hint without a track paints the state colour only.
    SingerHeadLabel bare;
    bare.resize(32, 32);
    bare.SetDropHint(SingerHeadLabel::kReplaceSinger);
    const QImage image = bare.grab().toImage();
    // Centre and left edge both show the fill of a head with no state set.
    EXPECT_EQ(image.pixelColor(16, 16).name(), QStringLiteral("#25282b"));
    EXPECT_EQ(image.pixelColor(2, 16).name(), QStringLiteral("#25282b"));
}

TEST_F(AvatarTest, RapTrackBackgroundCarriesTheRapTag) {
    AddSingTrack()->set_is_rap_track(true);
    AddSingTrack();
    OpenWork();
    EXPECT_TRUE(Head(0)->IsRapTrack());
    EXPECT_TRUE(Head(0)->background()->IsRapTrack());
    EXPECT_TRUE(Head(1)->IsMelodyTrack());
    EXPECT_FALSE(Head(1)->background()->IsRapTrack());
}

}  // namespace
}  // namespace quorvel::test
